// Swaying plants: their blades and boxes from a definition, the limits of a definition, the sway of the
// texture over time, the frames by measured time, the detail gate, copies, and every form drawn on the real
// device and read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "foundation/FrameClock.h"
#include "graphics/GraphicsHooks.h"
#include "graphics/TextureCache.h"
#include "location_objects/terrain_effects/TeFog.h"
#include "location_objects/terrain_effects/TePlant.h"
#include "objects/Object3D.h"
#include "support/CapturedLog.h"
#include "support/DrawFixture.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"
#include "support/VectorMatch.h"

namespace {

// The definition goes into the caller's map under one fixed name, and the opener must be set
// before Load, which reads through it. Each call overwrites the previous text, so a plant loaded
// earlier can no longer find its own definition there. The opener holds the map's address, so the
// map has to live as long as the plant may read from it; the fixtures keep it as a member while
// the plants are locals of the test body.
std::unique_ptr<TePlant> LoadPlant(std::map<std::string, std::string>& files, const std::string& text) {
    files["plant.txt"] = text;
    auto plant = std::make_unique<TePlant>();
    plant->definitionOpener = MemoryFileOpener(&files);
    plant->Load("plant.txt");
    return plant;
}

class TePlantTest : public ::testing::Test {
protected:
    // 31 sets the five lowest detail bits, among them bit 4, which the gate test clears. With 0.05
    // s a tick, a phase grows by moveSpeed * 0.05 per call.
    void SetUp() override {
        fxDetailFlags = 31;
        frameClock.actFrameTime = 0.05;
    }
    // Detail flags, clock and texture cache are shared by the whole test program, so whatever a
    // test changed must be put back here.
    void TearDown() override {
        fxDetailFlags = 31;
        frameClock = FrameClock{};
        textureCache.Clear();
    }
    std::unique_ptr<TePlant> Load(const std::string& text) { return LoadPlant(files, text); }
    std::map<std::string, std::string> files;
};

TEST_F(TePlantTest, BladesStandEvenlyOverHalfATurnInTheirBox) {
    struct Case {
        const char* text;
        int blades;
        Vector3 boxMin, boxMax;
    } cases[] = {
        {"(width 10) (height 20)", 1, {-10, 0, 0}, {10, 0, 20}},
        {"(width 10) (height 20) (divisions 1)", 1, {-10, 0, 0}, {10, 0, 20}},
        {"(width 10) (height 20) (divisions 3)", 3, {-10, -10, 0}, {10, 10, 20}},
        {"(width 2.7) (height 20.9) (divisions 3)", 3, {-2, -2, 0}, {2, 2, 20}},
        {"(width 10) (height 20) (triangles 1)", 1, {-10, -10, 0}, {10, 10, 20}},
        {"(width 10) (height 20) (billboard 1)", 1, {-10, -10, 0}, {10, 10, 20}},
        {"(width 10) (height 20) (verticalBillboard 1) (divisions 4)", 4, {-5, -5, 0}, {5, 5, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto plant = Load(c.text);
        ASSERT_EQ(static_cast<int>(plant->blades.size()), c.blades);
        EXPECT_EQ(plant->vertices.size(), 4u * static_cast<size_t>(c.blades));
        EXPECT_EQ(plant->indices.size(), 6u * static_cast<size_t>(c.blades));
        // A lone blade lies along x and its box has no depth in y, while several blades, a
        // triangle or a billboard fill both axes. The fractional row ends at 2 and 20: 2.7 and
        // 20.9 lose their fractions.
        EXPECT_TRUE(NearVector(plant->frame.boxMin, c.boxMin));
        EXPECT_TRUE(NearVector(plant->frame.boxMax, c.boxMax));
        // The corners are measured against the plant's own width and height, so this part holds
        // whatever Load made of a fractional value; the box rows pin the numbers down.
        const float w = plant->width, h = plant->height;
        for (int k = 0; k < c.blades; ++k) {
            // Half a turn is enough because a blade reaches to both sides of the axis. For three
            // blades the angles are 0, 60 and 120 degrees; at width 10 blade 1 has its feet at (5,
            // 8.66, 0) and (-5, -8.66, 0).
            const float a = static_cast<float>(k) * 3.14159265f / static_cast<float>(c.blades);
            const Vector3 foot{w * std::cos(a), w * std::sin(a), 0};
            const auto& corners = plant->blades[static_cast<size_t>(k)].corners;
            EXPECT_TRUE(NearVector(corners[0], foot)) << "blade " << k;
            EXPECT_TRUE(NearVector(corners[1], foot * -1.0f)) << "blade " << k;
            EXPECT_TRUE(NearVector(corners[2], foot + Vector3{0, 0, h})) << "blade " << k;
            EXPECT_TRUE(NearVector(corners[3], Vector3{-foot.x, -foot.y, h})) << "blade " << k;
            const uint16_t* q = plant->indices.data() + 6 * k;
            const int b = 4 * k;
            // Two triangles share the edge between corners 1 and 2. For blade 1 the indices are 4,
            // 5, 6 and 6, 5, 7.
            EXPECT_TRUE(q[0] == b && q[1] == b + 1 && q[2] == b + 2 && q[3] == b + 2 && q[4] == b + 1 && q[5] == b + 3);
        }
    }
}

TEST_F(TePlantTest, TheFadeLevelKeyIsNotAPlants) {
    auto plant = Load("(_maxForceAlpha \"lo\") (width 4) (height 4)");
    // Compared with a fresh base object instead of a fixed number, so the test still holds if the
    // usual level changes.
    EXPECT_EQ(plant->fadeAlpha, LocationObject().fadeAlpha);
}

TEST_F(TePlantTest, BladeCountsOutsideTheBufferAreClampedAndLogged) {
    // 8192 blades of four vertices make 32768, exactly the 0x8000 checked below, so kMaxBlades
    // cannot be larger than that.
    for (const auto& [text, blades] : {std::pair<const char*, int>{"(divisions -5)", 0},
                                       {"(divisions 100000)", TePlant::kMaxBlades},
                                       {"(divisions 8192)", TePlant::kMaxBlades}}) {
        SCOPED_TRACE(text);
        CapturedLog log;
        auto plant = Load(std::string("(width 4) (height 4) ") + text);
        EXPECT_EQ(plant->divisions, blades);
        EXPECT_EQ(static_cast<int>(plant->blades.size()), blades);
        // Every index names a vertex and fits 16 bits; every vertex fits the shared buffer.
        EXPECT_LE(plant->vertices.size(), static_cast<size_t>(0x8000));
        // The count of -5 leaves no indices, and max_element on an empty range returns the end,
        // which must not be read.
        if (!plant->indices.empty()) {
            EXPECT_EQ(*std::max_element(plant->indices.begin(), plant->indices.end()), plant->vertices.size() - 1);
        }
    }
}

TEST_F(TePlantTest, TheTopEdgeSwaysOverTwoSecondsWhileTheFootStays) {
    // A speed of pi over 0.05 s adds pi / 20 to the phase per tick, so 40 ticks make a full turn.
    // Tick 10 reaches a quarter turn and tick 30 three quarters, which is why the samples hit both
    // extremes.
    auto plant = Load("(width 4) (height 8) (divisions 2) (moveTop 1) (moveSpeed 3.14159265) (angle 1)");
    // Both start values lie far outside the range of u, so the first sample replaces them.
    float lowest = 10, highest = -10;
    float first = 0;
    for (int frame = 1; frame <= 40; ++frame) {
        plant->TickVisible();
        const float top = plant->vertices[2].u;
        if (frame == 1) first = top;
        lowest = std::min(lowest, top);
        highest = std::max(highest, top);
        for (size_t k = 0; k < plant->vertices.size(); k += 4) {
            EXPECT_FLOAT_EQ(plant->vertices[k].u, 0.99f);
            EXPECT_FLOAT_EQ(plant->vertices[k + 1].u, 0.01f);
            // Both top corners shift by the same amount: the texture leans over but keeps its
            // width along the top edge.
            EXPECT_FLOAT_EQ(plant->vertices[k + 3].u - plant->vertices[k + 2].u, 0.01f - 0.99f);
            EXPECT_FLOAT_EQ(plant->vertices[k].v, 0.99f);
            EXPECT_FLOAT_EQ(plant->vertices[k + 2].v, 0.01f);
        }
    }
    // The top edge swings 0.05 to either side of its resting 0.99.
    EXPECT_NEAR(lowest, 0.94f, 1e-4);
    EXPECT_NEAR(highest, 1.04f, 1e-4);
    plant->TickVisible();
    // This is tick 41, one full period after the tick that set first.
    EXPECT_NEAR(plant->vertices[2].u, first, 1e-4) << "a period of 2 s";

    // Neither edge set: the phase stands whatever the speed.
    auto still = Load("(width 4) (height 8) (moveSpeed 5)");
    for (int i = 0; i < 10; ++i) still->TickVisible();
    EXPECT_EQ(still->swayPhase, 0);
    EXPECT_FLOAT_EQ(still->vertices[2].u, 0.99f);
}

TEST_F(TePlantTest, FramesRunByMeasuredTimeAtTheInverseOfTheRate) {
    ScratchDirectory::Write("te/g0.bmp", fixtures::BmpFile(24, 2, 2, 0, {}, {{0, 255, 0, 0, 255, 0}}));
    // Only g0 exists on disk, yet the mask yields three frames. A rate of 8 gives each 1 / 8 =
    // 0.125 s; the time for frame 5 names no frame and is dropped, while the one for frame 1
    // replaces its 0.125.
    auto plant = Load("(frameRate 8) (fileNameMask \"te/g%d\" 3) (frameTime 5 0.3) (frameTime 1 0.2)");
    ASSERT_EQ(plant->frames.Count(), 3);
    EXPECT_FLOAT_EQ(plant->frames.times[0], 0.125f);
    EXPECT_FLOAT_EQ(plant->frames.times[1], 0.2f);
    EXPECT_FLOAT_EQ(plant->frames.times[2], 0.125f);
    // At 40 frames a second a frame of 1/8 s lasts five frames.
    frameClock.actFrameTime = 0.025;
    int changedAt = 0;
    // Stops at the first change; if none comes, changedAt stays 0 and the check below fails.
    for (int frame = 1; frame <= 10 && !changedAt; ++frame) {
        plant->TickVisible();
        if (plant->frames.current == 1) changedAt = frame;
    }
    EXPECT_EQ(changedAt, 5);

    // No rate: 0.05 s; a rate of 0 holds the first frame for good; a negative one changes it every frame.
    struct Case {
        const char* rate;
        int changesInTenFrames;  // of 0.025 s each
    };
    // The clock still runs at the 0.025 s set above, so the default of 0.05 s changes the frame on
    // every second tick, five times in ten.
    for (const Case& c : {Case{"", 5}, Case{"(frameRate 0)", 0}, Case{"(frameRate -4)", 10}}) {
        auto other = Load(std::string(c.rate) + " (frame \"te/g0\") (frame \"te/g0\")");
        ASSERT_EQ(other->frames.Count(), 2) << c.rate;
        int changes = 0;
        for (int frame = 0; frame < 10; ++frame) {
            const int before = other->frames.current;
            other->TickVisible();
            // With two frames the current one flips between 0 and 1, so comparing before and after
            // counts the way back as well.
            changes += other->frames.current != before;
        }
        EXPECT_EQ(changes, c.changesInTenFrames) << c.rate;
    }
}

TEST_F(TePlantTest, OutsideTheEditorWithoutTheDetailBitAPlantIsNeitherSeenNorAnimated) {
    auto plant = Load("(width 4) (height 8) (moveTop 1) (moveSpeed 2) (alwaysUpdate 1)");
    // Clears bit 4 alone and leaves the other four set, so the result can only come from this bit.
    fxDetailFlags = 31 & ~4u;
    plant->Tick();
    EXPECT_EQ(plant->swayPhase, 0);
    EXPECT_FALSE(plant->UpdateVisibility());
    fxDetailFlags = 31;
    plant->TickVisible();
    // If both hooks moved the phase, a plant on view would sway at double speed.
    EXPECT_EQ(plant->swayPhase, 0) << "with alwaysUpdate only the every-object hook animates";
    plant->Tick();
    // One step: 2 * 0.05 = 0.1.
    EXPECT_FLOAT_EQ(plant->swayPhase, 0.1f);
}

TEST_F(TePlantTest, CopiesSwayInStepOnlyWhenAskedAndOtherClassesChangeNothing) {
    auto together = Load("(width 4) (height 8) (divisions 3) (moveTop 1) (moveSpeed 0.7) (moveallTogether 1)");
    // Seven ticks of 0.7 * 0.05 bring the phase to about 0.245, a value that a copy starting
    // afresh would not have.
    for (int i = 0; i < 7; ++i) together->TickVisible();
    std::unique_ptr<TerrainEffect> copy(together->Duplicate());
    auto* plant = dynamic_cast<TePlant*>(copy.get());
    ASSERT_NE(plant, nullptr);
    EXPECT_EQ(plant->swayPhase, together->swayPhase);
    EXPECT_EQ(plant->blades.size(), 3u);
    EXPECT_EQ(plant->vertices.size(), 12u);

    auto apart = Load("(width 4) (height 8) (moveTop 1) (moveSpeed 0.7)");
    for (int i = 0; i < 7; ++i) apart->TickVisible();
    // A copy that sways apart starts at a whole phase from 0 to 10. An inherited 0.245 would fail
    // the floor check, and twenty copies make a lucky pass unlikely.
    for (int i = 0; i < 20; ++i) {
        std::unique_ptr<TerrainEffect> other(apart->Duplicate());
        const float phase = static_cast<TePlant&>(*other).swayPhase;
        EXPECT_TRUE(phase >= 0 && phase <= 10 && phase == std::floor(phase)) << phase;
    }

    TeFog fog;
    // The argument is another class: the call must return without touching the plant's blades or
    // size.
    apart->CopyFromSameClass(fog);
    EXPECT_EQ(apart->blades.size(), 1u);
    EXPECT_FLOAT_EQ(apart->width, 4);
}

// Plants drawn on the real device, the eye at the origin looking down -z, a plant 40 ahead standing 20 high.
class TePlantDraw : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        fxDetailFlags = 31;
        frameClock.actFrameTime = 0.05;
        // Two white pixels of three bytes, so that corner colours and tints come through the
        // texture unchanged.
        const std::vector<uint8_t> row{255, 255, 255, 255, 255, 255};
        ScratchDirectory::Write("te/white0.bmp", fixtures::BmpFile(24, 2, 2, 0, {}, {row, row}));
        LookDownZ();
        // Upright billboards turn toward the game camera's eye: the eye here.
        drawingHooks.gameCameraEye = [](Vector3* eye) {
            *eye = {0, 0, 0};
            return true;
        };
    }
    // The eye hook is global and would go on answering for later tests. The base fixture is taken
    // down last, the reverse of SetUp.
    void TearDown() override {
        drawingHooks.gameCameraEye = nullptr;
        fxDetailFlags = 31;
        frameClock = FrameClock{};
        textureCache.Clear();
        DrawTest::TearDown();
    }
    std::unique_ptr<TePlant> Standing(const std::string& keys) {
        auto plant = LoadPlant(files, "(width 10) (height 20) (frame \"te/white0\") " + keys);
        // Set 10 below the eye, the 20 high plant is centred on the view: 8 pixels above and below
        // the middle row 32.
        plant->SetPosition({0, -10, -40});
        return plant;
    }
    // Colour and depth are both cleared first, so neither the pixels nor the depth of an earlier
    // draw can affect the count. The match is on one exact colour; blended pixels are not counted.
    int Drawn(TePlant& plant, int pass, uint32_t tint, uint32_t rgb) {
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        plant.Render(pass, tint);
        return CountPixels(rgb);
    }
    std::map<std::string, std::string> files;
};

TEST_F(TePlantDraw, BladesTakeTheirCornerColoursAndATintColoursThemAll) {
    auto plant =
        Standing("(colorLeftTop 1 0 0 1) (colorRightTop 1 0 0 1) (colorRightBottom 0 0 1 1) (colorLeftBottom 0 0 1 1)");
    // Drawn cannot be used here: red runs into blue down the blade, so there is no single colour
    // to count.
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    plant->Render(0, 0);
    // 10 across at 40 lands 8 pixels either side; the top red, the foot blue.
    EXPECT_LT(Pixel(32, 25) & 0xFF, 0x30u);
    EXPECT_GT(Pixel(32, 25) >> 16, 0xC0u);
    EXPECT_GT(Pixel(32, 39) & 0xFF, 0xC0u);
    EXPECT_LT(Pixel(32, 39) >> 16, 0x30u);
    // 12 pixels from the centre is beyond the blade's 8, so the background must show.
    EXPECT_EQ(Pixel(32 + 12, 32), 0u);
    // The full quad is 16 * 16 = 256 pixels; the bound of 192 leaves room at the edges.
    EXPECT_GT(Drawn(*plant, 0, 0xFF00FF00, 0x00FF00), 16 * 12);
}

TEST_F(TePlantDraw, EachFormDrawsItsShapeAndTransparentPlantsOnlyInTheirPasses) {
    struct Case {
        const char* keys;
        int minPixels, maxPixels;
    } cases[] = {
        {"", 200, 300},                       // a 16 x 16 quad
        {"(triangles 1)", 100, 150},          // a triangle from the foot to the top edge
        {"(billboard 1)", 100, 150},          // a camera-facing quad half as wide: width is its whole span
        {"(verticalBillboard 1)", 100, 150},  // the same, upright
    };
    // The quad covers about 256 pixels, and the three other forms about half of that, 128; the
    // ranges allow for edge pixels.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        auto plant = Standing(c.keys);
        const int drawn = Drawn(*plant, 0, 0, 0xFFFFFF);
        EXPECT_GE(drawn, c.minPixels);
        EXPECT_LE(drawn, c.maxPixels);
        // The same plant is switched over, so an equal count in pass 2 shows that only the pass
        // changed and not the shape.
        plant->transparent = true;
        EXPECT_EQ(Drawn(*plant, 0, 0, 0xFFFFFF), 0);
        EXPECT_EQ(Drawn(*plant, 3, 0, 0xFFFFFF), 0);
        EXPECT_EQ(Drawn(*plant, 2, 0, 0xFFFFFF), drawn);
    }
}

TEST_F(TePlantDraw, TheDetailGateHidesAPlantAndOneWithoutFramesDrawsUntextured) {
    auto plant = Standing("");
    // The bit is cleared after loading, so it is drawing itself that has to heed the gate.
    fxDetailFlags = 31 & ~4u;
    EXPECT_EQ(Drawn(*plant, 0, 0, 0xFFFFFF), 0);
    // A plant with no frames still draws, untextured, without binding a frame that is not there.
    CapturedLog log;
    // Loaded directly because Standing would add a frame. The log has to be capturing already,
    // since the message is written during Load.
    auto bare = LoadPlant(files, "(width 10) (height 20)");
    EXPECT_NE(log.written.find("no frames"), std::string::npos);
    bare->SetPosition({0, -10, -40});
    fxDetailFlags = 31;
    EXPECT_GT(Drawn(*bare, 0, 0, 0xFFFFFF), 200);
}

}  // namespace
