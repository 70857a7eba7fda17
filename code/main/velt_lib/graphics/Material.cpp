/*
 * Reads material lists from text and looks materials up by texture name. The list stays sorted by
 * that name without regard to case, and one binary search serves both loading and lookup: on a
 * miss it gives the slot where LoadMatFrom inserts, so the order holds without a separate sort.
 * Each material holds a reference to a cached texture, which FreeMaterialList gives back before
 * deleting the record.
 */
#include "graphics/Material.h"

#include <cstring>
#include <string>

#include "base/CaseFold.h"
#include "foundation/BinarySearch.h"
#include "foundation/DataFile.h"
#include "foundation/Exception.h"
#include "foundation/Paths.h"
#include "foundation/Tokenizer.h"
#include "graphics/BlendMode.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "platform/files/PathResolver.h"

namespace {

// One size serves the line and the token buffers, since a token cut from a line is no longer than
// the line.
constexpr int kLineSize = 1024;

// The search passes the address of a list slot, so the element is a pointer to a Material pointer.
// The texture's name is read here, so a material must keep its texture for as long as it is in the
// list.
int CompareMaterialName(const void* key, const void* element) {
    const auto* pMaterial = *static_cast<const Material* const*>(element);
    return CompareNoCase(static_cast<const char*>(key), pMaterial->texture->name);
}

bool FindMaterialIndex(const PtrArray* pList, const char* name, int* pIndex) {
    return BinarySearch(pList->data, pList->count, sizeof(void*), name, CompareMaterialName, pIndex);
}

// The options after the texture name; fatal on a bad one.
uint32_t ReadMaterialOptions(const char* rest, const char* path, int lineNumber) {
    uint32_t flags = 0;
    char token[kLineSize];
    while ((rest = NextToken(token, rest)) != nullptr) {
        if (std::strcmp(token, "blendFunc") == 0) {
            char source[kLineSize], destination[kLineSize];
            rest = NextToken(source, rest);
            if (rest) rest = NextToken(destination, rest);
            // One test covers both operands, because the second read is skipped once the first has
            // found nothing.
            if (!rest) {
                Fatal("LoadMat() : missing parameter for \"%s\" keyword\nfile \"%s\", line %d", "blendFunc", path,
                      lineNumber);
            }
            int32_t s = BlendModeFromName(source);
            if (s == kNotABlendFactor) {
                Fatal("LoadMat() : unknown blend mode \"%s\"\nfile \"%s\", line %d", source, path, lineNumber);
            }
            int32_t d = BlendModeFromName(destination);
            if (d == kNotABlendFactor) {
                Fatal("LoadMat() : unknown blend mode \"%s\"\nfile \"%s\", line %d", destination, path, lineNumber);
            }
            flags = StateWordWithBlend(flags, s, d);
        } else if (std::strcmp(token, "sort") == 0) {
            flags |= kStateSort;
        } else if (std::strcmp(token, "twosided") == 0) {
            flags |= kStateTwoSided;
        } else {
            Fatal("LoadMat() : unknown parameter \"%s\"\nfile \"%s\", line %d", token, path, lineNumber);
        }
    }
    return flags;
}

}  // namespace

void Material::Release() {
    textureCache.Release(texture);
    texture = nullptr;
}

void LoadMat(PtrArray* pList, const char* path) {
    DataFile file;
    file.Open(path, 'r');
    if (file.GetError() != kStreamOk) return;
    LoadMatFrom(pList, &file, path);
}

void LoadMatFrom(PtrArray* pList, DataStream* stream, const char* path) {
    std::string directory = DirectoryPart(path);
    char line[kLineSize];
    char name[kLineSize];
    for (int lineNumber = 1; stream->ReadLine(line, kLineSize); ++lineNumber) {
        const char* rest = NextToken(name, line);
        if (!rest) continue;
        // FindMaterial needs this joined name, not the bare one from the line. The sort order also
        // relies on the cache entry's name comparing equal to this key.
        std::string key = directory + "\\" + name;
        int index = 0;
        // The first line that names a texture decides its material; later lines are not even read.
        if (FindMaterialIndex(pList, key.c_str(), &index)) continue;
        // Options are read before the material is allocated or its texture taken, so a bad option
        // leaves the list as the earlier lines made it.
        uint32_t flags = ReadMaterialOptions(rest, path, lineNumber);
        auto* pMaterial = new Material;
        pMaterial->texture = textureCache.Get(0, key.c_str());
        pMaterial->flags = flags;
        void* element = pMaterial;
        pList->Insert(index, &element, 1);
    }
}

void FreeMaterialList(PtrArray* pList) {
    for (int i = 0; i < pList->count; ++i) {
        auto* pMaterial = static_cast<Material*>((*pList)[i]);
        // Material has no destructor that gives the texture back, so deleting it without this call
        // would keep the cache reference for good.
        pMaterial->Release();
        delete pMaterial;
    }
    pList->Free();
}

Material* FindMaterial(const PtrArray* pList, const char* textureName) {
    int index = 0;
    if (!textureName || !FindMaterialIndex(pList, textureName, &index)) return nullptr;
    return static_cast<Material*>((*pList)[index]);
}
