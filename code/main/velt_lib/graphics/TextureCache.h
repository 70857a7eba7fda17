#pragma once
// The texture cache: every texture of the game (terrain, models, materials, sprites, effects, GUI pictures)
// is shared by its path without extension, with a reference count. Requests only queue an entry; the files
// are read in batches by LoadPending (usually through LoadPendingTextures), which tries ".vqm", ".bmp",
// ".jpg" and ".tga" in turn. A texture that is not found stays without a device texture, silently.

#include <cstdint>
#include <string>

#include "foundation/PtrArray.h"

class FileStream;
class RenderDevice;

// One allocation: the record, then the name's characters.
struct TextureEntry {
    int32_t kind = 0;               // passed to RenderDevice::CreateTexture; 0 everywhere in the game
    char* name = nullptr;           // the path in lower case, stored right behind the record
    int32_t refCount = 0;           // references handed out; 0 or below while removal is held back
    uint32_t texture = 0;           // device texture handle; 0: none (not loaded yet, not found, released)
    int32_t width = 0, height = 0;  // of the image the texture was made from; 0 until loaded
};

class TextureCache {
public:
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // A new or existing entry with one more reference; never null. Reads nothing.
    TextureEntry* Get(int32_t kind, const char* name);
    // Gives one reference back; the remaining count, or 0 when the entry was removed (and for null or an
    // entry the cache does not hold).
    int Release(TextureEntry* pEntry);
    // The order of entries: by kind, then by name without regard to ASCII case. key is a TextureEntry*.
    static int Compare(const void* key, const void* element);
    // Loads every pending entry that has no texture yet through stream (opened and closed here per file)
    // from directory (may be empty), then empties the pending list.
    void LoadPending(FileStream* stream, const char* directory);
    // Reads the one entry's file now through stream from directory, whether it waited or was loaded: a device
    // texture it had is given back first (its file may have changed since). It leaves the pending list; false
    // when no image was read (the entry is then blank).
    bool LoadEntry(TextureEntry* pEntry, FileStream* stream, const char* directory);
    // The entry of that kind and name (in any case); null when the cache holds none.
    TextureEntry* Find(int32_t kind, const char* name) const;
    // Releases every device texture and empties the pending list; the entries stay.
    void ReleaseAllTextures();
    // ReleaseAllTextures, then frees every entry.
    void Clear();
    // Every entry loses its texture handle (without releasing it) and becomes pending again.
    void RequeueAll();
    // Removes the entries whose count fell to 0 or below while removal was held back.
    void Purge();

    PtrArray entries;  // TextureEntry*, sorted by Compare
    PtrArray pending;  // TextureEntry*, in the order they were requested
    int32_t createFlags = 0x204;
    RenderDevice* pDevice = nullptr;  // set by every display-mode set; null without a device

private:
    bool Find(const TextureEntry& key, int* pIndex) const;
    // Reads the entry's image with the directory's prefix and makes its device texture; false when none was read.
    bool ReadEntry(TextureEntry* pEntry, FileStream* stream, const std::string& prefix);
};

extern TextureCache textureCache;

// Queues every entry again and loads them: a mode change that reloads calls it. The display-mode code also
// gives the cache the device at every mode set and clears it when the device shuts down.
void ReloadCachedTextures();

// Loads what the texture cache has queued, from the game's data (loose files or archives).
void LoadPendingTextures();
// Reads the one entry from the game's data now, alone (what else waits keeps waiting); false when no image was
// read.
bool LoadTextureNow(TextureEntry* pEntry);
// A picture the game has just written (a save's thumbnail): when the cache holds a texture of that name, it is
// read again from its file now; nothing else is read. True when such an entry was read.
bool ReloadCachedTexture(const char* name);
