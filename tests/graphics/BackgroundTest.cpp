#include "graphics/Background.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/AppState.h"
#include "foundation/CommandLine.h"
#include "foundation/DataFile.h"
#include "foundation/Exception.h"
#include "foundation/FileStream.h"
#include "foundation/Memory.h"
#include "foundation/Mouse.h"
#include "graphics/DebugDraw.h"
#include "graphics/GraphicsHooks.h"
#include "graphics/ScreenTiles.h"
#include "support/DrawFixture.h"
#include "support/FuzzSeeds.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"

namespace {

// ---- Files the tests write ------------------------------------------------------------------------------

// A 24-bit BMP from 0xRRGGBB pixels, rows top first.
std::string Bmp24(int width, int height, const std::vector<uint32_t>& pixels) {
    std::vector<std::vector<uint8_t>> rows;
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y * width + x)];
            row.insert(row.end(),
                       {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p >> 16)});
        }
        rows.push_back(row);
    }
    return fixtures::BmpFile(24, width, height, 0, {}, rows);
}

// An 8-bit palette BMP of layer numbers, rows top first.
std::string Bmp8(int width, int height, const std::vector<uint8_t>& layers) {
    std::vector<uint32_t> palette(256);
    for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101;
    std::vector<std::vector<uint8_t>> rows;
    for (int y = height - 1; y >= 0; --y)
        rows.emplace_back(layers.begin() + y * width, layers.begin() + (y + 1) * width);
    return fixtures::BmpFile(8, width, height, 256, palette, rows);
}

// A top-down TGA of 0xAARRGGBB pixels, 32 bits with 8 alpha bits, or 24 bits.
std::string Tga(int width, int height, const std::vector<uint32_t>& pixels, bool alpha) {
    fixtures::Tga t;
    t.width = static_cast<int16_t>(width);
    t.height = static_cast<int16_t>(height);
    t.depth = alpha ? 32 : 24;
    t.descriptor = alpha ? 0x28 : 0x20;
    for (uint32_t p : pixels)
        for (int i = 0; i < (alpha ? 4 : 3); ++i) t.pixels.push_back(static_cast<char>(p >> (8 * i)));
    return t.Build();
}

// Pixels from a function of (x, y).
template <typename T, typename F>
std::vector<T> Fill(int width, int height, F f) {
    std::vector<T> v(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) v[static_cast<size_t>(y * width + x)] = static_cast<T>(f(x, y));
    return v;
}

// The fatal message of loading a description held in memory ("" when it loads).
std::string LoadText(Background* pBackground, const std::string& text, RenderDevice* pDevice = nullptr) {
    FileStream stream;
    stream.OpenMemory(text.data(), static_cast<int>(text.size()));
    try {
        pBackground->LoadFrom(&stream, "bkg\\room.bkg", pDevice);
    } catch (const Exception& e) {
        return e.message;
    }
    return "";
}

// The description's load, its exception left to the caller.
void LoadFromText(Background* pBackground, const std::string& text) {
    FileStream stream;
    stream.OpenMemory(text.data(), static_cast<int>(text.size()));
    pBackground->LoadFrom(&stream, "bkg\\room.bkg", nullptr);
}

std::string LoadFile(Background* pBackground, const char* path, RenderDevice* pDevice = nullptr) {
    try {
        pBackground->Load(path, pDevice);
    } catch (const Exception& e) {
        return e.message;
    }
    return "";
}

std::string Repeat(const std::string& line, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += line;
    return s;
}

// ---- The description --------------------------------------------------------------------------------

class BackgroundFile : public ::testing::Test {
protected:
    void SetUp() override {
        screen.Free();
        ASSERT_TRUE(screen.Init(64, 64));
        backgroundHooks = BackgroundHooks{};
    }
    void TearDown() override {
        screen.Free();
        backgroundHooks = BackgroundHooks{};
    }
    ScratchDirectory dir;
};

TEST_F(BackgroundFile, ErrorsNameTheKeywordTheFileAndTheLine) {
    ScratchDirectory::Write("scene.txt", "trn \"loc\\a.trn\"\n");
    ScratchDirectory::Write("self.txt", "addbkg self.txt\n");
    ScratchDirectory::Write("rgb.bmp", Bmp24(2, 2, {0, 0, 0, 0}));
    const std::string added100 = Repeat("addbkg scene.txt\n", 100);
    const std::string at = "\nfile \"bkg\\room.bkg\", line ";
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"trn\n", "Background::Load() : missing parameter for \"trn\" keyword" + at + "1"},
        {"sx 320 240\n", "Background::Load() : unknown parameter \"240\"" + at + "1"},
        {"\nzoom 2\n", "Background::Load() : unknown keyword \"zoom\"" + at + "2"},
        {"camera\nparallel\nfov 50\nend\n", "Background::Load() : unknown keyword \"fov\"" + at + "3"},
        {"camera\nrx 30\nend\n", "Background::Load() : unknown keyword \"rx\"" + at + "2"},
        {"adjustfcp x\n", "Background::Load() : expected number, found \"x\"" + at + "1"},
        {"gradient rgb.bmp\n", "Invalid surface format (required PAL8, file \"rgb.bmp\")"},
        {"bitmap missing.bmp\n", "Could not open \"missing.bmp\"."},
        {"bitmap \"\"\ngradient \"\"\n", ""},
        // The lists the background keeps are bounded, and so is what one load may add.
        {"bkgpos 1\n", "Background::Load() : no added background 1" + at + "1"},
        {"bkgpos -1\n", "Background::Load() : no added background -1" + at + "1"},
        {"addbkg scene.txt\nbkgpos 1\nbkgpos 2\n", "Background::Load() : no added background 2" + at + "3"},
        {Repeat("bkgpos 0\n", 1025), "Background::Load() : too many placements" + at + "1025"},
        {added100 + "addbkg scene.txt\n", "Background::Load() : too many added backgrounds" + at + "101"},
        {"\naddbkg self.txt\n", "Background::Load() : a background adds itself\nfile \"self.txt\", line 1"},
        {"addbkg \"bkg\\room.bkg\"\n", "Background::Load() : a background adds itself" + at + "1"},
    };
    for (const Case& c : cases) {
        Background b;
        EXPECT_EQ(LoadText(&b, c.text), c.error) << c.text.substr(0, 60);
        EXPECT_STREQ(b.path, "bkg\\room.bkg");
    }
    Background b;
    EXPECT_EQ(LoadFile(&b, "nothing.txt"), "Could not open \"nothing.txt\".");
    // A description path longer than the background keeps is refused before anything is read.
    std::string longPath(300, 'a');
    FileStream stream;
    stream.OpenMemory("", 0);
    try {
        b.LoadFrom(&stream, longPath.c_str(), nullptr);
        ADD_FAILURE() << "a long path loaded";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.message).substr(0, 35), "Background::Load() : path too long\n");
    }
}

TEST_F(BackgroundFile, SceneOnlyLoadsKeepTheCameraOfTheBlockAndStackPlacementsBelow) {
    static std::vector<std::string> locations;
    locations.clear();
    backgroundHooks.reloadLocation = [](const char* path) { locations.emplace_back(path); };
    ScratchDirectory::Write("scene.txt", "trn x.trn\n");
    Background b;
    b.SetClearColor(0xFF123456);
    b.SetFade(0x80FFFFFF, 0);
    const char text[] =
        "trn \"loc\\hall.trn\"\n"
        "camera\n"
        " pos 1 2 3\n"
        " aim 4 5 6\n"
        " fov 50\n"
        " aspect 0.5\n"
        " p0 0 0 0\n"
        " p1 1 0 0\n"
        " p2 0 0 1\n"
        "end\n"
        "addbkg scene.txt\n"
        "bkgpos 0\n"
        "bkgpos 1\n";
    ASSERT_EQ(LoadText(&b, text), "");
    EXPECT_EQ(locations, (std::vector<std::string>{"loc\\hall.trn", "x.trn"}));
    EXPECT_EQ(b.sceneOnly, 1);
    EXPECT_EQ(b.ClearColor(), 0xFF000000u);  // a load resets the clear colour, the fade stays
    EXPECT_EQ(b.FadeColor(), 0x80FFFFFFu);
    EXPECT_FLOAT_EQ(b.cs.pos.y, 2);
    EXPECT_FLOAT_EQ(b.cs.fov, 50);
    EXPECT_FLOAT_EQ(b.cs.aspect, 0.5f);
    EXPECT_FLOAT_EQ(b.cs.dir.z, -1);  // direction, near and far stay at the defaults
    EXPECT_FLOAT_EQ(b.cs.zNear, Camera{}.zNear);
    ASSERT_EQ(b.added.size(), 1u);
    ASSERT_EQ(b.placements.size(), 2u);
    EXPECT_EQ(b.placements[0].pBackground, &b);
    EXPECT_EQ(b.placements[1].pBackground, b.added[0].get());
    // A moved background's placement of itself follows it.
    Background moved = std::move(b);
    EXPECT_EQ(moved.placements[0].pBackground, &moved);
    b = std::move(moved);
    EXPECT_EQ(b.placements[0].pBackground, &b);
    EXPECT_EQ(b.placements[1].pBackground, b.added[0].get());
    b.Free();
    EXPECT_TRUE(b.added.empty());
    EXPECT_TRUE(b.placements.empty());
    EXPECT_STREQ(b.path, "");
}

// ---- The tile data file -----------------------------------------------------------------------------

std::string TileHeader(int32_t w, int32_t h, int32_t tx, int32_t ty, int32_t cols, int32_t rows) {
    fixtures::Bytes b;
    for (int32_t v : {w, h, tx, ty, cols, rows}) b.U32(static_cast<uint32_t>(v));
    return b.s;
}

int32_t RecordField(const uint8_t* pRecord, int index) {
    int32_t v = 0;
    std::memcpy(&v, pRecord + 4 * index, 4);
    return v;
}

uint32_t RecordPixel(const uint8_t* pRecord, int tx, int x, int y) {
    uint32_t v = 0;
    std::memcpy(&v, pRecord + kTileRecordHeaderSize + 4 * (y * tx + x), 4);
    return v;
}

TEST_F(BackgroundFile, AMissingTileDataFileIsBuiltFromItsSourcePictures) {
    // 70 x 10: two tiles across, the second with 6 columns of picture; layers 0..69 along x.
    ScratchDirectory::Write(
        "data_src/bkg/hall.tga",
        Tga(70, 10, Fill<uint32_t>(70, 10, [](int x, int y) { return 0x102030 + x + y * 256; }), false));
    ScratchDirectory::Write("data_src/bkg/hall_g.tga",
                            Tga(70, 10, Fill<uint32_t>(70, 10, [](int x, int) { return 0x010101u * (x + 1); }), false));
    ScratchDirectory::Write("data/bkg/hall.txt", "background data/bkg/hall.dat\nsx 640\n");
    ScratchDirectory::Write("data/bkg/full.txt", "background -h data/bkg/full.dat\n");
    ScratchDirectory::Write("data_src/bkg/full.tga", ScratchDirectory::Read("data_src/bkg/hall.tga"));
    ScratchDirectory::Write("data_src/bkg/full_g.tga", ScratchDirectory::Read("data_src/bkg/hall_g.tga"));

    for (bool full : {false, true}) {
        SCOPED_TRACE(full);
        Background b;
        b.sceneOnly = 1;  // the tiles as read, without preparation
        ASSERT_EQ(LoadFile(&b, full ? "data/bkg/full.txt" : "data/bkg/hall.txt"), "");
        EXPECT_EQ(b.dataWidth, 70);
        EXPECT_EQ(b.dataHeight, 10);
        EXPECT_EQ(b.tilesX, 2);
        EXPECT_EQ(b.tilesY, 1);
        EXPECT_EQ(b.tileRecordSize, 64 * 64 * 4 + 40);
        EXPECT_EQ(b.GetTileRecord(-1, 0), nullptr);
        EXPECT_EQ(b.GetTileRecord(2, 0), nullptr);
        const uint8_t* second = b.GetTileRecord(1, 0);
        ASSERT_NE(second, nullptr);
        // The second tile holds picture columns 64..69 (layers 65..70), the rest 0 at layer 0.
        int low = full ? 65 : 64, high = full ? 70 : 68;
        EXPECT_EQ(RecordField(second, 0), 0);
        EXPECT_EQ(RecordField(second, 1), high);
        EXPECT_EQ(RecordField(second, 2), 1);  // layer 0 in word 0
        EXPECT_EQ(static_cast<uint32_t>(RecordField(second, 4)),
                  (1u << (low - 64)) | (1u << (high - 64)) | (full ? 0x7Eu : 0x11u));
        EXPECT_EQ(RecordPixel(second, 64, 0, 1), (static_cast<uint32_t>(low) << 24) | (0x102030 + 64 + 256));
        EXPECT_EQ(RecordPixel(second, 64, 6, 0), 0u);
        EXPECT_EQ(RecordPixel(second, 64, 0, 10), 0u);
        const uint8_t* first = b.GetTileRecord(0, 0);
        EXPECT_EQ(RecordField(first, 0), 0);
        EXPECT_EQ(RecordPixel(first, 64, 2, 0) >> 24, full ? 3u : 0u);
    }
}

// Missing tile data that cannot be built stops the load with the picture loader's error, or with the data
// file that could not be made; a link in its place is not written through, whatever it points at.
TEST_F(BackgroundFile, MissingTileDataThatCannotBeBuiltStopsTheLoad) {
    Background b;
    EXPECT_EQ(LoadText(&b, "\nbackground data/bkg/gone.dat\n"), "Could not open \"data_src/bkg/gone.tga\".");

    ScratchDirectory::Write("data_src/bkg/hall.tga", Tga(4, 2, std::vector<uint32_t>(8, 0x102030), false));
    ScratchDirectory::Write("data_src/bkg/hall_g.tga", Tga(4, 2, std::vector<uint32_t>(8, 0x050505), false));
    std::filesystem::create_directories("data/bkg");
    std::filesystem::create_directories("outside");
    const std::filesystem::path target = std::filesystem::absolute("outside/hall.dat");
    std::filesystem::create_symlink(target, "data/bkg/hall.dat");
    EXPECT_EQ(LoadText(&b, "background data/bkg/hall.dat\n"), "Could not open \"data/bkg/hall.dat\".");
    EXPECT_FALSE(std::filesystem::exists(target));

    // Without the link the same build writes the file and loads it.
    std::filesystem::remove("data/bkg/hall.dat");
    b.sceneOnly = 1;
    ASSERT_EQ(LoadText(&b, "background data/bkg/hall.dat\n"), "");
    EXPECT_EQ(b.dataWidth, 4);
    EXPECT_TRUE(std::filesystem::is_regular_file("data/bkg/hall.dat"));
}

TEST_F(BackgroundFile, TileDataHeadersAreCheckedBeforeAnythingIsAllocated) {
    const std::string record(64 * 64 * 4 + 40, '\0');
    struct Case {
        std::string file;
        TileDataStatus status;
    };
    const Case cases[] = {
        {TileHeader(70, 10, 64, 64, 2, 1) + record + record, TileDataStatus::kOk},
        {TileHeader(70, 10, 32, 32, 3, 1) + record, TileDataStatus::kTileSizeDiffers},
        {TileHeader(70, 10, 64, 64, 2, 1) + record, TileDataStatus::kInvalid},           // short
        {TileHeader(70, 10, 64, 64, 1, 1) + record, TileDataStatus::kInvalid},           // wrong count
        {TileHeader(70, 10, 64, 64, 2, 2) + record + record, TileDataStatus::kInvalid},  // wrong rows
        {TileHeader(0, 10, 64, 64, 0, 1), TileDataStatus::kInvalid},
        {TileHeader(-70, 10, 64, 64, -1, 1), TileDataStatus::kInvalid},
        {TileHeader(0x7FFFFFFF, 0x7FFFFFFF, 64, 64, 0x2000000, 0x2000000), TileDataStatus::kInvalid},
        {TileHeader(70, 10, 64, 64, 2, 1).substr(0, 20), TileDataStatus::kInvalid},
    };
    for (const Case& c : cases) {
        FileStream stream;
        stream.OpenMemory(c.file.data(), static_cast<int>(c.file.size()));
        TileDataHeader h;
        std::vector<uint8_t> records;
        EXPECT_EQ(ReadTileData(&stream, 64, 64, &h, &records), c.status) << c.file.size();
        EXPECT_EQ(records.size(), c.status == TileDataStatus::kOk ? 2 * record.size() : 0u);
    }

    ScratchDirectory::Write("bad.dat", TileHeader(70, 10, 64, 64, 1, 1) + record);
    ScratchDirectory::Write("small.dat", TileHeader(70, 10, 32, 32, 3, 1) + record);
    Background b;
    EXPECT_EQ(LoadText(&b, "\nbackground bad.dat\n"),
              "Background::Load() : invalid tile data \"bad.dat\"\nfile \"bkg\\room.bkg\", line 2");
    // Tiles of another size than the screen grid's are the failed assertion.
    try {
        LoadFromText(&b, "background small.dat\n");
        ADD_FAILURE() << "tiles of 32 x 32 pixels were taken";
    } catch (const Exception& e) {
        EXPECT_EQ(e.code, kErrorAssertion);
        EXPECT_STREQ(e.message,
                     "Assertion failed!\ncode\\main\\velt_lib\\Background(1068) : tx == screen.tx && ty == screen.ty");
    }
    EXPECT_TRUE(b.tileData.empty());

    // The map of changed tiles covers the reference screen, which a description cannot make unbounded.
    ScratchDirectory::Write("ok.dat", TileHeader(70, 10, 64, 64, 2, 1) + record + record);
    ASSERT_EQ(LoadText(&b, "background ok.dat\nsx 2000000000\nsy -5\n"), "");
    EXPECT_EQ(b.mapCols, 4096);
    EXPECT_EQ(b.mapRows, 1);
    EXPECT_EQ(b.changedTiles.size(), 4096u);
    ASSERT_EQ(LoadText(&b, "background ok.dat\n"), "");
    EXPECT_EQ(b.mapCols, 2);
}

TEST_F(BackgroundFile, PlacementsStackAddedBackgroundsByTheirHeight) {
    const std::string record(64 * 64 * 4 + 40, '\0');
    ScratchDirectory::Write("top.dat", TileHeader(64, 100, 64, 64, 1, 2) + record + record);
    ScratchDirectory::Write("top.txt", "trn x\nbackground top.dat\n");
    Background b;
    b.sceneOnly = 1;
    ASSERT_EQ(LoadText(&b, "addbkg top.txt\naddbkg top.txt\nbkgpos 1\nbkgpos 2\nbkgpos 0\n"), "");
    ASSERT_EQ(b.placements.size(), 3u);
    EXPECT_EQ(b.placements[0].y, 0);
    EXPECT_EQ(b.placements[1].x, 0);
    EXPECT_EQ(b.placements[1].y, 100);
    EXPECT_EQ(b.placements[1].row, 2);  // 100 pixels in tiles, rounded up
    EXPECT_EQ(b.placements[2].y, 200);
    EXPECT_EQ(b.placements[2].row, 4);
}

TEST(BackgroundFuzzSeeds, LoadAndAreWritten) {
    const std::vector<std::string> seeds = {
        "trn \"loc\\hall.trn\"\ncamera\n pos 1 2 3\n fov 50\nend\nbkgpos 0\n",
        "sx 640\nsy 480\nscale 2\nadjustfcp 1\ncamera\nparallel\n rx 30\n ry 45\n gb 1\n gf 2\n cb 3\n cf 4\nend\n",
        "camera\n pos 0 0 10\n aim 0 0 0\n p0 0 0 0\n p1 1 0 0\n p2 0 1 0\n dist -8\nend\nbkgpos 0\nbkgpos 0\n",
    };
    for (const std::string& s : seeds) {
        Background b;
        EXPECT_EQ(LoadText(&b, s), "") << s;
    }
    WriteFuzzSeeds("BackgroundFuzz", seeds);
}

TEST(TileDataFuzzSeeds, ReadAndAreWritten) {
    const std::string record(64 * 64 * 4 + 40, '\0');
    const std::vector<std::string> seeds = {TileHeader(70, 10, 64, 64, 2, 1) + record + record,
                                            TileHeader(64, 64, 64, 64, 1, 1) + record};
    for (const std::string& s : seeds) {
        FileStream stream;
        stream.OpenMemory(s.data(), static_cast<int>(s.size()));
        TileDataHeader h;
        std::vector<uint8_t> records;
        EXPECT_EQ(ReadTileData(&stream, 64, 64, &h, &records), TileDataStatus::kOk);
    }
    WriteFuzzSeeds("TileDataFuzz", seeds);
}

// ---- Depth, drawing and animation frames on the device -------------------------------------------------

constexpr int kWide = 320, kHigh = 240;

// A window wide enough for the depth calibration (256 pixels of layers in one row).
void* WideWindow() {
    static void* window =
        devtest::SharedWindow() ? platform::CreateNativeWindow("bkg", false, 0, 0, kWide, kHigh) : nullptr;
    return window;
}

class BackgroundDraw : public drawtest::DrawTest {
protected:
    void SetUp() override {
        void* window = WideWindow();
        ASSERT_NE(window, nullptr);
        displayModeHooks = DisplayModeHooks{};
        SetDisplayMode(window, false);
        ASSERT_NE(renderDevice, nullptr);
        ASSERT_EQ(renderDevice->width, kWide);
        ASSERT_EQ(renderDevice->height, kHigh);
        background = Background{};
        backgroundBottomMargin = 0;
        old2dMode = 0;
        identityMatrix = Matrix4x3::Identity();
        screen.Free();
        ASSERT_TRUE(screen.Init(64, 64));
        renderDevice->SetRenderState(kRsCullMode, kCullNone);
        renderDevice->SetRenderState(kRsLighting, 0);
        mouse = Mouse{};
        renderDevice->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF000000, 1.0f, 0);
    }
    void TearDown() override {
        background = Background{};
        old2dMode = 0;
        screen.Free();
        frameClock.actFrameTime = 0;
        DrawTest::TearDown();
    }

    // Left half layer 200 (near) in red, right half layer 20 (far) in blue. The camera looks down -z from
    // z = 10; the reference plane z = 0 is the far end of the layers and 8 in front of it the near end.
    void WriteRoom(const char* extra = "") {
        ScratchDirectory::Write("pic.bmp", Bmp24(kWide, kHigh, Fill<uint32_t>(kWide, kHigh, [](int x, int) {
                                                     return x < kWide / 2 ? 0xFF0000u : 0x0000FFu;
                                                 })));
        ScratchDirectory::Write(
            "depth.bmp",
            Bmp8(kWide, kHigh, Fill<uint8_t>(kWide, kHigh, [](int x, int) { return x < kWide / 2 ? 200 : 20; })));
        ScratchDirectory::Write("room.txt", std::string("bitmap pic.bmp\ngradient depth.bmp\nsx 320\nsy 240\n") +
                                                "camera\n pos 0 0 10\n aim 0 0 0\n fov 60\n aspect 0.75\n"
                                                " p0 -1 -1 0\n p1 1 -1 0\n p2 -1 1 0\n dist -8\nend\n" +
                                                extra);
    }

    // A green wall at z = 3, between the two layers, over the whole view.
    static void DrawWall() {
        renderDevice->SetTexture(0, 0);
        DrawQuadPlain({-20, -20, 3}, {20, -20, 3}, {20, 20, 3}, {-20, 20, 3}, 0xFF00FF00);
    }

    static void DrawFrame() {
        if (uint32_t flags = background.FrameClearFlags()) renderDevice->Clear(flags, background.ClearColor(), 1, 0);
        DrawBackgroundFrame();
        DrawWall();
    }

    ScratchDirectory dir;
};

// Screen depth of a point d in front of the eye, near 2 and far 10 (0 at the near plane, 1 at the far).
float ScreenDepth(float d, float zNear = 2, float zFar = 10) { return zFar / (zFar - zNear) * (1 - zNear / d); }

TEST_F(BackgroundDraw, LayersMapToScreenDepthsAlongTheCamera) {
    WriteRoom("adjustfcp 1\n");
    Background b;
    ASSERT_EQ(LoadFile(&b, "room.txt", renderDevice), "");
    EXPECT_FLOAT_EQ(b.gradientDepth, 8);
    EXPECT_FLOAT_EQ(b.cs.zNear, 1);  // the near clip plane moved; the layers did not
    EXPECT_FLOAT_EQ(b.cs.zFar, 10);
    // Layer i lies at 2 + 8 (255 - i) / 255 from the eye.
    for (int i : {0, 64, 128, 255})
        EXPECT_NEAR(b.refDepth[i], ScreenDepth(2 + 8 * static_cast<float>(255 - i) / 255, 1), 2e-3f) << i;
    // The calibration measured rising raw values for falling layers, and the depth became raw values.
    EXPECT_EQ(old2dMode, 1);
    EXPECT_GT(b.depthTable[0], b.depthTable[128]);
    EXPECT_GT(b.depthTable[128], b.depthTable[255]);
    EXPECT_EQ(b.depthFormat.bitsPerPixel, 32u);
    ASSERT_TRUE(b.depth);
    EXPECT_EQ(b.depth->format, b.depthFormat);
    uint32_t raw = 0;
    std::memcpy(&raw, b.depth->level[0].pPixels, 4);
    EXPECT_EQ(raw, b.depthTable[200]);
    ASSERT_TRUE(b.image);
    EXPECT_EQ(b.image->format, renderDevice->backBufferFormat);
}

// An added background's layers lie in the scene's world: its reference depths follow the scene camera's world
// matrix, not its own camera's.
TEST_F(BackgroundDraw, ReferenceDepthsUseTheSceneCamerasWorldMatrix) {
    WriteRoom("adjustfcp 1\n");
    Background b;
    ASSERT_EQ(LoadFile(&b, "room.txt", renderDevice), "");
    struct Case {
        const char* name;
        float ownShift, sceneShift;  // along z, toward the eye at z = 10
    } cases[] = {{"own camera moved", 1, 0}, {"scene camera moved", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.cs.worldMatrix = Matrix4x3::Identity();
        b.cs.worldMatrix.t = {0, 0, c.ownShift};
        background.cs.worldMatrix = Matrix4x3::Identity();
        background.cs.worldMatrix.t = {0, 0, c.sceneShift};
        b.cs.Apply(renderDevice);
        ASSERT_TRUE(b.ComputeReferenceDepths(renderDevice));
        // Layer i at 2 + 8 (255 - i) / 255 from the eye, moved by the scene's shift only.
        for (int i : {0, 128, 200})
            EXPECT_NEAR(b.refDepth[i], ScreenDepth(2 + 8 * static_cast<float>(255 - i) / 255 - c.sceneShift, 1), 2e-3f)
                << i;
    }
    background.cs.worldMatrix = Matrix4x3::Identity();
}

TEST_F(BackgroundDraw, TheSceneShowsOnlyWhereTheBackgroundIsFarther) {
    WriteRoom();
    ASSERT_EQ(LoadFile(&background, "room.txt", renderDevice), "");
    EXPECT_EQ(background.FrameClearFlags(), uint32_t{kClearStencil});  // picture and depth cover the frame
    DrawFrame();
    // Near half: the picture hides the wall; far half: the wall is in front of the picture.
    EXPECT_EQ(CountPixels(0xFF0000, 0, 0, kWide / 2, kHigh), kWide / 2 * kHigh);
    EXPECT_EQ(CountPixels(0x00FF00, kWide / 2, 0, kWide, kHigh), kWide / 2 * kHigh);
    EXPECT_NEAR(Depth(10, 10) / 4294967296.0, background.refDepth[200], 1e-3);

    // A frame of layer 20 over the top and layer 250 over the bottom, in yellow, replaces the picture and
    // its depth: the wall now shows through the top half and is hidden by the bottom half.
    ScratchDirectory::Write(
        "frame.tga",
        Tga(40, 40, Fill<uint32_t>(40, 40, [](int, int y) { return (y < 20 ? 20u : 250u) << 24 | 0xFFFF00u; }), true));
    Bitmap* frame = background.LoadAnimFrame("frame.tga", 40, 100);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(FrameDepth(frame), nullptr);
    EXPECT_EQ(frame->format, renderDevice->backBufferFormat);
    background.DrawAnimFrame(frame, 40, 100);
    FreeMemory(frame);
    DrawFrame();
    EXPECT_EQ(CountPixels(0x00FF00, 40, 100, 80, 120), 40 * 20);
    EXPECT_EQ(CountPixels(0xFFFF00, 40, 120, 80, 140), 40 * 20);
    EXPECT_EQ(CountPixels(0xFF0000, 0, 0, kWide / 2, kHigh), kWide / 2 * kHigh - 40 * 40);

    // A frame without alpha replaces only the picture.
    ScratchDirectory::Write("flat.tga", Tga(10, 10, std::vector<uint32_t>(100, 0xFF00FF), false));
    frame = background.LoadAnimFrame("flat.tga", 200, 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(FrameDepth(frame), nullptr);
    background.DrawAnimFrame(frame, 200, 0);
    FreeMemory(frame);
    DrawFrame();
    EXPECT_EQ(CountPixels(0x00FF00, 200, 0, 210, 10), 100);  // still far: the wall covers it
}

TEST_F(BackgroundDraw, TileDataIsRebuiltIntoPictureAndDepthAndKeptOnlyWithOld2d) {
    ScratchDirectory::Write(
        "data_src/room.tga",
        Tga(kWide, kHigh,
            Fill<uint32_t>(kWide, kHigh, [](int x, int) { return x < kWide / 2 ? 0xFF0000u : 0x0000FFu; }), false));
    ScratchDirectory::Write(
        "data_src/room_g.tga",
        Tga(kWide, kHigh, Fill<uint32_t>(kWide, kHigh, [](int x, int) { return x < kWide / 2 ? 200u : 20u; }), false));
    ScratchDirectory::Write("data/room.txt",
                            "background data/room.dat\ncamera\n pos 0 0 10\n aim 0 0 0\n fov 60\n"
                            " aspect 0.75\n p0 -1 -1 0\n p1 1 -1 0\n p2 -1 1 0\n dist -8\nend\n");
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        const char* const words[] = {"veltrane", "-old2d", nullptr};
        SetCommandLine(keep ? 2 : 1, words);
        background = Background{};
        old2dMode = 0;
        ASSERT_EQ(LoadFile(&background, "data/room.txt", renderDevice), "");
        EXPECT_EQ(background.tileData.empty(), !keep);
        ASSERT_TRUE(background.image);
        ASSERT_TRUE(background.depth);
        EXPECT_EQ(background.image->sx, static_cast<uint32_t>(kWide));
        DrawFrame();
        EXPECT_EQ(CountPixels(0xFF0000, 0, 0, kWide / 2, kHigh), kWide / 2 * kHigh);
        EXPECT_EQ(CountPixels(0x00FF00, kWide / 2, 0, kWide, kHigh), kWide / 2 * kHigh);
    }
    FreeCommandLine();
}

// Tile mode, as the tile passes would use it: uploads into grid cells and frames drawn into the tiles.
TEST_F(BackgroundDraw, TilesUploadWhenShownOrChangedAndFramesDrawIntoThem) {
    Background& b = background;
    constexpr int kTile = 16;
    b.tilesX = 2;
    b.tilesY = 1;
    b.tileWidth = b.tileHeight = kTile;
    b.tileRecordSize = kTile * kTile * 4 + kTileRecordHeaderSize;
    b.tileData.assign(static_cast<size_t>(2 * b.tileRecordSize), 0);
    b.mapCols = 2;
    b.mapRows = 1;
    b.changedTiles = {0, 0};
    uint8_t* second = b.GetTileRecord(1, 0);
    ASSERT_NE(second, nullptr);
    const uint32_t header[10] = {3, 9, 0, 0x208, 0, 0, 0, 0, 0, 0};
    std::memcpy(second, header, sizeof header);
    for (int i = 0; i < kTile * kTile; ++i) std::memcpy(second + kTileRecordHeaderSize + 4 * i, "\0\0\xff\x40", 4);

    ScreenTile cell;
    cell.texture = MakeTexture(std::vector<uint32_t>(kTile * kTile, 0xFFFFFFFF), kTile, kTile);
    auto texel = [&](int x, int y) {
        Bitmap t;
        if (!renderDevice->LockTexture(cell.texture, &t, false)) return 0u;
        uint32_t v = 0;
        std::memcpy(&v, t.level[0].pPixels + y * t.level[0].pitch + x * 4, 4);
        renderDevice->UnlockTexture(cell.texture);
        return v;
    };
    UploadScreenTile(&cell, 1, 0);
    EXPECT_EQ(cell.shownCol, 1);
    EXPECT_EQ(cell.minLayer, 3);
    EXPECT_EQ(cell.maxLayer, 9);
    EXPECT_EQ(cell.layerMask[1], 0x208u);
    EXPECT_EQ(texel(5, 5), 0x40FF0000u);
    // Shown and unchanged: no upload; flagged as changed: uploaded again and the flag cleared.
    std::memcpy(second + kTileRecordHeaderSize, "\xff\0\0\x40", 4);
    UploadScreenTile(&cell, 1, 0);
    EXPECT_EQ(texel(0, 0), 0x40FF0000u);
    b.changedTiles[1] = 1;
    UploadScreenTile(&cell, 1, 0);
    EXPECT_EQ(texel(0, 0), 0x400000FFu);
    EXPECT_EQ(b.changedTiles[1], 0);
    // No tile there: an empty texture.
    UploadScreenTile(&cell, 7, 0);
    EXPECT_EQ(texel(5, 5), 0u);
    EXPECT_EQ(cell.minLayer, 0);

    // With a tile texture format the frames go into the tiles: a frame without alpha takes the layers under
    // it, one with alpha widens the tiles' layer ranges.
    for (uint32_t i = 0; i < renderDevice->numTextureFormats; ++i)
        if (renderDevice->pTextureFormats[i] == kPixelFormatArgb32) screen.formatIndex = static_cast<int32_t>(i);
    ASSERT_GE(screen.formatIndex, 0);
    ScratchDirectory::Write("flat.tga", Tga(4, 4, std::vector<uint32_t>(16, 0x00FF00), false));
    Bitmap* frame = b.LoadAnimFrame("flat.tga", 14, 2);
    ASSERT_NE(frame, nullptr);
    uint32_t corner = 0, inside = 0;
    std::memcpy(&corner, frame->level[0].pPixels, 4);                                      // over tile 0 (layer 0)
    std::memcpy(&inside, frame->level[0].pPixels + 3 * frame->level[0].pitch + 3 * 4, 4);  // over tile 1
    EXPECT_EQ(corner >> 24, 0u);
    EXPECT_EQ(inside >> 24, 0x40u);
    b.DrawAnimFrame(frame, 14, 2);
    FreeMemory(frame);
    EXPECT_EQ(b.changedTiles[0], 1);
    EXPECT_EQ(b.changedTiles[1], 1);
    uint32_t drawn = 0;
    std::memcpy(&drawn, second + kTileRecordHeaderSize + 4 * (3 * kTile + 1), 4);
    EXPECT_EQ(drawn, 0x4000FF00u);

    ScratchDirectory::Write("deep.tga", Tga(2, 2, std::vector<uint32_t>(4, 0xC8FFFFFF), true));
    frame = b.LoadAnimFrame("deep.tga", 20, 0);
    ASSERT_NE(frame, nullptr);
    FreeMemory(frame);
    EXPECT_EQ(RecordField(second, 0), 3);
    EXPECT_EQ(RecordField(second, 1), 200);
    EXPECT_EQ(static_cast<uint32_t>(RecordField(second, 2 + 200 / 32)), 1u << (200 % 32));
    screen.formatIndex = -1;
    renderDevice->ReleaseTexture(cell.texture);
}

TEST_F(BackgroundDraw, PicturesFollowTheViewAndTheirOrigin) {
    WriteRoom();
    ASSERT_EQ(LoadFile(&background, "room.txt", renderDevice), "");
    struct Case {
        int originX, viewLeft;
        int firstRedX, redPixelsInRow;  // in screen row 0
    };
    // The picture starts 10 pixels in; or lies right of the view and is not drawn; or is shown from x 100.
    const Case cases[] = {{10, 0, 10, 160}, {400, 0, -1, 0}, {0, 100, 0, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.originX);
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
        background.originX = c.originX;
        background.cs.viewLeft = c.viewLeft;
        background.cs.viewRight = c.viewLeft + kWide;
        Bitmap locked;
        ASSERT_TRUE(renderDevice->LockBackBuffer(&locked, true));
        background.DrawImageToScreen(&locked);
        renderDevice->UnlockBackBuffer();
        EXPECT_EQ(CountPixels(0xFF0000, 0, 0, kWide, 1), c.redPixelsInRow);
        if (c.firstRedX >= 0) {
            EXPECT_EQ(Pixel(c.firstRedX, 0), 0xFF0000u);
        }
        if (c.firstRedX > 0) {
            EXPECT_EQ(Pixel(c.firstRedX - 1, 0), 0u);
        }
    }
}

// Both surfaces, lent whole and copied, rows top first.
std::vector<uint32_t> LockedSurface(bool depth) {
    Bitmap b;
    std::vector<uint32_t> out;
    if (!(depth ? renderDevice->LockDepthBuffer(&b, false) : renderDevice->LockBackBuffer(&b, false))) return out;
    for (uint32_t y = 0; y < b.sy; ++y) {
        const auto* row = b.level[0].pPixels + size_t{y} * b.level[0].pitch;
        for (uint32_t x = 0; x < b.sx; ++x) {
            uint32_t v = 0;
            std::memcpy(&v, row + 4 * x, 4);
            out.push_back(depth ? v : v & 0xFFFFFF);
        }
    }
    depth ? renderDevice->UnlockDepthBuffer() : renderDevice->UnlockBackBuffer();
    return out;
}

// What the copies into locked surfaces would leave in a frame cleared to black and the farthest depth: the
// copies run on bitmaps of the screen's size in memory.
std::vector<uint32_t> CopiedSurface(const Background& b, bool depth) {
    std::vector<uint32_t> pixels(size_t{kWide} * kHigh, depth ? 0xFFFFFFFFu : 0u);
    Bitmap screenCopy;
    screenCopy.format = depth ? b.depthFormat : renderDevice->backBufferFormat;
    screenCopy.sx = kWide;
    screenCopy.sy = kHigh;
    screenCopy.numLevels = 1;
    screenCopy.level[0].pPixels = reinterpret_cast<uint8_t*>(pixels.data());
    screenCopy.level[0].pitch = kWide * 4;
    depth ? b.DrawDepthToZBuffer(&screenCopy) : b.DrawImageToScreen(&screenCopy);
    if (!depth)
        for (uint32_t& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

// The number of pixels where two surfaces differ, the first few of them reported.
int Differences(const std::vector<uint32_t>& shown, const std::vector<uint32_t>& expected, const char* what) {
    if (shown.size() != expected.size()) return -1;
    int count = 0;
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i] != expected[i] && ++count <= 3)
            ADD_FAILURE() << what << " at " << i % kWide << "," << i / kWide << ": " << std::hex << shown[i]
                          << ", expected " << expected[i];
    return count;
}

// A picture and depth that differ from pixel to pixel, so that any pixel taken from the wrong place shows.
void WritePatternRoom() {
    ScratchDirectory::Write("pic.bmp", Bmp24(kWide, kHigh, Fill<uint32_t>(kWide, kHigh, [](int x, int y) {
                                                 return static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8 |
                                                        static_cast<uint32_t>((x * 7 + y * 3) & 0xFF);
                                             })));
    ScratchDirectory::Write(
        "depth.bmp", Bmp8(kWide, kHigh, Fill<uint8_t>(kWide, kHigh, [](int x, int y) { return (x + 3 * y) & 0xFF; })));
    ScratchDirectory::Write("room.txt",
                            "bitmap pic.bmp\ngradient depth.bmp\nsx 320\nsy 240\ncamera\n pos 0 0 10\n"
                            " aim 0 0 0\n fov 60\n aspect 0.75\n p0 -1 -1 0\n p1 1 -1 0\n p2 -1 1 0\n"
                            " dist -8\nend\n");
}

// The frame gets exactly the pixels and depth values the copies through locked surfaces would give it,
// however the view shows and scales the picture.
TEST_F(BackgroundDraw, FramesHoldWhatTheCopiesIntoLockedSurfacesWouldHold) {
    WritePatternRoom();
    ASSERT_EQ(LoadFile(&background, "room.txt", renderDevice), "");
    ASSERT_TRUE(background.image);
    ASSERT_TRUE(background.depth);
    struct Case {
        int32_t originX, originY, viewLeft, viewTop, viewWidth, viewHeight, bottomMargin;
    };
    const Case cases[] = {
        {0, 0, 0, 0, kWide, kHigh, 0},     // at its size
        {10, 5, 0, 0, kWide, kHigh, 0},    // moved in
        {0, 0, 100, 30, kWide, kHigh, 0},  // shown from inside
        {-30, 0, 0, 0, kWide, kHigh, 0},   // starting left of the view
        {0, 0, 0, 0, 200, 150, 0},         // enlarged
        {0, 0, 7, 3, 401, 299, 0},         // reduced, by fractions
        {0, 0, 0, 0, kWide, kHigh, 40},    // squeezed above a bottom margin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.originX << " " << c.originY << " " << c.viewLeft << " " << c.viewTop
                                          << " " << c.viewWidth << "x" << c.viewHeight << " " << c.bottomMargin);
        backgroundBottomMargin = c.bottomMargin;
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
        DrawBackgroundFrame();
        background.originX = c.originX;
        background.originY = c.originY;
        background.cs.viewLeft = c.viewLeft;
        background.cs.viewTop = c.viewTop;
        background.cs.viewRight = c.viewLeft + c.viewWidth;
        background.cs.viewBottom = c.viewTop + c.viewHeight;
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
        DrawBackgroundFrame();
        EXPECT_EQ(Differences(LockedSurface(false), CopiedSurface(background, false), "colour"), 0);
        EXPECT_EQ(Differences(LockedSurface(true), CopiedSurface(background, true), "depth"), 0);
    }
    backgroundBottomMargin = 0;
}

// An animated background: a frame drawn into it shows, picture and depth, in the next frame; locks taken
// after the background read what it put there.
TEST_F(BackgroundDraw, AnimationFramesShowInTheNextFrameAndLocksReadTheBackground) {
    WritePatternRoom();
    ASSERT_EQ(LoadFile(&background, "room.txt", renderDevice), "");
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
    DrawBackgroundFrame();
    EXPECT_EQ(Differences(LockedSurface(false), CopiedSurface(background, false), "colour"), 0);
    EXPECT_EQ(Differences(LockedSurface(true), CopiedSurface(background, true), "depth"), 0);

    // Frames with their own layers (250 over the top half, 20 below), one partly off the picture's left edge.
    ScratchDirectory::Write(
        "frame.tga",
        Tga(40, 40, Fill<uint32_t>(40, 40, [](int, int y) { return (y < 20 ? 250u : 20u) << 24 | 0xFFFF00u; }), true));
    for (int x : {60, -15}) {
        Bitmap* frame = background.LoadAnimFrame("frame.tga", x, 100);
        ASSERT_NE(frame, nullptr);
        background.DrawAnimFrame(frame, x, 100);
        FreeMemory(frame);
    }
    DrawFrame();  // the wall at z = 3 lies between the two layers
    EXPECT_EQ(CountPixels(0xFFFF00, 60, 100, 100, 120), 40 * 20);
    EXPECT_EQ(CountPixels(0x00FF00, 60, 120, 100, 140), 40 * 20);
    EXPECT_EQ(CountPixels(0xFFFF00, 0, 100, 25, 120), 25 * 20);
    // Without the wall, the frame holds exactly the changed picture and depth.
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
    DrawBackgroundFrame();
    EXPECT_EQ(Differences(LockedSurface(false), CopiedSurface(background, false), "colour"), 0);
    EXPECT_EQ(Differences(LockedSurface(true), CopiedSurface(background, true), "depth"), 0);
    EXPECT_EQ(Pixel(61, 101), 0xFFFF00u);
    EXPECT_EQ(Depth(61, 101), background.depthTable[250]);
}

// The device keeps the pictures it can: a mode set or a new device makes them again, and a picture the
// device cannot keep goes through the locks.
TEST_F(BackgroundDraw, PicturesOutliveTheirDeviceAndThoseTheDeviceRefusesGoThroughTheLocks) {
    WritePatternRoom();
    ASSERT_EQ(LoadFile(&background, "room.txt", renderDevice), "");
    DrawBackgroundFrame();
    ShutdownRenderDevice();
    SetDisplayMode(WideWindow(), false);
    ASSERT_NE(renderDevice, nullptr);
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
    DrawBackgroundFrame();
    EXPECT_EQ(Differences(LockedSurface(false), CopiedSurface(background, false), "colour"), 0);
    EXPECT_EQ(Differences(LockedSurface(true), CopiedSurface(background, true), "depth"), 0);
    ASSERT_EQ(renderDevice->SetDisplayMode(WideWindow(), renderDevice->pAdapter, -1, kModeStencil), 0);
    ApplyDefaultRenderStates();
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
    DrawBackgroundFrame();
    EXPECT_EQ(Differences(LockedSurface(false), CopiedSurface(background, false), "colour"), 0);

    // Wider than any texture: the picture is copied through the locked back buffer, the depth still drawn.
    constexpr uint32_t kTooWide = 65536;
    background.image.reset(NewBitmap(renderDevice->backBufferFormat, kTooWide, 2));
    ASSERT_TRUE(background.image);
    FillBitmapRect(background.image.get(), kTooWide - kWide, 0, kWide, 2, 0xFF0000);
    background.cs.viewLeft = static_cast<int32_t>(kTooWide) - kWide;
    background.cs.viewRight = static_cast<int32_t>(kTooWide);
    background.originY = 0;
    background.cs.viewTop = 0;
    background.cs.viewBottom = 2;
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
    DrawBackgroundFrame();
    EXPECT_EQ(CountPixels(0xFF0000, 0, 0, kWide, kHigh), kWide * kHigh);
    EXPECT_EQ(Differences(LockedSurface(false), CopiedSurface(background, false), "colour"), 0);
}

TEST_F(BackgroundDraw, CalibrationNeedsARowOf256PixelsAndAHeight) {
    WriteRoom();
    Background b;
    backgroundBottomMargin = 0;
    b.bottomMargin = kHigh;  // nothing of the screen is left to measure in
    ASSERT_EQ(LoadFile(&b, "room.txt", renderDevice), "");
    EXPECT_FALSE(b.CalibrateDepth(renderDevice));
    EXPECT_FALSE(b.depth);  // the depth picture is dropped, the picture alone is copied
    EXPECT_TRUE(b.image);
    b.bottomMargin = 0;
    EXPECT_TRUE(b.CalibrateDepth(renderDevice));
}

using NarrowDevice = drawtest::DrawTest;

// 64 pixels leave no room for the 256 layers: the calibration fails, and a load drops the depth picture.
TEST_F(NarrowDevice, CalibrationFailsBelow256Pixels) {
    ScratchDirectory dir;
    ScratchDirectory::Write("pic.bmp", Bmp24(4, 4, std::vector<uint32_t>(16, 0xFF0000)));
    ScratchDirectory::Write("depth.bmp", Bmp8(4, 4, std::vector<uint8_t>(16, 100)));
    ScratchDirectory::Write("room.txt",
                            "bitmap pic.bmp\ngradient depth.bmp\ncamera\n pos 0 0 10\n aim 0 0 0\n"
                            " p0 -1 -1 0\n p1 1 -1 0\n p2 -1 1 0\n dist -8\nend\n");
    old2dMode = 0;
    Background b;
    ASSERT_EQ(LoadFile(&b, "room.txt", renderDevice), "");
    EXPECT_EQ(old2dMode, 1);
    EXPECT_FALSE(b.CalibrateDepth(renderDevice));
    EXPECT_EQ(b.depthTable[0], 0u);
    EXPECT_FALSE(b.depth);
    EXPECT_TRUE(b.image);
    old2dMode = 0;
}

TEST_F(BackgroundDraw, ClearingLeavesWhatTheBackgroundCovers) {
    static bool fullscreen = false;
    backgroundHooks.fullscreenBitmapShown = [] { return fullscreen; };
    struct Case {
        bool fullscreen, old2d, tiles, image, depth;
        uint32_t flags;
    };
    const Case cases[] = {
        {true, true, true, true, true, kClearZBuffer},
        {false, false, false, false, false, kClearTarget | kClearZBuffer | kClearStencil},
        {false, false, true, false, false, 0},
        {false, true, false, false, false, kClearTarget | kClearZBuffer | kClearStencil},
        {false, true, false, true, false, kClearZBuffer | kClearStencil},
        {false, true, false, false, true, kClearTarget | kClearStencil},
        {false, true, true, true, true, kClearStencil},
    };
    for (const Case& c : cases) {
        Background b;
        fullscreen = c.fullscreen;
        old2dMode = c.old2d ? 1 : 0;
        if (c.tiles) b.tileData.resize(1);
        if (c.image) b.image.reset(NewBitmap(kPixelFormatRgb32, 1, 1));
        if (c.depth) b.depth.reset(NewBitmap(kPixelFormatRgb32, 1, 1));
        EXPECT_EQ(b.FrameClearFlags(), c.flags) << c.fullscreen << c.old2d << c.tiles << c.image << c.depth;
    }
    backgroundHooks = BackgroundHooks{};
}

// ---- Margins and fade ---------------------------------------------------------------------------------

TEST_F(BackgroundDraw, MarginsShrinkTheViewAndWidenOrNarrowTheCamera) {
    Background& b = background;
    b.UpdateMarginCamera();  // no margins: 45 degrees per screen height
    EXPECT_FLOAT_EQ(b.cs.fov, 60);
    EXPECT_FLOAT_EQ(b.cs.aspect, 0.75f);

    b.SetMarginLeft(-5);
    EXPECT_EQ(b.MarginLeft(), 0);
    b.SetMarginLeft(64);
    b.SetMarginTop(40);
    EXPECT_EQ(b.MarginHorizontal(), 64);
    EXPECT_EQ(b.MarginVertical(), 40);
    EXPECT_EQ(renderDevice->viewport.x, 64u);
    EXPECT_EQ(renderDevice->viewport.width, 256u);
    EXPECT_EQ(renderDevice->viewport.height, 200u);
    EXPECT_FLOAT_EQ(renderDevice->screen.scaleX, kWide / 2.0f);  // the mapping stays on the full screen
    b.UpdateMarginCamera();
    EXPECT_FLOAT_EQ(b.cs.fov, 256 * 45.0f / kHigh);
    EXPECT_FLOAT_EQ(b.cs.aspect, 200.0f / 256);
    int32_t x = 0, y = 0;
    b.ScreenToImage(64 + 128, 40 + 100, &x, &y);
    EXPECT_EQ(x, kWide / 2);
    EXPECT_EQ(y, kHigh / 2);
    b.ImageToScreen(kWide / 2, kHigh / 2, &x, &y);
    EXPECT_EQ(x, 64 + 128);
    EXPECT_EQ(y, 40 + 100);
    int32_t rect[4], size[2];
    b.GetMargins(rect, size);
    EXPECT_EQ(rect[1], kHigh - 40);
    EXPECT_EQ(size[0], 256);

    // Clearing and drawing stay inside the inset view; the strips are black.
    renderDevice->Clear(kClearTarget, 0xFFFFFFFF, 1, 0);
    EXPECT_EQ(CountPixels(0xFFFFFF, 0, 0, kWide, kHigh), 256 * 200);
    b.ResetViewport();
    renderDevice->Clear(kClearTarget, 0xFFFFFFFF, 1, 0);
    DrawBackgroundOverlay();
    EXPECT_EQ(CountPixels(0xFFFFFF, 0, 0, kWide, kHigh), 256 * 200);
    EXPECT_EQ(CountPixels(0, 0, 0, 64, kHigh), 64 * kHigh);

    // Margins that leave no width, or less than none, switch the margins off; the view stays as it was.
    for (int right : {256, 300}) {
        b.SetMarginRight(right);
        EXPECT_FALSE(b.MarginsActive()) << right;
        EXPECT_EQ(b.innerWidthOn, 0) << right;
        EXPECT_EQ(renderDevice->viewport.width, 256u);
        b.UpdateMarginCamera();
        EXPECT_FLOAT_EQ(b.cs.fov, 256 * 45.0f / kHigh);
    }
    b.SetMarginRight(16);
    EXPECT_TRUE(b.MarginsActive());
    EXPECT_EQ(renderDevice->viewport.width, 240u);
    b.SetMarginBottom(kHigh);
    EXPECT_FALSE(b.MarginsActive());
}

TEST_F(BackgroundDraw, TheCursorFollowsHalfOfALeftOrRightMarginChangeInsideTheBand) {
    Background& b = background;
    struct Case {
        int mouseX, mouseY;
        bool right;
        int pixels;
        int expectedX;  // -1: the cursor stays
    };
    const Case cases[] = {
        {50, 100, false, 200, 150},
        {50, 10, false, 200, -1},    // in the top margin band
        {300, 100, true, 100, 250},  // the right margin pushes it left
        {310, 100, false, 300, -1},  // would land beyond the inner view
    };
    for (const Case& c : cases) {
        b = Background{};
        b.SetMarginTop(20);
        mouse = Mouse{};
        mouse.x = c.mouseX;
        mouse.y = c.mouseY;
        mouse.pendingX = -1;
        if (c.right)
            b.SetMarginRight(c.pixels);
        else
            b.SetMarginLeft(c.pixels);
        EXPECT_EQ(mouse.pendingX, c.expectedX) << c.mouseX << "," << c.mouseY;
    }
}

TEST_F(BackgroundDraw, TheFadeMovesEachChannelAndBlendsTheFrameTowardItsColour) {
    Background& b = background;
    b.SetFade(0xFF000000, 0);
    EXPECT_EQ(b.FadeColor(), 0xFF000000u);
    b.SetFade(0x00000000, 2);
    frameClock.actFrameTime = 1;
    b.UpdateFade();
    EXPECT_EQ(b.FadeColor(), 0x7F000000u);
    b.UpdateFade();
    EXPECT_EQ(b.FadeColor(), 0u);
    EXPECT_EQ(b.FadeSpeed(), 0);
    b.SetFade(0xFF204080, 0);
    b.SetFade(0x80A0C000, 4);
    frameClock.actFrameTime = 1;
    b.UpdateFade();  // a quarter: each channel truncated on its own
    EXPECT_EQ(b.FadeColor(), 0xDF406060u);

    // Half-transparent black over white gives grey; alpha 0 draws nothing.
    for (uint32_t fade : {0x80000000u, 0x00000000u}) {
        b.SetFade(fade, 0);
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFFFFFFFF, 1, 0);
        DrawBackgroundOverlay();
        EXPECT_TRUE(devtest::SameRgb(Pixel(100, 100), fade ? 0x7F7F7F : 0xFFFFFF)) << std::hex << fade;
    }
}

TEST_F(BackgroundDraw, GammaFadesReachTheDisplayRamp) {
    Background& b = background;
    void* pInterface = nullptr;
    ASSERT_TRUE(renderDevice->GetInterface(kInterfaceGammaControl, &pInterface));
    auto* pGamma = static_cast<GammaControl*>(pInterface);
    uint16_t ramp[768];
    b.SetGamma(0, 0.5f);
    b.UpdateGamma();
    EXPECT_EQ(b.gammaFader.dirty, 0);
    ASSERT_TRUE(pGamma->GetGammaRamp(ramp));
    EXPECT_EQ(ramp[0], 32767);
    b.SetGammaValue(kGammaBrightness, 0, 2);
    frameClock.actFrameTime = 1;
    b.UpdateGamma();
    ASSERT_TRUE(pGamma->GetGammaRamp(ramp));
    EXPECT_NEAR(ramp[0], 16383, 1);
    // A new surface gets the current ramp at once.
    uint16_t flat[768] = {};
    pGamma->SetGammaRamp(0, flat);
    b.ApplyGammaNow();
    ASSERT_TRUE(pGamma->GetGammaRamp(ramp));
    EXPECT_NEAR(ramp[0], 16383, 1);
    pGamma->Release();
}

}  // namespace
