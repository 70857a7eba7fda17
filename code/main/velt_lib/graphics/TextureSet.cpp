/*
 * Turns a list such as "a,b;c" into an ordered array of cache records, each holding one reference
 * until Clear. Parse only queues the textures, and Bind reads the handle at each call, so a later
 * load shows without parsing again. The set starts with one reference of its own.
 */
#include "graphics/TextureSet.h"

#include <cstring>
#include <string>

#include "device_api/RenderDevice.h"
#include "foundation/Log.h"
#include "graphics/DisplayMode.h"
#include "graphics/TextureCache.h"

namespace {

constexpr size_t kMaxListLength = 259;

}  // namespace

TextureSet::~TextureSet() { Clear(); }

void TextureSet::Parse(const char* list) {
    Clear();
    if (!list) return;
    std::string text(list, strnlen(list, kMaxListLength));
    // The character at text.size() is either the terminator or the first one cut off.
    if (list[text.size()] != '\0')
        appLog->Printf("Frame list cut at %zu characters, after \"%s\"\n", kMaxListLength, text.c_str());
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(",;", start);
        if (end == std::string::npos) end = text.size();
        if (end > start) textures.Append(textureCache.Get(0, text.substr(start, end - start).c_str()));
        start = end + 1;
    }
}

void TextureSet::Bind(int i) const {
    if (renderDevice) renderDevice->SetTexture(0, static_cast<TextureEntry*>(textures[i])->texture);
}

int TextureSet::Release() {
    int count = --refCount;
    if (count == 0) delete this;
    return count;
}

void TextureSet::Clear() {
    for (int i = 0; i < textures.count; ++i) textureCache.Release(static_cast<TextureEntry*>(textures[i]));
    textures.count = 0;
}
