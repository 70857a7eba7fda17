#include "graphics/GraphicsHooks.h"
#include "graphics/ScreenTiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "graphics/DrawHelpers.h"
#include "graphics/TextureSet.h"
#include "support/DrawFixture.h"

namespace {

class ScreenTilesTest : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        screen.Free();
        old2dMode = 0;
        uploads.clear();
        particleFills = 0;
        // Layer k lies at depth 1 - k / 256: 0 farthest.
        for (int k = 0; k < 256; ++k) background.refDepth[k] = 1.0f - static_cast<float>(k) / 256;
    }
    void TearDown() override {
        screen.Free();
        backgroundPassHooks = BackgroundPassHooks{};
        background.tileData.clear();
        old2dMode = 0;
        DrawTest::TearDown();
    }

    // A 16 x 16 tile texture: green, alpha 10 in the left half and 20 in the right half.
    static uint32_t TileTexture() {
        std::vector<uint32_t> pixels(16 * 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) pixels[y * 16 + x] = (x < 8 ? 10u : 20u) << 24 | 0x00FF00;
        return MakeTexture(pixels, 16, 16);
    }

    // The cells tile creation would make: one texture each, layers 10 and 20.
    static void MakeCells() {
        screen.tiles.resize(static_cast<size_t>(screen.cols) * screen.rows);
        for (ScreenTile& cell : screen.tiles) {
            cell.texture = TileTexture();
            cell.minLayer = 10;
            cell.maxLayer = 20;
            cell.layerMask[0] = 1u << 10 | 1u << 20;
        }
    }

    static float DepthAt(int x, int y) { return static_cast<float>(Depth(x, y) / 4294967296.0); }
    static void RecordUpload(ScreenTile*, int column, int row) { uploads.emplace_back(column, row); }

    static inline std::vector<std::pair<int, int>> uploads;
    static inline int particleFills = 0;
};

TEST_F(ScreenTilesTest, TheGridFollowsTheScreenAndTheViewport) {
    EXPECT_FALSE(screen.Init(0, 16));
    ASSERT_TRUE(screen.Init(16, 16));
    // Twice the screen plus two cells each way.
    EXPECT_EQ(screen.width, kSize);
    EXPECT_EQ(screen.cols, 10);
    EXPECT_EQ(screen.rows, 10);
    EXPECT_EQ(screen.endCol, 10);
    backgroundBottomMargin = 16;
    screen.Resize();
    EXPECT_EQ(screen.height, 48);
    EXPECT_EQ(screen.rows, 8);

    ASSERT_TRUE(screen.Init(64, 64));
    struct Case {
        int x0, y0, x1, y1;
        int firstCol, firstRow, endCol, endRow;
        float scaleX, scaleY;
    };
    const Case cases[] = {
        {0, 0, 64, 48, 0, 0, 1, 1, 1, 1},        {-1, 0, 63, 48, -1, 0, 1, 1, 1, 1},
        {-64, -1, 0, 47, -2, -1, 0, 1, 1, 1},    {100, 200, 228, 296, 1, 3, 4, 5, 0.5f, 0.5f},
        {-130, 0, -2, 24, -3, 0, 0, 1, 0.5f, 2},
    };
    for (const Case& c : cases) {
        screen.SetViewport(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(screen.firstCol, c.firstCol) << c.x0;
        EXPECT_EQ(screen.firstRow, c.firstRow) << c.x0;
        EXPECT_EQ(screen.endCol, c.endCol) << c.x0;
        EXPECT_EQ(screen.endRow, c.endRow) << c.x0;
        EXPECT_FLOAT_EQ(screen.scaleX, c.scaleX) << c.x0;
        EXPECT_FLOAT_EQ(screen.scaleY, c.scaleY) << c.x0;  // the height less the margin
    }
    screen.SetViewport(5, 5, 5, 5);  // empty: nothing changes
    EXPECT_FLOAT_EQ(screen.scaleX, 0.5f);
}

TEST_F(ScreenTilesTest, WithoutCellsNothingIsTouched) {
    ASSERT_TRUE(screen.Init(16, 16));
    background.tileData = {0};  // tiles to show
    backgroundPassHooks.fillParticleBuffers = [] { ++particleFills; };
    screen.Invalidate();
    screen.DrawRect(0, 0, 64, 64);
    DrawBackgroundPass1(RecordUpload);
    DrawBackgroundPass2();
    EXPECT_TRUE(uploads.empty());
    EXPECT_EQ(particleFills, 1);  // the particles are filled whatever the background does
    EXPECT_EQ(screen.Cell(0, 0), nullptr);
    EXPECT_EQ(CountPixels(0), kSize * kSize);
}

TEST_F(ScreenTilesTest, CellsAreARingOverTheBackgroundTiles) {
    ASSERT_TRUE(screen.Init(16, 16));
    MakeCells();
    EXPECT_EQ(screen.Cell(3, 2), screen.Cell(3 + screen.cols, 2 - screen.rows));
    EXPECT_EQ(screen.Cell(-1, -1), &screen.tiles.back());
    screen.Cell(1, 1)->shownCol = 1;
    screen.Invalidate();
    EXPECT_EQ(screen.Cell(1, 1)->shownCol, ScreenTile::kNothingShown);
}

TEST_F(ScreenTilesTest, TwoPassesLayTheTilesAndRedrawTheNearerLayersOfCoveredCells) {
    background.cs.viewLeft = 16;  // the view starts one tile in
    background.cs.viewRight = 80;
    background.cs.viewBottom = 64;
    ASSERT_TRUE(screen.Init(16, 16));
    MakeCells();
    screen.SetViewport(16, 0, 80, 64);
    background.tileData = {0};  // tiles to show
    auto upload = [](ScreenTile* cell, int c, int r) {
        RecordUpload(cell, c, r);
        cell->shownCol = c;
        cell->shownRow = r;
    };
    renderDevice->SetRenderState(kRsZEnable, 1);

    DrawBackgroundPass1(upload);
    // Every tile in view, in background coordinates, row by row.
    ASSERT_EQ(uploads.size(), 16u);
    EXPECT_EQ(uploads.front(), std::make_pair(1, 0));
    EXPECT_EQ(uploads.back(), std::make_pair(4, 3));
    EXPECT_EQ(screen.offsetX, -16);
    // The picture everywhere, at the farthest layer's depth.
    EXPECT_EQ(CountPixels(0x00FF00), kSize * kSize);
    EXPECT_NEAR(DepthAt(3, 3), background.refDepth[10], 1e-4f);
    EXPECT_NEAR(DepthAt(60, 60), background.refDepth[10], 1e-4f);

    // 3D content over the screen tile at (16..31, 16..31) covers one cell; only its nearer layer (the right
    // half, alpha 20) gets that layer's depth.
    screen.DrawRect(16, 16, 32, 32);
    int covered = 0;
    for (const ScreenTile& cell : screen.tiles) covered += cell.covered;
    EXPECT_EQ(covered, 1);
    DrawBackgroundPass2();
    EXPECT_NEAR(DepthAt(28, 20), background.refDepth[20], 1e-4f);
    EXPECT_NEAR(DepthAt(20, 20), background.refDepth[10], 1e-4f);
    EXPECT_NEAR(DepthAt(44, 20), background.refDepth[10], 1e-4f);

    // Once backgrounds are drawn by copying, the passes stay off.
    old2dMode = 1;
    uploads.clear();
    DrawBackgroundPass1(upload);
    EXPECT_TRUE(uploads.empty());
}

TEST_F(ScreenTilesTest, BothPassesCoverTheBottomMarginStrip) {
    backgroundBottomMargin = 16;
    ASSERT_TRUE(screen.Init(16, 16));
    MakeCells();
    screen.SetViewport(0, 0, 64, 48);
    renderDevice->SetRenderState(kRsZEnable, 1);
    screen.ForEachVisible(nullptr, 0, 0);
    EXPECT_NEAR(DepthAt(10, 40), background.refDepth[10], 1e-4f);
    EXPECT_NEAR(DepthAt(10, 50), 0, 1e-4f);
    EXPECT_EQ(Pixel(10, 50), 0xFFFFFFu);  // untextured
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    screen.DrawVisible();  // nothing covered: only the strip
    EXPECT_EQ(CountPixels(0xFFFFFF), kSize * 16);
}

// ---- The other helpers scripts use --------------------------------------------------------------------

TEST(PackColor, ChannelsAreTruncatedAndLimited) {
    struct Case {
        float r, g, b, a;
        uint32_t packed;
    };
    const Case cases[] = {
        {1, 0.5f, 0, 1, 0xFFFF7F00}, {2, -1, 0.999f, 0.5f, 0x7FFF00FE},         {0, 0, 0, 0, 0},
        {1, 1, 1, 1, 0xFFFFFFFF},    {NAN, INFINITY, -INFINITY, 1, 0xFF00FF00},
    };
    for (const Case& c : cases) EXPECT_EQ(PackColor(c.r, c.g, c.b, c.a), c.packed) << c.r << " " << c.g;
}

class DrawHelpersTest : public drawtest::DrawTest {};

TEST_F(DrawHelpersTest, BackgroundWorldAndScreenCoordinates) {
    EXPECT_EQ(GetScreenWidth(), static_cast<unsigned>(kSize));
    EXPECT_EQ(GetScreenHeight(), static_cast<unsigned>(kSize));
    Camera& cs = background.cs;
    cs.viewRight = cs.viewBottom = kSize;
    Vector3 out;
    EXPECT_FLOAT_EQ(ScreenToBkg(&out, 10, 30)->x, 10);
    EXPECT_FLOAT_EQ(out.y, 30);
    EXPECT_FLOAT_EQ(BkgToScreen(&out, 10, 30)->y, 30);

    // A view of (32, 16)..(96, 48) over a screen less a 16-pixel margin: 1 across, 1.5 down.
    backgroundBottomMargin = 16;
    cs.viewLeft = 32;
    cs.viewTop = 16;
    cs.viewRight = 96;
    cs.viewBottom = 48;
    ScreenToBkg(&out, 10, 30);
    EXPECT_FLOAT_EQ(out.x, 42);
    EXPECT_FLOAT_EQ(out.y, 36);
    EXPECT_EQ(out.z, 0);
    BkgToScreen(&out, 42, 36);
    EXPECT_FLOAT_EQ(out.x, 10);
    EXPECT_FLOAT_EQ(out.y, 30);

    // A view as wide as the int range (a script's infinite edges): its middle is the screen's middle.
    backgroundBottomMargin = 0;
    cs.viewLeft = cs.viewTop = INT32_MIN;
    cs.viewRight = cs.viewBottom = INT32_MAX;
    BkgToScreen(&out, 0, 0);
    EXPECT_NEAR(out.x, kSize / 2, 1);
    EXPECT_NEAR(out.y, kSize / 2, 1);
    ScreenToBkg(&out, kSize / 2, kSize / 2);
    EXPECT_NEAR(out.x, 0, 1024) << "within a float's step of the middle";
    EXPECT_NEAR(out.y, 0, 1024);
    cs.viewLeft = cs.viewTop = 32;
    cs.viewRight = 96;
    cs.viewBottom = 48;
    backgroundBottomMargin = 16;

    // Into the world and back: the depth given is the screen depth, and the background has none.
    Camera view;
    view.pos = {1, 2, 3};
    view.dir = {0, -1, -1};
    view.zFar = 1000;
    view.sx = view.sy = kSize;
    ASSERT_TRUE(view.Apply(renderDevice));
    Vector3 bkg{50, 30, 0.25f}, world, screenPoint, back;
    BkgToWorld(&world, &bkg);
    ProjectWorldToScreen(&screenPoint, &world);
    EXPECT_NEAR(screenPoint.z, 0.25f, 1e-4f);
    WorldToBkg(&back, &world);
    EXPECT_NEAR(back.x, 50, 1e-3f);
    EXPECT_NEAR(back.y, 30, 1e-3f);
    EXPECT_EQ(back.z, 0);
    Vector3 eye;
    GetCameraWorldPos(&eye);
    EXPECT_NEAR(eye.x, 1, 1e-3f);
    EXPECT_NEAR(eye.y, 2, 1e-3f);
    EXPECT_NEAR(eye.z, 3, 1e-3f);
}

TEST_F(DrawHelpersTest, SpritesComeFromNameLists) {
    TextureSet* empty = NewSprite(nullptr);
    EXPECT_EQ(empty->Count(), 0);
    empty->Release();
    TextureSet* frames = NewSprite("fx\\a,fx\\b;fx\\c");
    EXPECT_EQ(frames->Count(), 3);
    frames->Release();
}

}  // namespace
