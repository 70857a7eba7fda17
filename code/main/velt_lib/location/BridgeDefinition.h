#pragma once
// A bridge definition: the shape and parts a bridge is built from, shared by every bridge of a location that
// names the same file (the location's counted cache). Parcon text, keywords compared exactly, unknown ones
// skipped:
//   (name "stone bridge") (model "data\models\bridge.mdl2") (size sx sz k k k ...) (pillar n "pillar.mdl2")
//   (pillarBase n "base.mdl2") (roof "roof.mdl2") (mapTexture "icon") (mapColor r g b a) (groundType ROCK)
//   (subMesh index-or-name ...)
// The footprint holds a cover kind per cell (BridgeCoverKind), listed z by z and x within z.

#include <cstdint>
#include <string>

#include "models/SubMeshSettings.h"

struct ParconList;

class BridgeDef {
public:
    static constexpr int kMaxSizeX = 6;
    static constexpr int kMaxSizeZ = 9;

    BridgeDef() = default;
    ~BridgeDef() { Free(); }
    BridgeDef(const BridgeDef&) = delete;
    BridgeDef& operator=(const BridgeDef&) = delete;

    // Frees the names and the sub-mesh set, leaving a definition as constructed (path and count stay).
    void Free();
    // Reads the file, which must exist (a missing file is the parser's fatal error); always true.
    bool Load(const char* fileName);
    // Reads the entries of a parsed file.
    void LoadFrom(const ParconList* root);
    // Everything but the reference count.
    void CopyFrom(const BridgeDef& other);
    // The cover kind of footprint cell (x, z); 0 outside the footprint.
    int CellKind(int x, int z) const;

    std::string name;
    std::string path;   // the file name: the cache's key, compared without regard to case
    std::string model;  // the deck's model
    int8_t sizeX = 0, sizeZ = 0;
    int8_t footprint[kMaxSizeX * kMaxSizeZ] = {};  // cell (x, z) at x * kMaxSizeZ + z
    int8_t pillarCount = 1;
    std::string pillarModel;  // empty: none
    int8_t pillarBaseCount = 0;
    std::string pillarBaseModel;
    std::string roofModel;
    uint8_t xOdd = 0, zOdd = 0;
    int32_t refCount = 0;  // bridges using the definition
    std::string mapTexture;
    uint32_t mapColor = 0;    // packed ARGB, 0: none
    int32_t groundType = -1;  // -1: the squares keep their own
    SubmeshSet submeshSet;
    bool hasSubmeshSettings = false;
};
