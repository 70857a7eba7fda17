// The location text's writer: the entries in the order the reader needs them, the baked light in the same
// order, and the walk area.

#include <cmath>
#include <cstdlib>
#include <string>

#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "graphics/TextureCache.h"
#include "location/BridgeView.h"
#include "location/LightFile.h"
#include "location/LocationFileSite.h"
#include "location/LocationFiles.h"
#include "location/LocationLook.h"
#include "location/LocationReader.h"
#include "location/LocationWater.h"
#include "location/RectMesh.h"
#include "location/TerrainGrid.h"
#include "location/TerrainRect.h"
#include "location/TerrainVertex.h"
#include "location/TileTables.h"

namespace {

// The number with the decimals the format has always used when that text reads back as the same float;
// otherwise (large or very fine values) with the digits that do, so a location saved again is the same.
std::string Number(float value, int decimals) {
    std::string text = FormatText("%.*f", decimals, static_cast<double>(value));
    // The text is parsed and narrowed to float just as a reader would do it. With two decimals 0.5
    // stays "0.50", while 0.125 cannot survive two decimals and is written as "0.125" by the line
    // below. Nine significant digits are enough to tell any two floats apart.
    if (std::isfinite(value) && static_cast<float>(TextToDouble(text.c_str())) == value) return text;
    return FormatText("%.9g", static_cast<double>(value));
}

// A quoted string reads back as written unless it holds a quote or a line break, ends in the backslash
// that would make its closing quote part of it, or makes its line longer than the reader takes in one piece.
bool Quotable(const std::string& text) {
    constexpr size_t kLongest = Parcon::kLineBufferSize - 128;  // room for the key and numbers of its entry
    return text.size() <= kLongest && text.find_first_of("\"\r\n") == std::string::npos &&
           (text.empty() || text.back() != '\\');
}

// A bare word reads back as written when it is one non-empty word of no bracket, quote, comment or include.
bool BareWord(const std::string& text) {
    return !text.empty() && text.find_first_of(" \t\r\n\v\f()[]\"#<>") == std::string::npos;
}

// A missing texture and a missing name both become the empty string, so callers can build a
// std::string from the result without a null check.
const char* TextureName(const TextureEntry* texture) { return texture && texture->name ? texture->name : ""; }

}  // namespace

// The state of one save. The two texts grow by appending, so the order of the calls is the order
// of the entries. WriteHeader has to run before WriteSquares, because it fills the index tables
// through which the squares' tile and model numbers are translated. After a refusal the texts are
// incomplete and are dropped with the writer.
struct LocationWriter {
    LocationWriter(LocationFileSite& location, LocationFiles& files) : location(location), files(files) {}

    // A name the reader would read otherwise: the save is refused, naming what.
    bool Refuse(const char* what, const std::string& text) {
        if (appLog) appLog->Printf("Location not saved: the %s \"%s\" would not read back\n", what, text.c_str());
        return false;
    }
    // The format must hold exactly one %s, for the text. The check comes before the append, so a
    // refused string adds nothing.
    bool Quoted(const char* format, const char* what, const std::string& text) {
        if (!Quotable(text)) return Refuse(what, text);
        trn += FormatText(format, text.c_str());
        return true;
    }

    bool WriteHeader(bool compact);
    bool WriteTerrain();
    void WriteSquares(bool compact);

    LocationFileSite& location;
    LocationFiles& files;
    std::string trn, col;
    // Set by WriteHeader's scan of the squares; it decides whether a compact save keeps the water
    // textures and the wave generator entry.
    bool anyWater = false;
    std::vector<int> tileIndex, modelIndex;  // the written index of each texture record and ground model
};

// Writes everything that the vertices and squares refer to, and decides the new numbering on the
// way. Returns false at the first name that cannot be written.
bool LocationWriter::WriteHeader(bool compact) {
    const TerrainGrid& grid = location.Grid();
    // A location without ground reads back as another (its ground models and squares go): nothing to save.
    if (grid.NumRectsX() <= 0 || grid.NumRectsZ() <= 0) {
        if (appLog) appLog->Printf("Location not saved: it has no ground\n");
        return false;
    }
    const float size = grid.RectSizeX(), mean = (grid.RectSizeX() + grid.RectSizeZ()) / 2;
    // The height step is stored relative to the mean square size: a step of 0.5 on squares of 2 by
    // 2 gives 0.25. A mean of zero gives 0 instead of a division by zero.
    float ratio = mean != 0 ? grid.HeightStep() / mean : 0;
    // A ratio already held that yields exactly this step is preferred to the quotient, which may
    // differ in its last bits.
    if (files.heightRatio * size == grid.HeightStep()) ratio = files.heightRatio;
    trn += FormatText("(size %d %d %s %s)\n\n\n", grid.NumRectsX(), grid.NumRectsZ(), Number(size, 2).c_str(),
                      Number(ratio, 2).c_str());
    if (!location.Name().empty() && !Quoted("(name \"%s\")\n\n\n", "name", location.Name())) return false;
    const char* bio = location.BioName();
    if (bio && !Quoted("(bio \"%s\")\n\n\n", "bio name", bio)) return false;
    const uint32_t bkg = location.Look().bkgColor;
    // The top byte of the packed colour goes last: 0xFF102030 is written as 16 32 48 255.
    trn += FormatText("(bkgColor %u %u %u %u)\n\n\n", (bkg >> 16) & 0xff, (bkg >> 8) & 0xff, bkg & 0xff, bkg >> 24);
    const Vector3 light = location.LightColor();
    trn += FormatText("(lightColor %ld %ld %ld)\n\n\n", std::lround(light.x * 255), std::lround(light.y * 255),
                      std::lround(light.z * 255));
    const int* water = location.Water().waterColor;
    trn += FormatText("(waterColor %d %d %d)\n\n\n", water[0], water[1], water[2]);
    int smoke[3];
    for (int i = 0; i < 3; ++i) {
        // The nearer whole number, a tie rounding down.
        const float scaled = location.SmokeColor()[i] * 255;
        // Subtracting a half and taking the ceiling sends ties down: 0.5 scales to 127.5 and
        // becomes 127, where the lround used for the light colour would give 128.
        const int value = static_cast<int>(std::ceil(scaled - 0.5f));
        smoke[i] = value < 0 ? 0 : (value > 255 ? 255 : value);
    }
    trn += FormatText("(smokeColor %d %d %d)\n\n\n", smoke[0], smoke[1], smoke[2]);
    if (const char* music = location.Music()) {
        // Music is written without quotes, so it has to pass the stricter test, which also refuses
        // an empty name. A null name just leaves the entry out.
        if (!BareWord(music)) return Refuse("music", music);
        trn += FormatText("(music %s)\n\n\n", music);
    }
    if (files.persistent) trn += "(persistent 1)\n\n\n";
    trn += FormatText("(available %d)\n\n\n", files.available ? 1 : 0);

    // Texture records: with compact only those a square uses, numbered anew in table order.
    const TextureRecordTable& records = location.Tiles().textureRecords;
    // Without compact every flag starts true and the scan below can change only anyWater.
    std::vector<bool> tileUsed(static_cast<size_t>(records.Count()), !compact);
    const auto& models = location.Tiles().modelTiles.tiles;
    std::vector<bool> modelUsed(models.size(), !compact);
    for (const auto& rect : grid.Rects()) {
        // A layer number outside the table, such as a negative one, marks nothing; WriteSquares
        // writes it as -1.
        for (int k = 0; k < 4; ++k)
            if (rect->LayerTiles()[k] >= 0 && rect->LayerTiles()[k] < records.Count())
                tileUsed[static_cast<size_t>(rect->LayerTiles()[k])] = true;
        // A mesh knows its ground model by pointer, so the table index is found by comparing
        // addresses.
        if (rect->Mesh())
            for (size_t m = 0; m < models.size(); ++m)
                if (models[m].get() == rect->Mesh()->tile) modelUsed[m] = true;
        if (rect->HasWater()) anyWater = true;
    }
    // Records left out keep -1. If only records 0 and 2 of three are used, the table becomes 0,
    // -1, 1.
    tileIndex.assign(tileUsed.size(), -1);
    int next = 0;
    for (int i = 0; i < records.Count(); ++i) {
        if (!tileUsed[static_cast<size_t>(i)]) continue;
        tileIndex[static_cast<size_t>(i)] = next++;
        const TextureRecord& record = records[i];
        // A record without a texture still gets its entry, with an empty name, because its number
        // has already been handed out and the following records count on it.
        const std::string name = TextureName(record.texture);
        if (!Quotable(name)) return Refuse("texture", name);
        trn += FormatText("(txr \"%s\" %d %d %d %d", name.c_str(), record.corners[0], record.corners[1],
                          record.corners[2], record.corners[3]);
        trn += record.weight == 100 ? ")\n" : FormatText(" %d)\n", record.weight);
    }
    trn += "\n\n";
    const auto& types = location.Tiles().groundTypes.entries;
    for (const auto& type : types) {
        // "NONE" reads back as no ground type.
        const char* ground = GroundTypeName(type->groundType);
        trn += FormatText("(groundType %.2d %s)\n", type->key, ground ? ground : "NONE");
    }
    if (!types.empty()) trn += "\n\n";
    static const uint8_t kDefaults[3] = {kDefaultForceAlphaLo, kDefaultForceAlphaHi, kDefaultForceAlphaVhi};
    static const char* const kForceAlpha[3] = {"FORCE_ALPHA_LO", "FORCE_ALPHA_HI", "FORCE_ALPHA_VHI"};
    bool anyAlpha = false;
    for (int i = 0; i < 3; ++i) {
        // Only values that differ from the defaults are written, and the blank lines after them
        // only when there was at least one.
        if (location.ForceAlpha(i) == kDefaults[i]) continue;
        trn += FormatText("(%s %d)\n", kForceAlpha[i], location.ForceAlpha(i));
        anyAlpha = true;
    }
    if (anyAlpha) trn += "\n\n";
    // Ground models are renumbered the same way as the texture records, with a count of their own
    // starting at 0.
    modelIndex.assign(models.size(), -1);
    next = 0;
    for (size_t m = 0; m < models.size(); ++m) {
        if (!modelUsed[m]) continue;
        modelIndex[m] = next++;
        const ModelTile& tile = *models[m];
        if (!Quotable(tile.meshName)) return Refuse("ground model", tile.meshName);
        if (!Quotable(tile.mapTexture)) return Refuse("ground model map texture", tile.mapTexture);
        trn += FormatText("(mdl \"%s\" %d %d %d %d %d %d %d %d \"%s\")\n", tile.meshName.c_str(), tile.tileSet,
                          tile.corners[0], tile.corners[1], tile.corners[2], tile.corners[3], tile.groundKey,
                          tile.drawMode, tile.byHeightKind, tile.mapTexture.c_str());
    }
    trn += "\n\n";
    trn += FormatText("(highScarp %d)\n\n\n", files.highScarp);
    const LocationWater& waterPart = location.Water();
    // A full save keeps the water textures even on dry ground; a compact one needs at least one
    // square with water.
    if ((!compact || anyWater) && waterPart.numWaterTextures > 0) {
        for (int i = 0; i < waterPart.numWaterTextures; ++i) {
            const std::string name = TextureName(waterPart.waterTextures[i]);
            if (!Quotable(name)) return Refuse("water texture", name);
            trn += FormatText("(waterTxr \"%s\")\n", name.c_str());
        }
        trn += "\n\n";
    }
    bool anyMap = false;
    for (auto [keyword, name] :
         {std::pair{"mapEdgeTxr", &files.mapEdgeTexture}, std::pair{"mapCornerTxr", &files.mapCornerTexture},
          std::pair{"mapWaterTxr", &files.mapWaterTexture}}) {
        if (name->empty()) continue;
        if (!Quotable(*name)) return Refuse("map texture", *name);
        trn += FormatText("(%s \"%s\")\n", keyword, name->c_str());
        anyMap = true;
    }
    if (anyMap) trn += "\n\n";
    return true;
}

// Appends the vertices, their colours and the camera. Each vertex is written with its position in
// the grid's list, so that order must not change during the save.
bool LocationWriter::WriteTerrain() {
    const TerrainGrid& grid = location.Grid();
    for (size_t i = 0; i < grid.Vertices().size(); ++i) {
        const TerrainVertex& v = *grid.Vertices()[i];
        // The cast makes the height mode print as a signed byte, so 0xFF appears as -1.
        trn += FormatText("(vert %zu %d %d %s %d %d %d)\n", i, v.groundKey, v.groundType,
                          Number(v.basePosition.y, 3).c_str(), v.heightSteps, v.heightKind,
                          static_cast<int8_t>(v.heightMode));
    }
    trn += "(computeNormals)\n\n\n";
    // The vertex colours go into the second text here, ahead of what the placed objects and the
    // squares add to it later.
    AppendVertexColours(col, grid);
    StandardCamera& camera = files.camera;
    const Vector3 p = camera.Position(), d = camera.Direction();
    trn += FormatText("(cam %s %s %s %s %s %s)\n\n\n", Number(p.x, 3).c_str(), Number(p.y, 3).c_str(),
                      Number(p.z, 3).c_str(), Number(d.x, 5).c_str(), Number(d.y, 5).c_str(), Number(d.z, 5).c_str());
    trn += FormatText("(%s %s %s)\n\n\n", kStandardCameraKeyword, Number(camera.standardRx, 6).c_str(),
                      Number(camera.standardHeight, 3).c_str());
    return true;
}

// Writes one entry per square in grid order, and appends the light block of each square with a
// written ground model to the second text in that same order.
void LocationWriter::WriteSquares(bool compact) {
    const TerrainGrid& grid = location.Grid();
    const auto& models = location.Tiles().modelTiles.tiles;
    std::string blocks;
    for (size_t i = 0; i < grid.Rects().size(); ++i) {
        const TerrainRect& rect = *grid.Rects()[i];
        trn += FormatText("(rect %zu", i);
        for (int k = 0; k < 4; ++k) {
            const int tile = rect.LayerTiles()[k];
            // Translates the table index into the written one: with records 0 and 2 kept out of
            // three, tile 2 is written as 1. The range check comes first, so a negative or too
            // large number gives -1 without touching the table.
            const int written =
                tile >= 0 && static_cast<size_t>(tile) < tileIndex.size() ? tileIndex[static_cast<size_t>(tile)] : -1;
            trn += FormatText(" %d %d", written, rect.LayerRotations()[k]);
        }
        // A mesh whose model is not in the table leaves this at -1; the square is then written
        // with variant 0 and gets no light block.
        int model = -1, variant = 0;
        if (rect.Mesh()) {
            for (size_t m = 0; m < models.size(); ++m)
                if (models[m].get() == rect.Mesh()->tile) model = modelIndex[m];
            variant = rect.Mesh()->rotation;
        }
        // An id of 0 stands for no bridge, and the cover kind is then written as 0 too.
        const int bridge = rect.Cover() ? rect.Cover()->id.Value() : 0;
        trn += FormatText(" %d %d %d %d %d %d)\n", model, model >= 0 ? variant : 0, rect.HasWater(), rect.WaterLevel(),
                          bridge ? rect.CoverKind() : 0, bridge);
        // Every square with a ground mesh has its block, lit or not, as the reader expects one for each.
        if (model >= 0) AppendLightBlock(col, rect.Mesh()->bakedColours.get());
    }
    trn += "\n\n";
    (void)compact;
}

// Runs the whole save in the one order that works: header, terrain, placed objects, cell links,
// squares. Any step that refuses ends it with false.
bool LocationFiles::MakeTexts(bool compact, Texts* out) {
    LocationWriter writer(location, *this);
    if (!writer.WriteHeader(compact) || !writer.WriteTerrain()) return false;
    // Placed objects append to both texts, so they must stay between the vertex colours and the
    // squares' light blocks.
    if (!AppendPlacedObjectEntries(location, writer.trn, writer.col)) return false;
    writer.trn += FormatText("(MAX_OBJECT_VERTEX %d)\n", TerrainCell::kMaxVertexObjects);
    writer.trn += FormatText("(MAX_OBJECT_OVER %d)\n", TerrainCell::kMaxOverObjects);
    AppendCellLinks(location, writer.trn);
    writer.WriteSquares(compact);
    // The flag was settled by WriteHeader, so a compact save without water drops this entry along
    // with the water textures.
    if (!compact || writer.anyWater) writer.trn += "(setWaterWavesGenerators)\n\n\n";
    const LocationFog& fog = location.Look().fog;
    if (fog.On()) writer.trn += FormatText("(fog %d %d)\n\n\n", fog.start, fog.end);
    // The results are handed over only after every step that can refuse has passed, so a failed
    // save leaves the caller's texts as they were.
    out->trn = std::move(writer.trn);
    out->col = std::move(writer.col);
    out->area = AreaFileBytes();
    return true;
}
