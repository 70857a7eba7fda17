/*
 * Keeps one shared, counted record per texture kind and lower-case path in a sorted array, so that
 * lookups are binary searches. Get only queues a new record; LoadPending or LoadEntry later reads
 * its picture, hands it to the device and stores the handle, so a record can be held before it has
 * a texture. Release removes a record at its last reference unless a script task is running, and
 * Purge sweeps up what was held back. The sorted array and the pending queue point to the same
 * records, so code that frees one must take it out of both.
 */
#include "graphics/TextureCache.h"

#include <cstring>
#include <new>
#include <string>

#include "base/CaseFold.h"
#include "device_api/RenderDevice.h"
#include "foundation/BinarySearch.h"
#include "foundation/DataFile.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "graphics/BitmapFile.h"
#include "graphics/GraphicsHooks.h"
#include "platform/files/PathResolver.h"

TextureCache textureCache;

namespace {

struct ImageKind {
    const char* extension;
    BitmapReader reader;
};

// The order decides which file wins when a texture exists in several forms.
constexpr ImageKind kImageKinds[] = {
    {".vqm", ReadVqm},
    {".bmp", ReadBmp},
    {".jpg", ReadJpeg},
    {".tga", ReadTga},
};

// Later pointers move down by one, which keeps both the sort order and the request order; removing
// index 1 of 4 moves two pointers. The record itself is not freed.
void RemoveAt(PtrArray& array, int index) {
    std::memmove(array.data + index, array.data + index + 1, sizeof(void*) * size_t(array.count - index - 1));
    --array.count;
}

}  // namespace

TextureCache::TextureCache() { entries.growBy = 256; }

TextureCache::~TextureCache() { Clear(); }

// The key is a record, but the element is an array slot holding a pointer to one, hence the extra
// dereference.
int TextureCache::Compare(const void* key, const void* element) {
    const auto* a = static_cast<const TextureEntry*>(key);
    const auto* b = *static_cast<const TextureEntry* const*>(element);
    if (a->kind != b->kind) return a->kind < b->kind ? -1 : 1;
    return CompareNoCase(a->name, b->name);
}

// On a miss Get inserts at the index left here, so it has to be the place that keeps the order.
bool TextureCache::Find(const TextureEntry& key, int* pIndex) const {
    return BinarySearch(entries.data, entries.count, sizeof(void*), &key, Compare, pIndex);
}

TextureEntry* TextureCache::Get(int32_t kind, const char* name) {
    std::string lower = FoldCase(name ? name : "");
    TextureEntry key;
    key.kind = kind;
    // The key borrows the string's buffer, so the string must live until the search is done.
    key.name = lower.data();
    int index = 0;
    if (Find(key, &index)) {
        auto* pEntry = static_cast<TextureEntry*>(entries[index]);
        // An entry whose removal was held back comes back to life with one reference.
        if (++pEntry->refCount < 1) pEntry->refCount = 1;
        return pEntry;
    }
    // One block holds the record, the name and its terminator, so a single FreeMemory gives back
    // all of it. A name of 7 characters takes 8 bytes behind the record.
    void* memory = AllocMemory(sizeof(TextureEntry) + lower.size() + 1);
    auto* pEntry = new (memory) TextureEntry;
    pEntry->kind = kind;
    pEntry->name = reinterpret_cast<char*>(pEntry + 1);
    std::memcpy(pEntry->name, lower.c_str(), lower.size() + 1);
    pEntry->refCount = 1;
    void* element = pEntry;
    // The index comes from the failed search above, so entries must not change between the two.
    entries.Insert(index, &element, 1);
    pending.Append(pEntry);
    return pEntry;
}

int TextureCache::Release(TextureEntry* pEntry) {
    if (!pEntry) return 0;
    --pEntry->refCount;
    // A held-back record stays in the array with its count at 0 or below, where Get can revive it.
    // An unset hook counts as no task running.
    if (pEntry->refCount > 0 || (textureCacheHooks.isScriptTaskRunning && textureCacheHooks.isScriptTaskRunning()))
        return pEntry->refCount;
    int index = 0;
    // An equal key is not enough: the slot must hold this very record, or another one of the same
    // name would be removed.
    if (!Find(*pEntry, &index) || entries[index] != pEntry) return 0;
    RemoveAt(entries, index);
    // A record still waiting must leave the queue before its memory goes, or LoadPending would
    // follow a dangling pointer.
    for (int i = 0; i < pending.count; ++i) {
        if (pending[i] == pEntry) {
            RemoveAt(pending, i);
            break;
        }
    }
    if (pDevice && pEntry->texture) pDevice->ReleaseTexture(pEntry->texture);
    FreeMemory(pEntry);
    return 0;
}

void TextureCache::Purge() {
    int i = 0;
    while (i < entries.count) {
        auto* pEntry = static_cast<TextureEntry*>(entries[i]);
        if (pEntry->refCount > 0) {
            ++i;
            continue;
        }
        // A removed entry moves the next one to this position; one still held back is passed over.
        int before = entries.count;
        // Release lowers the count once more, so a record held back again goes from 0 to -1; Get
        // raises any such count to 1.
        Release(pEntry);
        if (entries.count == before) ++i;
    }
}

namespace {

// "gui" becomes "gui\", while an empty or null directory adds nothing and the names are used as
// they stand.
std::string DirectoryPrefix(const char* directory) {
    std::string prefix = directory ? directory : "";
    if (!prefix.empty() && prefix.back() != '\\') prefix += '\\';
    return prefix;
}

}  // namespace

bool TextureCache::ReadEntry(TextureEntry* pEntry, FileStream* stream, const std::string& prefix) {
    Bitmap bitmap;
    void* block = nullptr;
    const ImageKind* kind = nullptr;
    for (const ImageKind& candidate : kImageKinds) {
        stream->Open((prefix + pEntry->name + candidate.extension).c_str(), 'r');
        // A file that opens but cannot be decoded gives no block either, so the next extension
        // gets its turn.
        if (stream->GetError() == kStreamOk) block = ReadImage(stream, candidate.reader, &bitmap, 0);
        stream->Close();
        if (block) {
            kind = &candidate;
            break;
        }
    }
    if (!block) {
        // The texture stays blank; the name is what a modder needs to find it, once (a picture asked for
        // again and again, as a load screen's is, would flood the log).
        if (pEntry->name[0] != '\0' && FirstReport(std::string("texture:") + prefix + pEntry->name))
            appLog->Printf("Texture \"%s%s\" not loaded: no readable .vqm, .bmp, .jpg or .tga file of that name\n",
                           prefix.c_str(), pEntry->name);
        return false;
    }
    // 32-bit TGA pictures always carry alpha in their fourth byte, whatever their descriptor says.
    if (kind->reader == ReadTga && bitmap.format.bitsPerPixel == 32) {
        bitmap.format.alphaMask = 0xFF000000;
        bitmap.format.alphaBits = 8;
        bitmap.format.alphaShift = 24;
    }
    pEntry->width = static_cast<int32_t>(bitmap.sx);
    pEntry->height = static_cast<int32_t>(bitmap.sy);
    // Without a device the size is still recorded and the answer is true, but the handle stays 0.
    if (pDevice)
        pEntry->texture = pDevice->CreateTexture(static_cast<uint32_t>(pEntry->kind), &bitmap, -1,
                                                 static_cast<uint32_t>(createFlags));
    FreeMemory(block);
    return true;
}

void TextureCache::LoadPending(FileStream* stream, const char* directory) {
    const std::string prefix = DirectoryPrefix(directory);
    for (int i = 0; i < pending.count; ++i) {
        auto* pEntry = static_cast<TextureEntry*>(pending[i]);
        if (!pEntry->texture) ReadEntry(pEntry, stream, prefix);
    }
    // Records whose file was not found leave the queue as well, so they are not tried again until
    // RequeueAll or LoadEntry.
    pending.count = 0;
}

bool TextureCache::LoadEntry(TextureEntry* pEntry, FileStream* stream, const char* directory) {
    if (!pEntry) return false;
    for (int i = 0; i < pending.count; ++i) {
        if (pending[i] == pEntry) {
            RemoveAt(pending, i);
            break;
        }
    }
    // ReadEntry sets the handle only on success, so it is zeroed first; a failed read would
    // otherwise leave a released handle in the record.
    if (pEntry->texture) {
        if (pDevice) pDevice->ReleaseTexture(pEntry->texture);
        pEntry->texture = 0;
    }
    return ReadEntry(pEntry, stream, DirectoryPrefix(directory));
}

// Adds no reference, so the result is good only while somebody else keeps the record alive.
TextureEntry* TextureCache::Find(int32_t kind, const char* name) const {
    std::string lower = FoldCase(name ? name : "");
    TextureEntry key;
    key.kind = kind;
    key.name = lower.data();
    int index = 0;
    return Find(key, &index) ? static_cast<TextureEntry*>(entries[index]) : nullptr;
}

void TextureCache::ReleaseAllTextures() {
    for (int i = 0; i < entries.count; ++i) {
        auto* pEntry = static_cast<TextureEntry*>(entries[i]);
        if (!pEntry->texture) continue;
        if (pDevice) pDevice->ReleaseTexture(pEntry->texture);
        pEntry->texture = 0;
    }
    pending.count = 0;
}

// Records are freed whatever their counts, so pointers handed out by Get must not be used
// afterwards.
void TextureCache::Clear() {
    ReleaseAllTextures();
    for (int i = 0; i < entries.count; ++i) FreeMemory(entries[i]);
    entries.count = 0;
}

void TextureCache::RequeueAll() {
    // Emptying the queue first keeps a waiting record from being queued twice.
    pending.count = 0;
    for (int i = 0; i < entries.count; ++i) {
        static_cast<TextureEntry*>(entries[i])->texture = 0;
        pending.Append(entries[i]);
    }
}

void ReloadCachedTextures() {
    textureCache.RequeueAll();
    LoadPendingTextures();
}

void LoadPendingTextures() {
    DataFile file;
    textureCache.LoadPending(&file, "");
}

bool LoadTextureNow(TextureEntry* pEntry) {
    DataFile file;
    return textureCache.LoadEntry(pEntry, &file, "");
}

bool ReloadCachedTexture(const char* name) {
    TextureEntry* pEntry = textureCache.Find(0, name);
    return pEntry && LoadTextureNow(pEntry);
}
