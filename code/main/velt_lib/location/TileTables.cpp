/*
 * Stores and searches the tables that decide how terrain squares look and what ground they have.
 * Ground types are kept sorted for binary search, while model tiles and texture records are
 * scanned linearly for corner values that fit a square in one of four rotations. Both scans take
 * the first rotation with a match and then choose among its candidates. TileTables forwards to the
 * four tables, and adding a texture record also registers the texture groups of its codes. Texture
 * records hold references in the texture cache, which must be released through Free.
 */
#include "location/TileTables.h"

#include <algorithm>
#include <climits>

#include <strings.h>

#include "audio/StepSounds.h"
#include "foundation/Random.h"
#include "graphics/TextureCache.h"
#include "location/TerrainRect.h"

namespace {

// The corner values turned by rotation r: value k goes to position (r + k) mod 4.
template <class T>
void Turn(const T c[4], int r, T out[4]) {
    // Rotation 1 turns {a, b, c, d} into {d, a, b, c}. The output must be a different array, as
    // the input is still being read.
    for (int k = 0; k < 4; ++k) out[(r + k) % 4] = c[k];
}

using GroundTypeEntries = std::vector<std::unique_ptr<GroundTypeEntry>>;

// The first entry whose key is not below key.
GroundTypeEntries::const_iterator FirstAtOrAbove(const GroundTypeEntries& entries, int32_t key) {
    // The binary search needs the entries sorted by key, so additions have to go through
    // GroundTypeTable::Add.
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [](const std::unique_ptr<GroundTypeEntry>& e, int32_t k) { return e->key < k; });
}

}  // namespace

GroundTypeEntry* GroundTypeTable::Add(int32_t key, const char* name, int32_t groundType) {
    auto entry = std::make_unique<GroundTypeEntry>();
    entry->key = key;
    entry->name = name ? name : "";
    entry->groundType = groundType;
    // Inserting at the lower bound keeps the order. Entries are held by pointer, so the returned
    // address survives later insertions until the table is freed.
    return entries.insert(FirstAtOrAbove(entries, key), std::move(entry))->get();
}

GroundTypeEntry* GroundTypeTable::Find(int32_t key) const {
    auto at = FirstAtOrAbove(entries, key);
    return at != entries.end() && (*at)->key == key ? at->get() : nullptr;
}

ModelTile* ModelTileTable::Add(const char* meshName, int tileSet, const int corners[4], int groundKey, int drawMode,
                               int byHeightKind, const char* mapTexture) {
    auto tile = std::make_unique<ModelTile>();
    tile->meshName = meshName ? meshName : "";
    // Values outside a byte wrap: a corner of 200 is stored as -56, and a tile set of 300 as 44.
    for (int k = 0; k < 4; ++k) tile->corners[k] = static_cast<int8_t>(corners[k]);
    tile->tileSet = static_cast<uint8_t>(tileSet);
    tile->groundKey = static_cast<uint8_t>(groundKey);
    tile->drawMode = static_cast<uint8_t>(drawMode);
    tile->byHeightKind = byHeightKind ? 1 : 0;
    tile->mapTexture = mapTexture ? mapTexture : "";
    tiles.push_back(std::move(tile));
    return tiles.back().get();
}

// Byte fields are compared with the full ints, so a tile set above 255 finds nothing, and
// byHeightKind must be exactly 0 or 1 because Add normalizes it.
const ModelTile* ModelTileTable::Find(int tileSet, const int c[4], int byHeightKind, int* rotation) const {
    // The differences of any two ints fit in 64 bits; one above a byte matches no tile.
    const int64_t lowest = *std::min_element(c, c + 4);
    int64_t relative[4];
    // Makes the match independent of altitude: corners {5, 6, 6, 5} become {0, 1, 1, 0}. One value
    // is always 0, so a tile whose lowest corner is not 0 can never match.
    for (int k = 0; k < 4; ++k) relative[k] = c[k] - lowest;
    std::vector<const ModelTile*> candidates;
    for (int r = 0; r < 4; ++r) {
        int64_t rel[4];
        // Continuing that example, a tile stored as {0, 0, 1, 1} fails at rotation 0 and matches
        // at rotation 1.
        Turn(relative, r, rel);
        candidates.clear();
        for (const auto& tile : tiles) {
            if (tile->tileSet != tileSet || tile->byHeightKind != byHeightKind) continue;
            if (std::equal(rel, rel + 4, tile->corners, [](int64_t a, int8_t b) { return a == b; }))
                candidates.push_back(tile.get());
        }
        if (!candidates.empty()) {
            if (rotation) *rotation = r;
            int pick = RandomInt(0, static_cast<int>(candidates.size()) - 1);
            // The clamp keeps the index inside the list whatever the random draw returns. The
            // rotation is written only on a match, so callers must not read it after a null
            // result.
            return candidates[static_cast<size_t>(std::clamp(pick, 0, static_cast<int>(candidates.size()) - 1))];
        }
    }
    return nullptr;
}

bool TextureRecordTable::Add(const char* textureName, const int corners[4], int weight) {
    // Checked before the texture is fetched, so a full table leaves no reference behind to
    // release.
    if (count >= kMaxRecords) return false;
    // All slots are allocated at once and the array never grows, so pointers handed out by Choose
    // stay valid while records are added.
    if (!records) records = std::make_unique<TextureRecord[]>(kMaxRecords);
    TextureRecord& record = records[count++];
    record.texture = textureCache.Get(0, textureName ? textureName : "");
    std::copy(corners, corners + 4, record.corners);
    record.weight = weight;
    return true;
}

// Corner codes are compared as they are, not relative to the lowest, since they name textures and
// not heights.
const TextureRecord* TextureRecordTable::Choose(const int c[4], float* uv, int* rotation, const TextureEntry* current,
                                                bool backwards) const {
    std::vector<const TextureRecord*> candidates;
    for (int r = 0; r < 4; ++r) {
        int rot[4];
        Turn(c, r, rot);
        candidates.clear();
        int64_t total = 0;
        int holding = -1;  // the last candidate holding the current texture
        for (int i = 0; i < count; ++i) {
            const TextureRecord& record = records[i];
            if (!std::equal(rot, rot + 4, record.corners)) continue;
            if (current && record.texture == current) holding = static_cast<int>(candidates.size());
            candidates.push_back(&record);
            total += record.weight;
        }
        if (candidates.empty()) continue;

        const int n = static_cast<int>(candidates.size());
        // Stays the choice when no weight range below contains the draw, for instance when all
        // weights are 0.
        const TextureRecord* chosen = candidates[0];
        if (holding >= 0) {
            // Steps through the candidates in a ring. Adding n before the modulo keeps the index
            // from going negative: with three candidates, stepping back from 0 gives 2. A single
            // candidate returns itself.
            chosen = candidates[static_cast<size_t>(backwards ? (holding + n - 1) % n : (holding + 1) % n)];
        } else {
            // Weights come from the location file: summed in 64 bits, the draw kept within an int.
            int64_t x = RandomInt(1, static_cast<int>(std::clamp<int64_t>(total, INT_MIN, INT_MAX)));
            // Each candidate owns a run of numbers as long as its weight. Weights 3 and 1 total 4:
            // draws 1 to 3 pick the first, draw 4 the second.
            int64_t s = 1;
            for (const TextureRecord* candidate : candidates) {
                if (s <= x && x < s + candidate->weight) {
                    chosen = candidate;
                    break;
                }
                s += candidate->weight;
            }
        }
        if (uv) TerrainRect::SetLayerRotation(uv, r);
        if (rotation) *rotation = r;
        return chosen;
    }
    return nullptr;
}

// Only the first count slots hold textures. The array is kept for reuse, and a second call does
// nothing because count is 0.
void TextureRecordTable::Free() {
    for (int i = 0; i < count; ++i) {
        textureCache.Release(records[i].texture);
        records[i] = TextureRecord{};
    }
    count = 0;
}

// Inserting can move the records, so a pointer from Find must not be kept across a call to Add.
void TextureGroupList::Add(const char* name, int group, bool keepExisting) {
    if (group < 0) return;
    for (TextureGroup& record : groups) {
        if (record.group != group) continue;
        // Setting the flag leaves the name alone, and setting the name leaves the flag alone, so
        // the two kinds of call can come in either order.
        if (keepExisting)
            record.keepExisting = true;
        else
            record.name = name ? name : "";
        return;
    }
    // In id order, as the scripts list them.
    auto at = std::find_if(groups.begin(), groups.end(), [group](const TextureGroup& g) { return g.group > group; });
    groups.insert(at, {group, name ? name : "", keepExisting});
}

const TextureGroup* TextureGroupList::Find(int group) const {
    for (const TextureGroup& record : groups)
        if (record.group == group) return &record;
    return nullptr;
}

GroundTypeEntry* TileTables::AddGroundType(int32_t key, const char* text, int32_t groundType) {
    return groundTypes.Add(key, text, groundType);
}

GroundTypeEntry* TileTables::FindGroundType(int32_t key) const { return groundTypes.Find(key); }

// Never returns null. The new entry is stored, so later lookups of the key share it.
GroundTypeEntry* TileTables::GroundTypeFor(int32_t key) {
    GroundTypeEntry* entry = FindGroundType(key);
    return entry ? entry : AddGroundType(key, nullptr, 0);
}

ModelTile* TileTables::AddModelTile(const char* meshName, int tileSet, int corner0, int corner1, int corner2,
                                    int corner3, int groundKey, int drawMode, int byHeightKind,
                                    const char* mapTexture) {
    const int corners[4] = {corner0, corner1, corner2, corner3};
    return modelTiles.Add(meshName, tileSet, corners, groundKey, drawMode, byHeightKind, mapTexture);
}

const ModelTile* TileTables::FindModelTile(int tileSet, int c0, int c1, int c2, int c3, int byHeightKind,
                                           int* rotation) const {
    const int corners[4] = {c0, c1, c2, c3};
    return modelTiles.Find(tileSet, corners, byHeightKind, rotation);
}

void TileTables::AddTextureRecord(const char* textureName, int c0, int c1, int c2, int c3, int weight) {
    const int corners[4] = {c0, c1, c2, c3};
    if (!textureRecords.Add(textureName, corners, weight)) return;
    // Ten codes make a group: codes 1 to 10 give group 0, 11 to 20 group 1. Code 0 needs its own
    // case, since (0 - 1) / 10 truncates to 0 and would register group 0; -1 is ignored by the
    // group list.
    for (int code : corners) AddTextureGroup(nullptr, code > 0 ? (code - 1) / 10 : -1, true);
}

const TextureRecord* TileTables::ChooseRectTexture(int c0, int c1, int c2, int c3, float* uv, int* rotation,
                                                   const TextureEntry* current, bool backwards) const {
    const int corners[4] = {c0, c1, c2, c3};
    return textureRecords.Choose(corners, uv, rotation, current, backwards);
}

// Ground type and model tile pointers obtained earlier dangle after this, so their holders must
// drop them first.
void TileTables::Free() {
    modelTiles.Free();
    textureRecords.Free();
    groundTypes.Free();
}

// The position in the step surface list is itself the ground type number, so reordering that list
// changes the meaning of stored types.
int GroundTypeFromName(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < kNumStepSurfaces; ++i)
        if (strcasecmp(name, kStepSurfaceNames[i]) == 0) return i;
    return -1;
}

const char* GroundTypeName(int groundType) {
    return groundType >= 0 && groundType < kNumStepSurfaces ? kStepSurfaceNames[groundType] : nullptr;
}
