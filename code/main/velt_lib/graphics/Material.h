#pragma once
// Materials of static models: the `.mat` file gives each texture its blending, sort flag and two-sidedness,
// one line per texture ("tex.tga blendFunc src_alpha one_minus_src_alpha sort twosided").

#include <cstdint>

#include "foundation/PtrArray.h"

class DataStream;
struct TextureEntry;

struct Material {
    TextureEntry* texture = nullptr;  // one reference of the texture cache
    uint32_t flags = 0;               // state word: kStateBlend, kStateSort, kStateFactors, kStateTwoSided

    // Gives the texture back; the record stays.
    void Release();
};

// Reads the .mat file at path into the list (a PtrArray of Material*, sorted by texture name without
// regard to case), adding to what is there. A file that cannot be opened changes nothing; a bad option is
// fatal, naming the file and the line (materials of earlier lines stay).
void LoadMat(PtrArray* pList, const char* path);
// The same from an open stream; path names the file in messages and gives the folder of the textures.
void LoadMatFrom(PtrArray* pList, DataStream* stream, const char* path);
// Releases and deletes every material and frees the list's storage.
void FreeMaterialList(PtrArray* pList);
// The material whose texture has this name (without regard to case), or null.
Material* FindMaterial(const PtrArray* pList, const char* textureName);
