/*
 * Reads a bridge's definition from a keyed text file: its models, pillars, map look, ground type
 * and a grid of cell kinds. Load parses the file and hands its root list to LoadFrom, which
 * handles the keys in file order and derives the odd-size flags at the end. Keys that are absent
 * leave their fields unchanged. The footprint has a fixed stride, so a cell's index does not
 * depend on the bridge's size.
 */
#include "location/BridgeDefinition.h"

#include <algorithm>
#include <cstring>

#include "base/CaseFold.h"
#include "foundation/Parcon.h"
#include "graphics/DrawHelpers.h"
#include "location/TileTables.h"
#include "models/ModelParcon.h"

namespace {

bool Is(const char* keyword, const char* name) { return std::strcmp(keyword, name) == 0; }

int8_t ToSignedByte(int32_t value) { return static_cast<int8_t>(value); }

}  // namespace

void BridgeDef::Free() {
    name.clear();
    model.clear();
    pillarModel.clear();
    pillarBaseModel.clear();
    roofModel.clear();
    mapTexture.clear();
    submeshSet.Free();
}

// Cells outside the bridge count as kind 0, so callers may probe neighbours without checking
// bounds. A bridge without a valid size gives 0 everywhere.
int BridgeDef::CellKind(int x, int z) const {
    if (x < 0 || z < 0 || x >= sizeX || z >= sizeZ) return 0;
    return footprint[x * kMaxSizeZ + z];
}

bool BridgeDef::Load(const char* fileName) {
    path = fileName ? fileName : "";
    Parcon parcon;
    parcon.Parse(path.c_str(), true);
    LoadFrom(parcon.root);
    return true;
}

void BridgeDef::LoadFrom(const ParconList* root) {
    bool sized = false;
    ParconCursor top(root);
    while (top.Next()) {
        ParconCursor item(top.GetList());
        const char* key = item.ListName();
        if (!key) continue;
        if (Is(key, "name")) {
            name = item.NextString(true, "");
        } else if (Is(key, "model")) {
            model = item.NextString(true, "");
        } else if (Is(key, "size")) {
            // The old grid and size are cleared first, so a rejected "size" list leaves an empty
            // footprint rather than a stale one.
            std::fill(std::begin(footprint), std::end(footprint), int8_t{0});
            sizeX = sizeZ = 0;
            int left = ValuesLeft(item);
            if (left < 2) continue;
            int32_t sx = item.NextInt(true, 0), sz = item.NextInt(true, 0);
            // The list must hold a value for each cell after the two sizes: 3 by 2 needs 6 more,
            // so 8 in all. The bounds keep every index inside the fixed grid.
            if (sx < 0 || sz < 0 || sx > kMaxSizeX || sz > kMaxSizeZ || left - 2 < sx * sz) continue;
            sizeX = ToSignedByte(sx);
            sizeZ = ToSignedByte(sz);
            // The file lists cells row by row with x running fastest, while the grid is stored by
            // x first. For a 3 by 2 bridge the fourth value belongs to x 0, z 1 and lands at index
            // 1.
            for (int z = 0; z < sz; ++z)
                for (int x = 0; x < sx; ++x) footprint[x * kMaxSizeZ + z] = ToSignedByte(item.NextInt(true, 0));
        } else if (Is(key, "pillar") || Is(key, "pillarBase")) {
            // The file name is read only for a count above 0; otherwise the model name becomes
            // empty.
            int32_t n = item.NextInt(true, 0);
            std::string file = n > 0 ? item.NextString(true, "") : "";
            (Is(key, "pillar") ? pillarCount : pillarBaseCount) = ToSignedByte(n);
            (Is(key, "pillar") ? pillarModel : pillarBaseModel) = file;
        } else if (Is(key, "roof")) {
            roofModel = item.NextString(true, "");
        } else if (Is(key, "mapTexture")) {
            mapTexture = item.NextString(true, "");
        } else if (Is(key, "mapColor")) {
            // Red, green and blue are read in separate steps because the order in which call
            // arguments are evaluated is not fixed. The fourth value is then the only read left
            // inside the call.
            float r = item.NextFloat(true, 0), g = item.NextFloat(true, 0), b = item.NextFloat(true, 0);
            mapColor = PackColor(r, g, b, item.NextFloat(true, 0));
        } else if (Is(key, "groundType")) {
            groundType = GroundTypeFromName(item.NextString(true, ""));
        } else if (Is(key, "subMesh")) {
            // The set takes the deck model's meshes, so "model" comes first.
            if (ReadSubmeshEntry(submeshSet, item, model, sized)) hasSubmeshSettings = true;
        }
    }
    if (hasSubmeshSettings) submeshSet.RefreshFlags();
    // The parity is taken after all keys are read, from the size finally accepted: a width of 5
    // gives 1, a width of 4 or a rejected size gives 0.
    xOdd = sizeX & 1;
    zOdd = sizeZ & 1;
}

void BridgeDef::CopyFrom(const BridgeDef& other) {
    name = other.name;
    path = other.path;
    model = other.model;
    sizeX = other.sizeX;
    sizeZ = other.sizeZ;
    // The whole fixed grid is copied, not just the used part, so unused cells match as well.
    std::copy(std::begin(other.footprint), std::end(other.footprint), std::begin(footprint));
    pillarCount = other.pillarCount;
    pillarModel = other.pillarModel;
    pillarBaseCount = other.pillarBaseCount;
    pillarBaseModel = other.pillarBaseModel;
    roofModel = other.roofModel;
    xOdd = other.xOdd;
    zOdd = other.zOdd;
    mapTexture = other.mapTexture;
    mapColor = other.mapColor;
    groundType = other.groundType;
    submeshSet.CopyFrom(other.submeshSet);
    hasSubmeshSettings = other.hasSubmeshSettings;
}
