#pragma once
// An ordered list of cached textures made from one text of texture paths separated by "," or ";": the
// frames of a sprite, the pictures of an effect or a progress bar. Shared by several owners through its own
// reference count.

#include <cstdint>

#include "foundation/PtrArray.h"

class TextureSet {
public:
    TextureSet() = default;
    TextureSet(const TextureSet&) = delete;
    TextureSet& operator=(const TextureSet&) = delete;

    // Gives back what the set holds, then takes a reference to each texture of the list in order (empty
    // pieces are skipped; the list is read up to 259 characters). Nothing is loaded here.
    void Parse(const char* list);
    // Texture i on stage 0 of the device; the caller keeps i below Count().
    void Bind(int i) const;
    int AddRef() { return ++refCount; }
    // One reference less; the set deletes itself at 0. Answers the new count.
    int Release();
    // Gives every texture back to the cache and empties the list.
    void Clear();
    int Count() const { return textures.count; }

    PtrArray textures;  // TextureEntry*, one reference each
    int refCount = 1;

private:
    ~TextureSet();  // through Release only
};
