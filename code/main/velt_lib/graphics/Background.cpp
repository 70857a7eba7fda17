/*
 * Loads a background from a text description whose keywords name tile data, pictures, a camera and
 * further backgrounds to stack, then derives the camera and the map grid from what was read. Load
 * opens the description and LoadFrom does the work, with BackgroundReader carrying out the
 * keywords and a chain shared by nested loads stopping cycles. Tile data is a binary file that
 * ReadTileData checks before use and BuildTileData makes from source pictures when it cannot be
 * opened. The remaining methods send gamma changes to the display and choose what a frame clears.
 */
#include "graphics/Background.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "base/NamedRows.h"
#include "foundation/DataFile.h"
#include "foundation/Exception.h"
#include "foundation/GameFileWriter.h"
#include "foundation/Memory.h"
#include "foundation/Tokenizer.h"
#include "graphics/BitmapFile.h"
#include "graphics/DescriptionFile.h"
#include "graphics/DisplayMode.h"
#include "graphics/GraphicsHooks.h"
#include "graphics/PixelFormat.h"
#include "graphics/ScreenTiles.h"

Background background;
int32_t backgroundBottomMargin = 0;
// Read by FrameClearFlags: nonzero decides by image and depth, zero by tile data.
uint8_t old2dMode = 0;

void EngineMemoryDeleter::operator()(void* pointer) const { FreeMemory(pointer); }

Background::Background() { cs.Init(); }

// A placement of the background itself holds the old object's address and must be turned to this
// one. Placements of added backgrounds stay right, since those live behind unique_ptr and do not
// move.
Background::Background(Background&& other) noexcept : BackgroundFields(std::move(other)) {
    for (BackgroundPlacement& p : placements)
        if (p.pBackground == &other) p.pBackground = this;
}

Background& Background::operator=(Background&& other) noexcept {
    if (this == &other) return *this;
    BackgroundFields::operator=(std::move(other));
    for (BackgroundPlacement& p : placements)
        if (p.pBackground == &other) p.pBackground = this;
    return *this;
}

Background::~Background() {
    Free();
    cs.Free();
}

// Drops the loaded content but leaves the camera alone, so Reset, Load and LoadFrom follow it with
// cs.Init(). The shrink_to_fit calls ask for the memory back, which clear alone would keep as
// capacity. The placements point into added, so the two must be emptied together.
void Background::Free() {
    tileData.clear();
    tileData.shrink_to_fit();
    changedTiles.clear();
    changedTiles.shrink_to_fit();
    image.reset();
    depth.reset();
    imagePicture.Forget();
    depthPicture.Forget();
    tilesX = tilesY = 0;
    tileWidth = tileHeight = 0;
    tileRecordSize = 0;
    gradientDepth = 0;
    originX = originY = 0;
    dataWidth = dataHeight = 0;
    mapCols = mapRows = 0;
    path[0] = '\0';
    added.clear();
    placements.clear();
}

// The global background takes its margin from the global variable, any other object from its own
// field.
int32_t Background::BottomMargin() const { return this == &background ? backgroundBottomMargin : bottomMargin; }

namespace {

// The full screen: viewport, reference screen and scale.
void ApplyFullScreenCamera(Camera& cs, RenderDevice* pDevice, float scale) {
    // Without a device the camera is left as it was, the scale included.
    if (!pDevice) return;
    Viewport full{0, 0, static_cast<uint32_t>(pDevice->width), static_cast<uint32_t>(pDevice->height), 0.0f, 1.0f};
    pDevice->SetViewport(&full);
    cs.sx = pDevice->width;
    cs.sy = pDevice->height;
    cs.scale = scale;
    cs.Apply(pDevice);
}

// Backgrounds added while one description loads: nesting and count are limited, and a description may not
// add itself or one that is adding it.
struct LoadChain {
    // The descriptions being read now, outermost first.
    std::vector<std::string> paths;
    // Counts over the whole outermost load and is not lowered when a nested one ends.
    int created = 0;
};
// Set only while a load runs, and shared without a lock, so two threads must not load backgrounds
// at the same time.
LoadChain* pLoadChain = nullptr;
constexpr int kMaxAddedPerLoad = 1024;
constexpr size_t kMaxNesting = 16;
constexpr int64_t kMaxMapTiles = 4096;

}  // namespace

// Leaves no picture, only a camera over the whole device.
void Background::Reset(float scale) {
    Free();
    cs.Init();
    ApplyFullScreenCamera(cs, renderDevice, scale);
    sceneOnly = 1;
}

// ---- The description ----------------------------------------------------------------------------------

class BackgroundReader : public DescriptionReader {
public:
    BackgroundReader(Background* pBackground, const char* path, RenderDevice* pDevice)
        : DescriptionReader(&pBackground->cs, path, true), bkg(*pBackground), device(pDevice) {}

    // Taken off zNear by LoadFrom after gradientDepth is computed, so it does not change that
    // depth. A parallel camera ignores it.
    float adjustfcp = 0;

private:
    Line ReadKeyword(const char* keyword) override;
    void AddBackground(const char* name);
    void Place(int32_t n);

    Background& bkg;
    RenderDevice* device;
};

// Looks the keyword up in a table of captureless lambdas, which convert to plain function pointers
// and so get the reader as an argument. kUnknown tells the base reader that the word is not one of
// these.
DescriptionReader::Line BackgroundReader::ReadKeyword(const char* keyword) {
    struct Keyword {
        const char* name;
        Line (*read)(BackgroundReader& r, const char* keyword);
    };
    static constexpr Keyword kKeywords[] = {
        {"trn",
         [](BackgroundReader& r, const char* k) {
             char token[kLineSize];
             r.Argument(k, token);
             if (backgroundHooks.reloadLocation) backgroundHooks.reloadLocation(token);
             // Makes LoadFrom stop after the full-screen camera, without a map grid or depth.
             r.bkg.sceneOnly = 1;
             return Line::kComplete;
         }},
        {"background",
         [](BackgroundReader& r, const char* k) {
             char token[kLineSize];
             r.Argument(k, token);
             // An optional "-h" stands before the file name. It matters only when the tile data
             // has to be built, where it keeps all eight bits of each layer.
             bool fullDepth = std::strcmp(token, "-h") == 0;
             if (fullDepth) r.Argument(k, token);
             r.bkg.LoadTileData(token, fullDepth, r.fileName, r.lineNumber);
             return Line::kComplete;
         }},
        {"bitmap",
         [](BackgroundReader& r, const char* k) {
             char token[kLineSize];
             r.Argument(k, token);
             if (token[0] == '\0') return Line::kComplete;
             BitmapPtr picture(LoadBitmapFile(token));
             // With no device there is no format to match, and the picture keeps the one it was
             // loaded in.
             if (r.device && !(picture->format == r.device->backBufferFormat)) {
                 Bitmap* converted = ConvertBitmap(picture.get(), r.device->backBufferFormat, 0, 0);
                 if (!converted) Fatal("Could not load bitmap file \"%s\".", token);
                 picture.reset(converted);
             }
             r.bkg.image = std::move(picture);
             return Line::kComplete;
         }},
        {"gradient",
         [](BackgroundReader& r, const char* k) {
             char token[kLineSize];
             r.Argument(k, token);
             if (token[0] == '\0') return Line::kComplete;
             BitmapPtr layers(LoadBitmapFile(token));
             // Checked rather than converted: the depth picture must hold one palette index byte
             // for each pixel.
             if (layers->format.format != kPixelPalette8 || layers->format.bitsPerPixel != 8)
                 Fatal("Invalid surface format (required PAL8, file \"%s\")", token);
             r.bkg.depth = std::move(layers);
             return Line::kComplete;
         }},
        {"adjustfcp",
         [](BackgroundReader& r, const char* k) {
             r.adjustfcp = r.Number(k);
             return Line::kComplete;
         }},
        {"addbkg",
         [](BackgroundReader& r, const char* k) {
             char token[kLineSize];
             r.Argument(k, token);
             r.AddBackground(token);
             return Line::kComplete;
         }},
        {"bkgpos",
         [](BackgroundReader& r, const char* k) {
             char token[kLineSize];
             r.Argument(k, token);
             // The number is 0 for this background itself, or the 1-based place of an added one,
             // so "addbkg" must come before the "bkgpos" that uses it.
             r.Place(TextToInt(token));
             return Line::kComplete;
         }},
    };
    static_assert(NamedRowsUnique(kKeywords));
    const Keyword* row = FindNamedRow(kKeywords, keyword);
    return row ? row->read(*this, keyword) : Line::kUnknown;
}

void BackgroundReader::AddBackground(const char* name) {
    if (static_cast<int>(bkg.added.size()) >= Background::kMaxAdded) Fail("too many added backgrounds");
    if (pLoadChain) {
        // Names are compared as they are spelled. A cycle that goes through another spelling still
        // ends at the nesting limit below.
        for (const std::string& loading : pLoadChain->paths)
            if (loading == name) Fail("a background adds itself");
        if (++pLoadChain->created > kMaxAddedPerLoad) Fail("too many added backgrounds");
        // The outermost description counts too, so the deepest chain holds 16 of them.
        if (pLoadChain->paths.size() >= kMaxNesting) Fail("backgrounds added too deep");
    }
    // Owned by the list before it loads, so that the address given to placements stays the same
    // however much the list grows. The nested load finds pLoadChain set and joins this chain.
    bkg.added.push_back(std::make_unique<Background>());
    bkg.added.back()->Load(name, device);
}

void BackgroundReader::Place(int32_t n) {
    if (static_cast<int>(bkg.placements.size()) >= Background::kMaxPlacements) Fail("too many placements");
    if (n < 0 || n > static_cast<int32_t>(bkg.added.size())) {
        char text[64];
        std::snprintf(text, sizeof text, "no added background %d", n);
        Fail(text);
    }
    BackgroundPlacement p;
    p.pBackground = n == 0 ? &bkg : bkg.added[static_cast<size_t>(n - 1)].get();
    // Each placement after the first goes directly below the one before, with its cell rounded up
    // to whole tiles. Below a background at y 0 with dataHeight 500 and 32-pixel tiles, y is 500
    // and row is (500 + 31) / 32 = 16. The height is read now, so tile data named later in the
    // description does not shift it. Before this background has tile data, the screen's tile size
    // stands in.
    if (!bkg.placements.empty()) {
        const BackgroundPlacement& q = bkg.placements.back();
        int32_t tx = bkg.tileWidth > 0 ? bkg.tileWidth : screen.tx;
        int32_t ty = bkg.tileHeight > 0 ? bkg.tileHeight : screen.ty;
        p.x = 0;
        p.y = q.y + q.pBackground->dataHeight;
        p.col = tx > 0 ? (p.x + tx - 1) / tx : 0;
        p.row = ty > 0 ? (p.y + ty - 1) / ty : 0;
    }
    bkg.placements.push_back(p);
}

namespace {

// The source picture of a tile data file: a leading "data" becomes "data_src", and from the last "." on
// the name ends in ending.
std::string SourcePath(const char* dataPath, const char* ending, bool keepDot) {
    // With "data/maps/town.dat", the ending "tga" and keepDot give "data_src/maps/town.tga", while
    // "_g.tga" without keepDot gives "data_src/maps/town_g.tga".
    std::string s = dataPath;
    if (s.compare(0, 4, "data") == 0) s.replace(0, 4, "data_src");
    size_t dot = s.rfind('.');
    if (dot != std::string::npos) s.replace(keepDot ? dot + 1 : dot, std::string::npos, ending);
    return s;
}

}  // namespace

void Background::LoadTileData(const char* name, bool fullDepth, const char* descriptionPath, int line) {
    DataFile file;
    file.Open(name, 'r');
    if (file.GetError() != kStreamOk) {
        // Missing tile data is built from its source pictures; the picture loader's own errors stop the load.
        const std::string picturePath = SourcePath(name, "tga", true);
        const std::string depthPath = SourcePath(name, "_g.tga", false);
        std::string builtPath;
        // The result is not looked at, because a build that made no file shows up when the file is
        // opened again. builtPath, when filled, names the file to open instead of the requested
        // one.
        BuildTileData(name, picturePath.c_str(), depthPath.c_str(), kTileSize, kTileSize, fullDepth, &builtPath);
        file.Open(builtPath.empty() ? name : builtPath.c_str(), 'r');
        if (file.GetError() != kStreamOk) Fatal("Could not open \"%s\".", name);
    }
    TileDataHeader header;
    std::vector<uint8_t> records;
    switch (ReadTileData(&file, screen.tx, screen.ty, &header, &records)) {
    case TileDataStatus::kOk: break;
    case TileDataStatus::kTileSizeDiffers:
        // If Assert returns, control runs on into the error below, so a tile size other than the
        // screen's is never accepted.
        Assert("tx == screen.tx && ty == screen.ty", "code\\main\\velt_lib\\Background", 1068);
    case TileDataStatus::kInvalid:
        Fatal("Background::Load() : invalid tile data \"%s\"\nfile \"%s\", line %d", name, descriptionPath, line);
    }
    dataWidth = header.width;
    dataHeight = header.height;
    // The picture's size becomes the camera's reference screen, from which LoadFrom later sizes
    // the map.
    cs.sx = header.width;
    cs.sy = header.height;
    tileWidth = header.tx;
    tileHeight = header.ty;
    tilesX = header.tilesX;
    tilesY = header.tilesY;
    // Cannot overflow: ReadTileData has refused records larger than INT32_MAX.
    tileRecordSize = header.tx * header.ty * 4 + kTileRecordHeaderSize;
    tileData = std::move(records);
}

// The old content goes before the file is opened, so a failed open leaves an empty background.
// descriptionPath must not be this object's own path buffer, which Free empties first.
void Background::Load(const char* descriptionPath, RenderDevice* pDevice) {
    Free();
    cs.Init();
    DataFile file;
    file.Open(descriptionPath, 'r');
    if (file.GetError() != kStreamOk) Fatal("Could not open \"%s\".", descriptionPath);
    LoadFrom(&file, descriptionPath, pDevice);
}

void Background::LoadFrom(DataStream* stream, const char* descriptionPath, RenderDevice* pDevice) {
    Free();
    cs.Init();
    // A name of kPathSize - 1 characters is the longest that fits with its terminator.
    if (std::strlen(descriptionPath) >= kPathSize)
        Fatal("Background::Load() : path too long\nfile \"%s\", line %d", descriptionPath, 0);
    std::memcpy(path, descriptionPath, std::strlen(descriptionPath) + 1);
    clearColor = 0xFF000000;

    // The outermost load owns the chain of descriptions being read.
    LoadChain chain;
    bool outermost = pLoadChain == nullptr;
    if (outermost) pLoadChain = &chain;
    // Entered before reading starts, so that an "addbkg" naming this description is caught.
    pLoadChain->paths.emplace_back(descriptionPath);
    BackgroundReader reader(this, path, pDevice);
    try {
        reader.Read(stream);
    } catch (...) {
        // The chain lives on the outermost load's stack, so the global pointer must be cleared on
        // this way out too, or the next load would use a dead object.
        pLoadChain->paths.pop_back();
        if (outermost) pLoadChain = nullptr;
        throw;
    }
    pLoadChain->paths.pop_back();
    if (outermost) pLoadChain = nullptr;
    stream->Close();

    if (sceneOnly) {
        ApplyFullScreenCamera(cs, pDevice, reader.scale);
        return;
    }
    if (!tileData.empty()) {
        // The map covers the reference screen in tiles; a screen given larger than any picture can be is
        // held to kMaxMapTiles a side, so a description cannot ask for an unbounded map.
        auto tilesOver = [](int32_t pixels, int32_t size) {
            // Rounds up to whole tiles: at 32 pixels a tile, 640 pixels give 20 and 641 give 21.
            // The sum is made in 64 bits so that a size near INT32_MAX does not wrap.
            return static_cast<int32_t>(std::clamp<int64_t>((int64_t{pixels} + size - 1) / size, 0, kMaxMapTiles));
        };
        // The limit holds only the screen's share. The picture's own tile counts, already checked
        // against the size of its file, still win when larger, so the map covers the whole
        // picture.
        mapCols = std::max(tilesOver(cs.sx, tileWidth), tilesX);
        mapRows = std::max(tilesOver(cs.sy, tileHeight), tilesY);
        // One entry for each map cell, row count times column count, all starting at 0.
        changedTiles.assign(static_cast<size_t>(mapCols) * static_cast<size_t>(mapRows), 0);
    }
    // A parallel camera takes its scale straight from the description and needs a reference size
    // by now. A perspective camera has its values derived, and a size still 0 is filled in from
    // the picture.
    if (cs.parallel) {
        if (cs.sx == 0) Assert("cs.sx", "code\\main\\velt_lib\\Background", 1478);
        if (cs.sy == 0) Assert("cs.sy", "code\\main\\velt_lib\\Background", 1479);
        cs.scale = reader.scale;
    } else {
        reader.DerivePerspective();
        // Must come before adjustfcp is subtracted, or the depth range would grow by that amount.
        gradientDepth = cs.zFar - cs.zNear;
        cs.zNear -= reader.adjustfcp;
        if (cs.sx == 0 && image) cs.sx = static_cast<int32_t>(image->sx);
        if (cs.sy == 0 && image) cs.sy = static_cast<int32_t>(image->sy);
    }
    // Everything above works without a device; only the viewport, the camera's Apply and the depth
    // preparation need one.
    if (!pDevice) return;
    // The bottom margin is left out of the view. A margin larger than the device, such as 500 on a
    // height of 480, gives 0, where -20 cast to unsigned would become a huge height.
    Viewport view{0,
                  0,
                  static_cast<uint32_t>(pDevice->width),
                  static_cast<uint32_t>(std::max(pDevice->height - BottomMargin(), 0)),
                  0.0f,
                  1.0f};
    pDevice->SetViewport(&view);
    cs.Apply(pDevice);
    PrepareDepth(pDevice);
}

// ---- The tile data file -------------------------------------------------------------------------------

TileDataStatus ReadTileData(DataStream* stream, int32_t tx, int32_t ty, TileDataHeader* pHeader,
                            std::vector<uint8_t>* pRecords) {
    TileDataHeader& h = *pHeader;
    // Emptied first, so that every refusal leaves no records behind. The header may still hold the
    // refused file's values.
    pRecords->clear();
    h.width = stream->ReadI32();
    h.height = stream->ReadI32();
    h.tx = stream->ReadI32();
    h.ty = stream->ReadI32();
    h.tilesX = stream->ReadI32();
    h.tilesY = stream->ReadI32();
    if (stream->GetError() != kStreamOk) return TileDataStatus::kInvalid;
    // Tested before the sign checks, so any other tile size, even 0, gets its own status.
    if (h.tx != tx || h.ty != ty) return TileDataStatus::kTileSizeDiffers;
    if (h.width <= 0 || h.height <= 0 || h.tx <= 0 || h.ty <= 0) return TileDataStatus::kInvalid;
    // Tile size and counts must describe the picture, and the records must be in the file.
    if (int64_t{h.tilesX} != (int64_t{h.width} + h.tx - 1) / h.tx ||
        int64_t{h.tilesY} != (int64_t{h.height} + h.ty - 1) / h.ty)
        return TileDataStatus::kInvalid;
    // Compared by division first: the product of a tile size and counts from the file can overflow.
    const int64_t recordSize = int64_t{h.tx} * h.ty * 4 + kTileRecordHeaderSize;
    const int64_t available = int64_t{stream->Size()} - kTileDataHeaderSize;
    // A file of 20 by 15 tiles passes only when at least 300 whole records fit in what follows the
    // header. The count is multiplied in 64 bits, where two 32-bit factors cannot overflow.
    if (recordSize > INT32_MAX || available < 0 || int64_t{h.tilesX} * h.tilesY > available / recordSize)
        return TileDataStatus::kInvalid;
    // No more than available after the check above, so neither multiplication can overflow.
    const int64_t bytes = recordSize * h.tilesX * h.tilesY;
    pRecords->resize(static_cast<size_t>(bytes));
    stream->Read(pRecords->data(), static_cast<int>(bytes));
    if (stream->GetError() != kStreamOk) {
        pRecords->clear();
        return TileDataStatus::kInvalid;
    }
    return TileDataStatus::kOk;
}

bool BuildTileData(const char* dataPath, const char* picturePath, const char* depthPath, int32_t tx, int32_t ty,
                   bool fullDepth, std::string* writtenPath) {
    // Merges a colour picture and a layer picture of equal size, then cuts the result into tiles,
    // each written as a record with a summary of the layers in it. False means that an argument or
    // a source format cannot be used.
    if (tx <= 0 || ty <= 0) return false;
    BitmapPtr picture(LoadBitmapFile(picturePath));
    // The layer is stored in the alpha byte and the tiles are handled as 32-bit values, so any
    // other format has to be converted first.
    if (!(picture->format == kPixelFormatArgb32)) {
        Bitmap* converted = ConvertBitmap(picture.get(), kPixelFormatArgb32, 0, 0);
        if (!converted) return false;
        picture.reset(converted);
    }
    BitmapPtr layers(LoadBitmapFile(depthPath));
    // Two kinds of layer picture are taken: 8-bit palette, where the index is the layer, and
    // colour masks of 24 bits or more, where the first byte of each pixel is.
    bool palette = layers->format.format == kPixelPalette8 && layers->format.bitsPerPixel == 8;
    if (!palette && (layers->format.bitsPerPixel <= 23 || layers->format.format != kPixelMasks)) return false;
    if (picture->sx != layers->sx || picture->sy != layers->sy)
        Assert("pBitmap->sx == pZBuf->sx && pBitmap->sy == pZBuf->sy", "code\\main\\velt_lib\\Background", 2827);

    // Each pixel's alpha byte becomes its layer.
    uint32_t layerBytes = BytesPerPixel(layers->format);
    for (uint32_t y = 0; y < picture->sy; ++y) {
        uint8_t* row = picture->level[0].pPixels + size_t{y} * picture->level[0].pitch;
        const uint8_t* layerRow = layers->level[0].pPixels + size_t{y} * layers->level[0].pitch;
        for (uint32_t x = 0; x < picture->sx; ++x) {
            uint8_t layer = layerRow[size_t{x} * layerBytes];
            // Without fullDepth the low two bits are dropped, so layer 55 becomes 52 and at most
            // 64 different layers remain.
            row[size_t{x} * 4 + 3] = fullDepth ? layer : static_cast<uint8_t>(layer & 0xFC);
        }
    }

    TileDataHeader h{static_cast<int32_t>(picture->sx), static_cast<int32_t>(picture->sy), tx, ty, 0, 0};
    h.tilesX = static_cast<int32_t>((int64_t{h.width} + tx - 1) / tx);
    h.tilesY = static_cast<int32_t>((int64_t{h.height} + ty - 1) / ty);
    size_t pixels = size_t(tx) * size_t(ty);
    std::vector<uint32_t> tile(pixels);
    std::vector<uint8_t> record(kTileRecordHeaderSize + pixels * 4);
    // Wraps the memory of tile without copying it, so the vector must not be resized while this is
    // in use.
    Bitmap tileBitmap;
    tileBitmap.format = kPixelFormatArgb32;
    tileBitmap.sx = static_cast<uint32_t>(tx);
    tileBitmap.sy = static_cast<uint32_t>(ty);
    tileBitmap.numLevels = 1;
    tileBitmap.level[0].pPixels = reinterpret_cast<uint8_t*>(tile.data());
    tileBitmap.level[0].pitch = static_cast<uint32_t>(tx) * 4;

    // Where the file cannot be made nothing is written; the caller's reopening reports it.
    ReplaceGameFile(
        dataPath,
        [&](DataStream* out) {
            // The same order in which ReadTileData reads the header.
            for (int32_t value : {h.width, h.height, h.tx, h.ty, h.tilesX, h.tilesY}) out->WriteI32(value);
            auto put32 = [](uint8_t* p, uint32_t v) {
                // Writes the low byte first whatever the host's byte order.
                for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
            };
            for (int32_t r = 0; r < h.tilesY; ++r) {
                for (int32_t c = 0; c < h.tilesX; ++c) {
                    // A tile over the right or bottom edge is only partly covered. A picture 100
                    // pixels wide with 32-pixel tiles has 4 columns, the last with 4 pixels of
                    // picture; the rest must be 0 and not the previous tile's pixels.
                    std::fill(tile.begin(), tile.end(), 0u);
                    Bitmap view;
                    SubBitmap(&view, picture.get(), c * tx, r * ty, tx, ty);
                    if (view.sx > 0 && view.sy > 0) CopyBitmapRect(&tileBitmap, &view, 0, 0);
                    // Started at the opposite ends, so the first pixel sets both. The zero fill of
                    // an edge tile counts as layer 0.
                    int32_t minLayer = 255, maxLayer = 0;
                    uint32_t mask[8] = {};
                    for (uint32_t p : tile) {
                        auto layer = static_cast<int32_t>(p >> 24);
                        minLayer = std::min(minLayer, layer);
                        maxLayer = std::max(maxLayer, layer);
                        // One bit for each of the 256 possible layers: layer 70 sets bit 6 of
                        // mask[2].
                        mask[layer / 32] |= 1u << (layer % 32);
                    }
                    // The record is the lowest layer, the highest, the eight mask words, then the
                    // pixels from kTileRecordHeaderSize on.
                    put32(record.data(), static_cast<uint32_t>(minLayer));
                    put32(record.data() + 4, static_cast<uint32_t>(maxLayer));
                    for (int i = 0; i < 8; ++i) put32(record.data() + 8 + 4 * i, mask[i]);
                    for (size_t i = 0; i < pixels; ++i) put32(record.data() + kTileRecordHeaderSize + 4 * i, tile[i]);
                    out->Write(record.data(), static_cast<int>(record.size()));
                }
            }
            return true;
        },
        writtenPath);
    return true;
}

// ---- Gamma --------------------------------------------------------------------------------------------

void Background::UpdateGamma() {
    // The fader moves on at every call, but a ramp is built and sent only when it reports a
    // change.
    gammaFader.Update();
    if (!gammaFader.dirty) return;
    gammaFader.BuildRamp();
    ApplyGammaRamp(gammaFader.ramp);
    gammaFader.dirty = 0;
}

void Background::SetGammaValue(int index, float value, float seconds) { gammaFader.SetValue(index, value, seconds); }

// Sets both values with no fade time. Nothing reaches the display until UpdateGamma runs.
void Background::SetGamma(float base, float brightness) {
    gammaFader.SetValue(kGammaBase, base, 0);
    gammaFader.SetValue(kGammaBrightness, brightness, 0);
}

// Sends the ramp as it was last built, without advancing the fader.
void Background::ApplyGammaNow() {
    ApplyGammaRamp(gammaFader.ramp);
    gammaFader.dirty = 0;
}

void Background::ResetGamma() {
    // Away from the neutral values and back, so that the fader sees a change and sends the ramp.
    SetGamma(-1.0f, -1.0f);
    SetGamma(0, 0);
    UpdateGamma();
}

// ---- The frame ----------------------------------------------------------------------------------------

uint32_t Background::FrameClearFlags() const {
    // While a full-screen bitmap is shown only depth is cleared, whichever mode is set.
    if (backgroundHooks.fullscreenBitmapShown && backgroundHooks.fullscreenBitmapShown()) return kClearZBuffer;
    // In this mode loaded tile data means no clear at all, and without it everything is cleared.
    // In the other mode a background with an image but no depth picture clears depth and stencil
    // and keeps the colour.
    if (!old2dMode) return tileData.empty() ? kClearTarget | kClearZBuffer | kClearStencil : 0u;
    // The picture and its depth replace colour and depth, but nothing draws the stencil back: the stencil
    // shadows count up from 0 in every frame, so it is cleared always (a software rasteriser also clears
    // depth and stencil together in one fill, depth alone only by keeping the stencil bits of every pixel).
    return (image ? 0u : uint32_t{kClearTarget}) | (depth ? 0u : uint32_t{kClearZBuffer}) | kClearStencil;
}
