// The location text's reader: the load's steps in order, and the entries of the header and the terrain.

#include "location/LocationReader.h"

#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "audio/SoundSystem.h"
#include "device_api/RenderDevice.h"
#include "foundation/Exception.h"
#include "foundation/Local.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "graphics/DisplayMode.h"
#include "graphics/TextureCache.h"
#include "location/LocationFileSite.h"
#include "location/LocationFiles.h"
#include "location/LocationGround.h"
#include "location/LocationHooks.h"
#include "location/LocationLook.h"
#include "location/LocationWalkArea.h"
#include "location/LocationWater.h"
#include "location/RectMesh.h"
#include "location/TerrainGrid.h"
#include "location/TerrainRect.h"
#include "location/TerrainVertex.h"
#include "location/TileTables.h"
#include "objects/GoList.h"
#include "objects/LocationState.h"
#include "objects/ObjectsHooks.h"

namespace {

// Keeps the low eight bits as a signed number: 127 stays 127, 255 becomes -1 and 200 becomes -56.
int8_t LowByte(int32_t value) { return static_cast<int8_t>(value & 0xff); }

// The localised text of the key made from format and value, or empty when missing.
std::string LocalisedOrEmpty(const std::string& key) {
    const char* text = localTable.Get(key.c_str(), true);
    return text ? text : "";
}

using EntryReader = void (*)(LocationReader& reader, ParconCursor& values);

// One keyword of the location text and the function that reads its values. ReadEntry finds the row
// by keyword and uses the terrain flag both to skip the entry and to decide what must be settled
// before it.
struct EntryRow {
    const char* keyword;  // compared exactly
    bool terrain;         // skipped when a new location is made
    EntryReader read;
};

// Guards the entries that index into the grid: they can come before any size entry, or after one
// that made no grid.
bool GridReady(LocationReader& reader) {
    if (!reader.location.Grid().Vertices().empty()) return true;
    reader.Reject("no grid yet");
    return false;
}

// The product is tested as well, since two finite numbers can overflow together: 1e30 times 1e30
// has no float. The ratio itself may be zero or negative.
bool SquareSizeTaken(float size, float ratio) {
    return size > 0 && std::isfinite(size) && std::isfinite(ratio) && std::isfinite(size * ratio);
}

void ReadSize(LocationReader& reader, ParconCursor& c) {
    int w = c.NextInt(true, 0), h = c.NextInt(true, 0);
    const float size = c.NextFloat(true, 0), ratio = c.NextFloat(true, 0);
    // A width or height asked for by the caller replaces the file's; 0 keeps the file's own. The
    // square size and ratio always come from the file.
    if (reader.newWidth) w = reader.newWidth;
    if (reader.newHeight) h = reader.newHeight;
    if (w < 1 || h < 1) return;
    if (!TerrainGrid::SizeAllowed(w, h)) {
        reader.Reject(TerrainGrid::RefusedSize(w, h).c_str());
        return;
    }
    if (!SquareSizeTaken(size, ratio)) {
        reader.Reject("the square size is out of bounds");
        return;
    }
    // The vertex entries that follow set the heights: what depends on them is made once, after them.
    reader.location.CreateGrid(w, h, size, size, ratio, true);
    // Leaves the heights, bounds and normals to SettleTerrain and SettleNormals, which act on
    // these two flags.
    reader.gridFresh = reader.normalsPending = true;
    reader.files.heightRatio = ratio;
}

void ReadTexture(LocationReader& reader, ParconCursor& c) {
    const char* name = c.NextString(true, "");
    int codes[4];
    for (int& code : codes) code = LowByte(c.NextInt(true, 0));
    int weight = c.NextInt(false, 100) & 0xff;
    // Only the low byte of the weight counts, and its upper half means none: 100 stays 100, 200
    // becomes 0 and 300 becomes 44.
    if (weight >= 128) weight = 0;
    reader.location.Tiles().AddTextureRecord(name, codes[0], codes[1], codes[2], codes[3], weight);
}

void ReadTextureGroup(LocationReader& reader, ParconCursor& c) {
    // The text numbers groups from 1 and the tables from 0, so group 1 in the file has id 0.
    const int group = LowByte(c.NextInt(true, 0)) - 1;
    const char* key = c.NextString(true, "");
    const char* text = localTable.Get(key, false);
    reader.location.Tiles().AddTextureGroup(text, group, false);
    // Follows the adding of the group, because Location::SetActiveGroupTexture ignores an id it
    // cannot find.
    if (c.NextInt(false, 0) != 0) reader.location.SetActiveGroupTexture(group);
}

void ReadGroundType(LocationReader& reader, ParconCursor& c) {
    const int index = c.NextInt(true, 0);
    const char* typeName = c.NextString(true, "");
    // The number is padded to two digits: index 3 looks up "trnType.03". A missing text gives an
    // empty name and the type is still entered.
    const std::string text = LocalisedOrEmpty(FormatText("trnType.%.2d", index));
    TileTables& tiles = reader.location.Tiles();
    // An index already in the table is updated in place, so a repeated entry does not make a
    // second type.
    if (GroundTypeEntry* entry = tiles.FindGroundType(index)) {
        entry->name = text;
        entry->groundType = GroundTypeFromName(typeName);
    } else {
        tiles.AddGroundType(index, text.c_str(), GroundTypeFromName(typeName));
    }
}

void ReadRandomTextures(LocationReader& reader, ParconCursor& c) {
    LocationFileSite& location = reader.location;
    if (c.HasNextValue()) {
        const int code = c.NextInt(true, 0);
        for (auto& vertex : location.Grid().Vertices()) vertex->groundKey = code;
        // A code is group x 10 plus a digit from 1 to 10, so one is taken off before dividing: 10
        // belongs to group 0 and 11 to group 1.
        reader.location.SetActiveGroupTexture((code - 1) / 10);
    }
    // Runs with or without a code; without one the squares are textured from the ground keys the
    // vertices already have.
    location.TextureAllRects();
}

void ReadGroundModel(LocationReader& reader, ParconCursor& c) {
    const char* mesh = c.NextString(true, "");
    int p[8] = {};
    // The first six numbers are required; the two after them and the model name fall back to 0, 0
    // and an empty name.
    for (int i = 0; i < 6; ++i) p[i] = c.NextInt(true, 0);
    p[6] = c.NextInt(false, 0);
    p[7] = c.NextInt(false, 0) != 0 ? 1 : 0;
    const char* model = c.NextString(false, "");
    reader.location.Tiles().AddModelTile(mesh, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], model);
}

void ReadWaterTexture(LocationReader& reader, ParconCursor& c) {
    const char* name = c.NextString(true, "");
    LocationWater& water = reader.location.Water();
    // Entries beyond the array's room are passed over.
    if (water.numWaterTextures >= LocationWater::kMaxWaterTextures) return;
    water.waterTextures[water.numWaterTextures++] = textureCache.Get(0, name);
}

void ReadName(LocationReader& reader, ParconCursor& c) {
    const char* name = c.NextString(true, "");
    reader.location.SetLocalName(name);
}

void ReadBio(LocationReader& reader, ParconCursor& c) { reader.location.SetBioName(c.NextString(true, "")); }

// The member pointer says which of the three names to fill, so one function serves three keywords.
// The frame is then set from the edge and corner names as they stand, so it ends up right in
// whichever order the entries come.
void ReadMapTexture(std::string LocationFiles::*name, LocationReader& reader, ParconCursor& c) {
    reader.files.*name = c.NextString(true, "");
    reader.location.SetMapFrameTextures(reader.files.mapEdgeTexture.c_str(), reader.files.mapCornerTexture.c_str());
}

void ReadFog(LocationReader& reader, ParconCursor& c) {
    const int start = c.NextInt(true, 0), end = c.NextInt(true, 0);
    // An end of 0 is no fog setting: the one made before, at first LoadWith's -900 and -1250,
    // stays.
    if (end == 0) return;
    reader.location.SetFog(start, end);
}

void ReadBackgroundColor(LocationReader& reader, ParconCursor& c) {
    uint32_t rgba[4];
    for (uint32_t& v : rgba) v = static_cast<uint32_t>(c.NextInt(true, 0)) & 0xff;
    // The file lists red, green, blue, alpha while the colour is packed with alpha on top: 10 20
    // 30 255 becomes 0xFF0A141E.
    reader.location.SetBkgColor(rgba[3] << 24 | rgba[0] << 16 | rgba[1] << 8 | rgba[2]);
}

void ReadLightColor(LocationReader& reader, ParconCursor& c) {
    float rgb[3];
    for (float& v : rgb) v = static_cast<float>(c.NextInt(true, 0) & 0xff) / 255.0f;
    reader.location.SetLightColor(Vector3{rgb[0], rgb[1], rgb[2]});
}

void ReadWaterColor(LocationReader& reader, ParconCursor& c) {
    const int r = c.NextInt(true, 0), g = c.NextInt(true, 0), b = c.NextInt(true, 0);
    reader.location.Water().SetWaterColor(r, g, b);
}

void ReadSmokeColor(LocationReader& reader, ParconCursor& c) {
    const int r = c.NextInt(true, 0), g = c.NextInt(true, 0), b = c.NextInt(true, 0);
    reader.location.SetSmokeColor(r, g, b);
    // Keeps LoadWith from giving the smoke the light's colour after the last entry.
    reader.smokeColorSet = true;
}

void ReadStandardCamera(LocationReader& reader, ParconCursor& c) {
    // A number too large for a float keeps the camera's value: it could be neither used nor written back.
    const float rx = c.NextFloat(true, 0), height = c.NextFloat(true, 0);
    // The two values are judged separately, so one bad number does not discard the other.
    if (std::isfinite(rx)) reader.files.camera.standardRx = rx;
    if (std::isfinite(height)) reader.files.camera.standardHeight = height;
}

void ReadVertex(LocationReader& reader, ParconCursor& c) {
    const int index = c.NextInt(true, 0), code = c.NextInt(true, 0), type = c.NextInt(true, 0);
    const float base = c.NextFloat(true, 0);
    const int steps = c.NextInt(true, 0), kind = c.NextInt(true, 0);
    // Asked before the value is taken, as the default 0 could not be told from a written 0.
    // Without a flag the vertex keeps its heightMode.
    const bool hasFlag = c.HasNextValue();
    const int flag = c.NextInt(false, 0);
    if (!GridReady(reader)) return;
    auto& vertices = reader.location.Grid().Vertices();
    // Tested before the vertex is touched, so a refused entry leaves no vertex half changed.
    if (index < 0 || static_cast<size_t>(index) >= vertices.size() || !std::isfinite(base)) {
        reader.Reject("the vertex index is outside the grid");
        return;
    }
    TerrainVertex& vertex = *vertices[static_cast<size_t>(index)];
    vertex.groundKey = code;
    vertex.groundType = type;
    vertex.basePosition.y = base;
    vertex.heightSteps = LowByte(steps);
    vertex.heightKind = LowByte(kind);
    if (hasFlag) vertex.heightMode = static_cast<uint8_t>(flag & 0xff);
    // Comes after all the height fields are set, since the height is worked out from them.
    vertex.UpdateHeight();
    // The half-cells and squares around it follow once the run of vertex entries ends: each of them is
    // brought in step once instead of after every one of its corners.
    reader.terrainUnsettled = true;
}

// The fifteen numbers are the square's index, four pairs of texture and rotation, the ground model
// and its extra value, two for the water, then the cover value and the bridge id. All are read and
// the indices checked before the square is changed.
void ReadRect(LocationReader& reader, ParconCursor& c) {
    int v[15];
    for (int& value : v) value = c.NextInt(true, 0);
    if (!GridReady(reader)) return;
    LocationFileSite& location = reader.location;
    auto& rects = location.Grid().Rects();
    const int index = v[0], model = v[9];
    const auto& tiles = location.Tiles().modelTiles.tiles;
    if (index < 0 || static_cast<size_t>(index) >= rects.size()) {
        reader.Reject("the square index is outside the grid");
        return;
    }
    // Only too large an index is refused; a negative one means the square has no ground model.
    if (model >= static_cast<int>(tiles.size())) {
        reader.Reject("the ground model index is outside the ground models");
        return;
    }
    // Its corners are current: the terrain was settled before this entry.
    TerrainRect& rect = *rects[static_cast<size_t>(index)];
    const TextureRecordTable& records = location.Tiles().textureRecords;
    for (int k = 0; k < 4; ++k) {
        // The pairs begin at v[1], so layer 2 takes its texture from v[5] and its rotation from
        // v[6].
        const int tile = v[1 + 2 * k];
        const auto rotation = static_cast<uint8_t>(v[2 + 2 * k] & 0xff);
        if (tile >= 0 && tile < records.Count()) {
            rect.SetLayer(k, records[tile].texture, tile, rotation);
            TerrainRect::SetLayerRotation(rect.LayerUvs(k), rotation);
        } else {
            // A texture number outside the table empties this layer only; the rest of the square
            // is still read.
            rect.SetLayer(k, nullptr, -1, rotation);
        }
    }
    // Set before the light block further down, which is read only when the square has a mesh.
    if (model >= 0) rect.SetTile(tiles[static_cast<size_t>(model)].get(), v[10] & 0xff, false);
    rect.SetWater(static_cast<uint8_t>(v[11] & 0xff), LowByte(v[12]));
    // The water's surface stands at its level: the corners made with the grid stood at level 0.
    rect.UpdateWaterCorners();
    rect.FlagHeightDirty();
    rect.FlagBoundsDirty();
    // An id of 0 or less means no bridge. An id that finds none is treated the same way, and the
    // cover value is then dropped to 0.
    BridgeView* bridge = v[14] > 0 ? reader.FindBridgeById(v[14], nullptr) : nullptr;
    rect.SetCover(bridge, bridge ? LowByte(v[13]) : 0);
    // A square with a ground mesh reads its block whether or not it is lit: the writer writes one for
    // each, so the squares after it stay in step.
    if (rect.Mesh() && !reader.col.Stopped()) {
        // The block is handed to the mesh by move and only when it was read whole; the entry's
        // name goes along for messages.
        LightBlock block;
        if (reader.col.ReadBlock(&block, reader.EntryName().c_str())) rect.Mesh()->TakeBakedLight(std::move(block));
    }
}

void ReadComputeNormals(LocationReader& reader, ParconCursor&) {
    TerrainGrid& grid = reader.location.Grid();
    // This entry makes the normals itself, so the flag is cleared to keep SettleNormals from
    // making them again.
    reader.normalsPending = false;
    const TerrainSun sun = TerrainSun::Of(reader.location);
    for (auto& vertex : grid.Vertices()) vertex->UpdateNormal(sun);
    // The light file is read in step with the text: its vertex colours are taken at this entry and
    // its squares' blocks at the "rect" entries, so the order of entries matters.
    reader.col.ReadVertexColours(grid);
}

void ReadCamera(LocationReader& reader, ParconCursor& c) {
    Vector3 position = ReadParconVector(c);
    Vector3 direction = ReadParconVector(c);
    // A number too large for a float could be neither looked through nor written back: the camera stays.
    for (float value : {position.x, position.y, position.z, direction.x, direction.y, direction.z}) {
        if (!std::isfinite(value)) {
            reader.Reject("a camera value is too large");
            return;
        }
    }
    reader.files.camera.SetPositionDirection(position, direction);
}

void ReadCellIdCount(int LocationReader::*count, LocationReader& reader, ParconCursor& c) {
    const int n = c.NextInt(true, 0);
    // A refused count leaves the reader's former count in force.
    if (n < 0 || n > LocationFiles::kMaxCellIds) {
        reader.Reject("the id count is out of bounds");
        return;
    }
    reader.*count = n;
}

void ReadForceAlpha(int which, LocationReader& reader, ParconCursor& c) {
    reader.location.SetForceAlpha(which, static_cast<uint8_t>(c.NextInt(true, 0) & 0xff));
}

// Supporting a new keyword takes one row here. The order of rows does not matter, but a keyword
// must be listed once: the lookup keeps the first row of a name. Mark a row as terrain when its
// reader uses finished heights or must not run for a new location.
const EntryRow kEntries[] = {
    {"size", false, ReadSize},
    {"txr", false, ReadTexture},
    {"grTxr", false, ReadTextureGroup},
    {"groundType", false, ReadGroundType},
    {"randomTextures", false, ReadRandomTextures},
    {"mdl", false, ReadGroundModel},
    {"waterTxr", false, ReadWaterTexture},
    {"name", false, ReadName},
    {"bio", false, ReadBio},
    {"highScarp", false, [](LocationReader& r, ParconCursor& c) { r.files.highScarp = c.NextInt(true, 0); }},
    {"mapEdgeTxr", false,
     [](LocationReader& r, ParconCursor& c) { ReadMapTexture(&LocationFiles::mapEdgeTexture, r, c); }},
    {"mapCornerTxr", false,
     [](LocationReader& r, ParconCursor& c) { ReadMapTexture(&LocationFiles::mapCornerTexture, r, c); }},
    {"mapWaterTxr", false,
     [](LocationReader& r, ParconCursor& c) { ReadMapTexture(&LocationFiles::mapWaterTexture, r, c); }},
    {"music", false, [](LocationReader& r, ParconCursor& c) { r.location.SetMusicName(c.NextString(true, "")); }},
    {"persistent", false, [](LocationReader& r, ParconCursor& c) { r.files.persistent = c.NextInt(true, 0) != 0; }},
    {"available", false, [](LocationReader& r, ParconCursor& c) { r.files.available = c.NextInt(true, 0) != 0; }},
    {"fog", false, ReadFog},
    {"bkgColor", false, ReadBackgroundColor},
    {"lightColor", false, ReadLightColor},
    {"waterColor", false, ReadWaterColor},
    {"smokeColor", false, ReadSmokeColor},
    {kStandardCameraKeyword, false, ReadStandardCamera},
    {"vert", true, ReadVertex},
    {"rect", true, ReadRect},
    {"computeNormals", true, ReadComputeNormals},
    {"setWaterWavesGenerators", true,
     [](LocationReader& r, ParconCursor&) { r.location.Ground().SetWaterWavesGenerators(); }},
    {"cam", true, ReadCamera},
    {"obj", true, [](LocationReader& r, ParconCursor& c) { r.ReadObject(c); }},
    {"brid", true, [](LocationReader& r, ParconCursor& c) { r.ReadBridge(c); }},
    {"gr", true, [](LocationReader& r, ParconCursor& c) { r.ReadGroup(c); }},
    {"oVert", true, [](LocationReader& r, ParconCursor& c) { r.ReadCellLinks(c); }},
    {"MAX_OBJECT_VERTEX", true,
     [](LocationReader& r, ParconCursor& c) { ReadCellIdCount(&LocationReader::cellGroundIds, r, c); }},
    {"MAX_OBJECT_OVER", true,
     [](LocationReader& r, ParconCursor& c) { ReadCellIdCount(&LocationReader::cellOverIds, r, c); }},
    {"FORCE_ALPHA_LO", true, [](LocationReader& r, ParconCursor& c) { ReadForceAlpha(0, r, c); }},
    {"FORCE_ALPHA_HI", true, [](LocationReader& r, ParconCursor& c) { ReadForceAlpha(1, r, c); }},
    {"FORCE_ALPHA_VHI", true, [](LocationReader& r, ParconCursor& c) { ReadForceAlpha(2, r, c); }},
};

// The load screen's and progress bar's place: the bar centred a little above the screen's middle.
constexpr int kBarWidth = 160, kBarHeight = 20, kBarRaise = 20;

}  // namespace

// Only logs. The caller has to return by itself, and the load goes on with the next entry.
void LocationReader::Reject(const char* why) const {
    if (appLog) appLog->Printf("%s: entry %s left out: %s\n", path.c_str(), EntryName().c_str(), why);
}

std::string LocationReader::EntryName() const {
    return FormatText("%d (%s)%s", entryIndex, entryKeyword, entryDetail.c_str());
}

// Closes a run of vertex entries by bringing everything that hangs on their heights in step at
// once. It returns at once when nothing is waiting, so it may be called freely.
void LocationReader::SettleTerrain() {
    if (!terrainUnsettled && !gridFresh) return;
    TerrainGrid& grid = location.Grid();
    grid.SettleHeights();
    // Needed just once for each grid made, since no bounds have been worked out from its heights
    // yet.
    if (gridFresh) grid.FlagTerrainBounds();
    terrainUnsettled = gridFresh = false;
}

// Must follow SettleTerrain, because normals are taken from finished heights. Clearing the flag
// first makes a second call do nothing.
void LocationReader::SettleNormals() {
    if (!normalsPending) return;
    normalsPending = false;
    const TerrainSun sun = TerrainSun::Of(location);
    for (auto& vertex : location.Grid().Vertices()) vertex->UpdateNormal(sun);
}

// Settles what earlier entries left open, then hands the values to the keyword's reader. For
// "vert", "vert", "rect" the two vertices only mark the terrain as unsettled; at "rect" the
// heights and then the normals are made, and the square is read on top of them.
void LocationReader::ReadEntry(ParconCursor& cursor) {
    const char* keyword = cursor.ListName();
    if (!keyword) return;
    // Built on the first call and kept. The keys are views of the literals in kEntries, which last
    // as long as the program.
    static const std::unordered_map<std::string_view, const EntryRow*> rows = [] {
        std::unordered_map<std::string_view, const EntryRow*> byKeyword;
        for (const EntryRow& row : kEntries) byKeyword.emplace(row.keyword, &row);
        return byKeyword;
    }();
    const auto found = rows.find(keyword);
    const EntryRow* row = found == rows.end() ? nullptr : found->second;
    const bool vertex = std::strcmp(keyword, "vert") == 0;
    // A terrain entry other than a vertex reads what the heights make: it is made first.
    const bool readsTerrain = row && row->terrain && !newLocation && !vertex;
    // Any entry but a vertex ends a run, even an unknown one. A fresh grid without vertex entries
    // waits longer, until a terrain entry needs it or the load ends.
    if ((terrainUnsettled && !vertex) || (gridFresh && readsTerrain)) SettleTerrain();
    // computeNormals is left out because it makes every normal itself; doing it here too would be
    // the same work twice.
    if (readsTerrain && row->read != ReadComputeNormals) SettleNormals();
    // An unknown keyword is passed over without a message, but only after the settling above.
    if (!row) return;
    if (row->terrain && newLocation) return;
    row->read(*this, cursor);
}

// Checks a file without loading it: it must parse and hold at least one size entry that ReadSize
// would take without a replaced width or height. No grid is made and the current location stays as
// it is.
bool ReadsAsLocation(const char* path) {
    Parcon parcon;
    if (!path || !parcon.Parse(path, false) || !parcon.root) return false;
    const ParconList& root = *parcon.root;
    // Starts at 1 as LoadWith does, and skips whatever is not a list.
    for (int i = 1; i < root.Count(); ++i) {
        if (root[i].type != kParconList) continue;
        ParconCursor c(root[i].list);
        const char* keyword = c.ListName();
        if (!keyword || std::strcmp(keyword, "size") != 0) continue;
        const int w = c.NextInt(true, 0), h = c.NextInt(true, 0);
        const float size = c.NextFloat(true, 0), ratio = c.NextFloat(true, 0);
        // A size entry that fails does not end the search; a later one may still do.
        if (w >= 1 && h >= 1 && TerrainGrid::SizeAllowed(w, h) && SquareSizeTaken(size, ratio)) return true;
    }
    return false;
}

void LocationFiles::Load(const char* path, int newWidth, int newHeight, const LocationState* state) {
    LoadWith(path, newWidth, newHeight, state, nullptr);
}

void LocationFiles::LoadFromMemory(const char* path, const Texts& texts, int newWidth, int newHeight) {
    LoadWith(path, newWidth, newHeight, nullptr, &texts);
}

// Both ways of loading meet here. The old location is freed and defaults are set, the entries are
// read in order, and only then come the objects, the walk area, the game objects and the textures.
// A null memory means the files beside path are read from disk.
void LocationFiles::LoadWith(const char* path, int newWidth, int newHeight, const LocationState* state,
                             const Texts* memory) {
    const LoadingSoundSet sounds(&location.Sounds());
    const std::string filePath = path ? path : "";
    const std::string picture = StripExtension(filePath);
    // The picture is made once for the load screen and the bar over it, and let go once the file is read
    // (or the load fails).
    struct HeldPicture {
        explicit HeldPicture(const char* path) {
            if (locationLoadHooks.holdLoadPicture) locationLoadHooks.holdLoadPicture(path);
        }
        ~HeldPicture() {
            if (locationLoadHooks.holdLoadPicture) locationLoadHooks.holdLoadPicture(nullptr);
        }
        HeldPicture(const HeldPicture&) = delete;
        HeldPicture& operator=(const HeldPicture&) = delete;
    };
    // Held in an optional so that it can be let go before the function ends; if the load is left
    // by an exception, the destructor does it.
    std::optional<HeldPicture> heldPicture(std::in_place, picture.c_str());
    if (locationLoadHooks.showLoadScreen) locationLoadHooks.showLoadScreen(picture.c_str(), 2);
    const int barX = renderDevice ? renderDevice->width / 2 : 0;
    // On a screen 600 high the bar stands at 300 - 20 = 280.
    const int barY = (renderDevice ? renderDevice->height / 2 : 0) - kBarRaise;
    auto drawBar = [&](int percent) {
        if (objectHooks.drawProgressBar)
            objectHooks.drawProgressBar(percent, barX, barY, kBarWidth, kBarHeight, picture.c_str());
    };
    drawBar(0);

    // Everything old goes before any default is set, and the defaults go in before any entry is
    // read, so a keyword missing from the file leaves a known value and not the last location's.
    location.Free();
    if (renderDevice) renderDevice->EvictTextures();
    ResetSettings();
    location.SetLightColor(Vector3{1, 1, 1});
    location.Water().SetWaterColor(0, 34, 153);
    location.SetSmokeColor(255, 255, 255);
    location.SetForceAlpha(0, kDefaultForceAlphaLo);
    location.SetForceAlpha(1, kDefaultForceAlphaHi);
    location.SetForceAlpha(2, kDefaultForceAlphaVhi);
    // A file without fog keeps it off, seen as far as its end: 1250.
    location.SetFog(-900, -1250);

    LocationReader reader(location, *this);
    reader.path = filePath;
    reader.state = state;
    reader.newWidth = newWidth;
    reader.newHeight = newHeight;
    // One of the two sizes is enough to make it a new location; the other then comes from the
    // file.
    reader.newLocation = newWidth != 0 || newHeight != 0;
    // A new location's grid is not the one the light file was written for.
    if (!reader.newLocation) {
        // From disk the light file is the one beside the text. From memory, empty light data
        // leaves the reader closed, as for a location without a light file.
        if (!memory)
            reader.col.Open(ChangeExtension(filePath, "col").c_str());
        else if (!memory->col.empty())
            reader.col.OpenMemory(memory->col.data(), memory->col.size(), ChangeExtension(filePath, "col").c_str());
    }

    std::map<std::string, std::string> files;
    // Entered under the very path that is parsed below, so that the opener finds it. The opener is
    // given the map's address, so the map is declared ahead of the parser and outlives it.
    if (memory) files[filePath] = memory->trn;
    Parcon parcon = memory ? Parcon(MemoryFileOpener(&files)) : Parcon();
    parcon.Parse(filePath.c_str(), true);
    const ParconList* root = parcon.root;
    const int count = root ? root->Count() : 0;
    int lastPercent = 0;
    for (int i = 1; i < count; ++i) {
        StopIfQuitting();
        // With a count of 201, entry 2 gives 1 percent and entry 200 gives 100. The loop runs only
        // for a count of at least 2, so the divisor is never 0, and the product is made in 64 bits
        // to keep large counts from overflowing.
        const int percent = static_cast<int>(static_cast<int64_t>(i) * 100 / (count - 1));
        // The bar is redrawn only when the whole percent changes, so at most about a hundred times
        // however long the file is.
        if (percent != lastPercent) {
            drawBar(percent);
            lastPercent = percent;
        }
        const ParconNode& node = (*root)[i];
        if (node.type != kParconList) continue;
        ParconCursor cursor(node.list);
        // Set before the entry is read because messages name it through EntryName; the detail is
        // cleared so that the last entry's does not show up in them.
        reader.entryIndex = i;
        reader.entryKeyword = cursor.ListName() ? cursor.ListName() : "";
        reader.entryDetail.clear();
        reader.ReadEntry(cursor);
    }
    heldPicture.reset();

    // A text may end in vertex entries, or have no terrain entry after its size, and then nothing
    // in the loop has closed them. Both calls do nothing if all is settled.
    reader.SettleTerrain();
    reader.SettleNormals();
    // Smoke without a colour of its own takes the light's, which is why this waits until all
    // entries are read. Rounding matters: a light of 0.5 gives 127.5 and so 128, and a channel
    // stored as n / 255 comes back as n, not one less.
    if (!reader.smokeColorSet) {
        const Vector3 light = location.LightColor();
        location.SetSmokeColor(static_cast<int>(std::lround(light.x * 255)),
                               static_cast<int>(std::lround(light.y * 255)),
                               static_cast<int>(std::lround(light.z * 255)));
    }
    // The "rect" entries were skipped for a new location, so its squares get their textures here.
    if (reader.newLocation) location.TextureAllRects();
    fileName = filePath;
    location.SetShortName(FileNamePart(filePath, false));
    location.SetPath(filePath);
    const bool colLoaded = reader.col.IsOpen();
    reader.AddObjectsRead();

    // An empty area text counts as not read, just like a file that could not be loaded; in both
    // cases the walk area is built below.
    const bool areaRead =
        memory ? !memory->area.empty() && ReadAreaFile(memory->area, ChangeExtension(filePath, "area").c_str())
               : LoadAreaFile(ChangeExtension(filePath, "area").c_str());
    if (!areaRead) location.WalkArea().Build(true);
    // Three cases: with a state the game objects are restored from it; without one, a load from
    // disk reads the "dyn" file; a load from memory without a state adds none.
    if (GoList* objects = location.Objects(); objects && (state || !memory)) {
        if (state) {
            ShowStateRectsOnMap(*state, false);
            objects->RestoreObjects(*state);
        } else {
            objects->LoadAll(ChangeExtension(filePath, "dyn").c_str());
        }
    }
    LoadPendingTextures();
    // Outside the editor the camera keeps within the edge points the file placed.
    location.UpdateCameraLimits();
    RefreshAfterLoad(colLoaded, state, false);
    if (locationLoadHooks.requestTimerReset) locationLoadHooks.requestTimerReset();
}
