#pragma once
// The terrain tables of a location: its ground types by key, the model tiles that give raised squares their
// shapes, and the texture records that texture the squares with their texture groups. Names stay in data
// form. TileTables owns the four; the location reaches them through Location::Tiles().

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TextureEntry;

struct GroundTypeEntry {
    int32_t key = 0;         // the ground key the vertices and model tiles carry
    std::string name;        // from the location file; empty when none
    int32_t groundType = 0;  // 0..10, GROUND to TECH
};

// The ground types of the walk surface: "GROUND" 0 .. "TECH" 10, without regard to case; -1 for any other
// name.
int GroundTypeFromName(const char* name);
// The ground type's name, null outside 0..10.
const char* GroundTypeName(int groundType);

// Ground types sorted by key.
class GroundTypeTable {
public:
    // A new entry at its sorted place; an entry of an equal key stays, the new one goes before it and is what
    // Find answers from then on.
    GroundTypeEntry* Add(int32_t key, const char* name, int32_t groundType);
    GroundTypeEntry* Find(int32_t key) const;
    void Free() { entries.clear(); }

    std::vector<std::unique_ptr<GroundTypeEntry>> entries;
};

// The shape of a raised square: a mesh and the corner values, relative to the lowest corner, it fits.
struct ModelTile {
    std::string meshName;
    int8_t corners[4] = {};    // corner0 .. corner3, in the squares' corner order
    uint8_t tileSet = 0;       // only tiles of the requested set are matched
    uint8_t groundKey = 0;     // given to the corner vertices; 0: none
    uint8_t drawMode = 0;      // 0 mesh only, 1 mesh and ground layers, 2 the mesh in the base layer's texture
    uint8_t byHeightKind = 0;  // corners are vertex height kinds (0..3) rather than height steps
    int32_t reserved = 0;
    std::string mapTexture;  // the square's map icon; empty: none
};

// Model tiles in the order added.
class ModelTileTable {
public:
    // The file's integers are kept as the table's bytes (corners signed), as the location files hold them.
    ModelTile* Add(const char* meshName, int tileSet, const int corners[4], int groundKey, int drawMode,
                   int byHeightKind, const char* mapTexture);
    // A tile whose corners match the square's corners c (any integers) relative to their lowest, turned by
    // the rotation (0..3) found first; one of several matches at random. Null when no rotation matches.
    const ModelTile* Find(int tileSet, const int c[4], int byHeightKind, int* rotation) const;
    void Free() { tiles.clear(); }

    std::vector<std::unique_ptr<ModelTile>> tiles;
};

struct TextureRecord {
    TextureEntry* texture = nullptr;  // held through the texture cache
    int32_t corners[4] = {};          // texture codes of the corners; 0 none, c > 0 is in texture group (c - 1) / 10
    int32_t weight = 0;               // relative chance among records of equal codes
};

// The texture records, a table of at most kMaxRecords.
class TextureRecordTable {
public:
    static constexpr int kMaxRecords = 2000;

    TextureRecordTable() = default;
    ~TextureRecordTable() { Free(); }
    TextureRecordTable(const TextureRecordTable&) = delete;
    TextureRecordTable& operator=(const TextureRecordTable&) = delete;

    // Takes the texture through the texture cache; false (nothing taken) when the table is full.
    bool Add(const char* textureName, const int corners[4], int weight);
    // A record for the square's corner codes c, for the first rotation (0..3) that has one: with current
    // among the candidates the one after it (before it when backwards), else one drawn by weight. The
    // layer's texture coordinates (u, v for corners 0..3) are turned to the rotation. Null when none.
    const TextureRecord* Choose(const int c[4], float* uv, int* rotation, const TextureEntry* current,
                                bool backwards) const;
    // Releases every record's texture.
    void Free();
    int Count() const { return count; }
    const TextureRecord& operator[](int i) const { return records[i]; }

private:
    std::unique_ptr<TextureRecord[]> records;  // kMaxRecords slots, made by the first Add
    int count = 0;
};

struct TextureGroup {
    int32_t group = 0;
    std::string name;  // empty: none
    bool keepExisting = false;
};

class TextureGroupList {
public:
    // Nothing for a group below 0. An existing record of the group is kept with keepExisting, else takes the
    // name; otherwise a new record.
    void Add(const char* name, int group, bool keepExisting);
    const TextureGroup* Find(int group) const;
    void Free() { groups.clear(); }

    std::vector<TextureGroup> groups;
};

// The location's tile tables: the ground types, the model tiles, the texture records and their groups.
class TileTables {
public:
    GroundTypeEntry* AddGroundType(int32_t key, const char* text, int32_t groundType);
    GroundTypeEntry* FindGroundType(int32_t key) const;
    // FindGroundType, or a new entry (key, no name, type 0).
    GroundTypeEntry* GroundTypeFor(int32_t key);
    // The ground type the key gives (0 when unknown).
    int GroundTypeOfKey(int key) const {
        const GroundTypeEntry* entry = FindGroundType(key);
        return entry ? entry->groundType : 0;
    }
    void FreeGroundTypes() { groundTypes.Free(); }
    ModelTile* AddModelTile(const char* meshName, int tileSet, int corner0, int corner1, int corner2, int corner3,
                            int groundKey, int drawMode, int byHeightKind, const char* mapTexture);
    const ModelTile* FindModelTile(int tileSet, int c0, int c1, int c2, int c3, int byHeightKind, int* rotation) const;
    // A record with the texture and the corner codes, its codes' texture groups added; nothing when the
    // table is full.
    void AddTextureRecord(const char* textureName, int c0, int c1, int c2, int c3, int weight);
    const TextureRecord* ChooseRectTexture(int c0, int c1, int c2, int c3, float* uv, int* rotation,
                                           const TextureEntry* current, bool backwards) const;
    void AddTextureGroup(const char* text, int group, bool keepExisting) {
        textureGroups.Add(text, group, keepExisting);
    }
    // The model tiles, texture records and ground types (the texture groups stay).
    void Free();

    GroundTypeTable groundTypes;
    TextureGroupList textureGroups;
    TextureRecordTable textureRecords;
    ModelTileTable modelTiles;
};
