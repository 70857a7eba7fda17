// The trails, beams and tubes that follow a moving owner, and the effects made of others, on the real
// device: crossed sprite trails, ribbons, shafts of camera-facing sprites, jittering beams, tubes of rings,
// groups and orbits; their spacing, frames, lives, moves and drawing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/FxCross.h"
#include "effects/FxCrossEx.h"
#include "effects/FxGroup.h"
#include "effects/FxList.h"
#include "effects/FxTube.h"
#include "effects/FxWShaft.h"
#include "effects/FxWelder.h"
#include "foundation/FrameClock.h"
#include "foundation/Random.h"
#include "graphics/DisplayMode.h"
#include "graphics/GraphicsHooks.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "support/CapturedLog.h"
#include "support/DrawFixture.h"
#include "support/ImageFixtures.h"
#include "support/RecordingDevice.h"
#include "support/ScratchDirectory.h"

namespace {

// A 2 x 2 picture of one colour.
std::string Frame(uint8_t r, uint8_t g, uint8_t b) {
    const std::vector<uint8_t> row{b, g, r, b, g, r};
    return fixtures::BmpFile(24, 2, 2, 0, {}, {row, row});
}

class FxTrailTest : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        frameClock.actFrameTime = 0.05;
        drawingHooks.gameCameraEye = [](Vector3* eye) {
            *eye = {0, 0, 0};
            return true;
        };
        LookDownZ();
        for (int i = 0; i < 6; ++i) ScratchDirectory::Write("f/t" + std::to_string(i) + ".bmp", Frame(0, 0, 255));
    }
    void TearDown() override {
        randomTable.Free();
        effects.clear();
        drawingHooks = DrawingHooks{};
        textureCache.Clear();
        DrawTest::TearDown();
    }
    template <class Kind>
    Kind& Make(const std::string& file, const std::string& text, Vector3 at = {0, 0, -10}, Vector3 d = {0, 0, 1}) {
        ScratchDirectory::Write(file, text);
        Fx* made = maker.CreateFx(file.c_str(), false);
        effects.emplace_back(made);
        auto* fx = dynamic_cast<Kind*>(made);
        EXPECT_NE(fx, nullptr);
        fx->Start(at, d, nullptr);
        return *fx;
    }
    int Drawn(Fx& fx, uint32_t rgb) {
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        fx.Render(1, 0);
        return CountPixels(rgb);
    }
    // The vertex and index counts of the indexed draws of one drawing.
    static std::vector<std::pair<uint32_t, uint32_t>> IndexedDraws(Fx& fx, int pass = 2) {
        RenderDevice* real = renderDevice;
        auto* recorder = new devtest::RecordingDevice(real);
        renderDevice = recorder;
        fx.Render(pass, 0);
        auto draws = recorder->indexedDraws;
        renderDevice = real;
        delete recorder;
        return draws;
    }

    ScratchDirectory scratch;
    FxList maker;
    std::vector<std::unique_ptr<Fx>> effects;
};

TEST_F(FxTrailTest, SpritesAreLaidAtWholeSpacingsStrictlyBelowTheWay) {
    struct Move {
        float to;
        std::vector<float> laid;  // x of every sprite so far
        float head;
    };
    const struct Case {
        const char* name;
        std::vector<Move> moves;
    } cases[] = {
        {"3.5 then 4.1", {{3.5f, {1, 2, 3}, 3}, {4.1f, {1, 2, 3, 4}, 4}}},
        {"exactly 3", {{3, {1, 2}, 2}}},
        {"shorter than one", {{0.5f, {}, 0}, {1.5f, {1}, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FxCross& cross = Make<FxCross>("a.fxcross", "(distance 1)(lifeTime 5)(size 1)\n", {0, 0, 0});
        FxWShaft& shaft = Make<FxWShaft>("a.fxwshaft", "(distance 1)(lifeTime 5)(sourceSize 1)\n", {0, 0, 0});
        for (const Move& m : c.moves) {
            cross.SetPosition({m.to, 0, 0});
            shaft.SetPosition({m.to, 0, 0});
            ASSERT_EQ(cross.SpriteCount(), static_cast<int>(m.laid.size()));
            ASSERT_EQ(shaft.SpriteCount(), static_cast<int>(m.laid.size()));
            for (size_t i = 0; i < m.laid.size(); ++i) {
                EXPECT_FLOAT_EQ(cross.SpriteAt(static_cast<int>(i)).position.x, m.laid[i]);
                EXPECT_FLOAT_EQ(shaft.SpriteAt(static_cast<int>(i)).position.x, m.laid[i]);
            }
            EXPECT_FLOAT_EQ(cross.GetPosition().x, m.head);
            EXPECT_FLOAT_EQ(shaft.trailHead.x, m.head);
            EXPECT_FLOAT_EQ(shaft.GetPosition().x, m.to);
        }
    }
}

TEST_F(FxTrailTest, ANonPositiveDistanceLaysNothingAndSaysSoOnce) {
    for (const char* text : {"(lifeTime 1)\n", "(distance 0)(lifeTime 1)\n", "(distance -2)(lifeTime 1)\n"}) {
        SCOPED_TRACE(text);
        CapturedLog log;
        FxCross& cross = Make<FxCross>("z.fxcross", text);
        FxWShaft& shaft = Make<FxWShaft>("z.fxwshaft", text);
        cross.SetPosition({100, 0, -10});
        shaft.SetPosition({100, 0, -10});
        EXPECT_EQ(cross.SpriteCount(), 0);
        EXPECT_EQ(shaft.SpriteCount(), 0);
        EXPECT_NE(log.written.find("z.fxcross"), std::string::npos);
        EXPECT_NE(log.written.find("z.fxwshaft"), std::string::npos);
        EXPECT_EQ(std::count(log.written.begin(), log.written.end(), '\n'), 2);
    }
}

TEST_F(FxTrailTest, AWayTooLongForTheBufferKeepsItsNewestSprites) {
    FxCross& cross = Make<FxCross>("a.fxcross", "(distance 0.001)(lifeTime 5)(size 1)\n", {0, 0, 0});
    cross.SetPosition({1e6f, 0, 0});
    ASSERT_EQ(cross.SpriteCount(), 4096);
    EXPECT_NEAR(cross.SpriteAt(4095).position.x, 1e6f, 1);
    cross.SetPosition({1e18f, 0, 0});  // more steps than a double counts one by one
    ASSERT_EQ(cross.SpriteCount(), 4096);
    EXPECT_NEAR(cross.SpriteAt(4095).position.x, 1e18f, 1e12f);
    EXPECT_GT(cross.SpriteAt(0).position.x, 1e17f);
    cross.SetPosition({1e30f, 0, 0});  // a way whose length is no float: nothing
    EXPECT_LT(cross.SpriteAt(4095).position.x, 1e19f);
}

TEST_F(FxTrailTest, ACrossTrailDrawsALinkPerSpritePairInTheNewerEndsLook) {
    FxCross& cross = Make<FxCross>("a.fxcross", "(distance 4)(lifeTime 5)(size 2)(color 1 0 0 1)\n", {-9, 0, -10});
    EXPECT_EQ(IndexedDraws(cross).size(), 0u);
    cross.SetPosition({-4, 0, -10});  // one sprite: nothing to link
    EXPECT_EQ(IndexedDraws(cross).size(), 0u);
    cross.SetPosition({9, 0, -10});  // links along x, where the reference axis would leave no side
    ASSERT_EQ(cross.SpriteCount(), 4);
    const auto draws = IndexedDraws(cross);
    EXPECT_EQ(draws, (std::vector<std::pair<uint32_t, uint32_t>>(3, {8, 12})));
    // From x -5 to 7 at depth 10, 2 either side of the axis: pixels 16 to 54 across, 26 to 38 down.
    EXPECT_GT(Drawn(cross, 0xFF0000), 200);
    EXPECT_EQ(Pixel(36, 32), 0xFF0000u);
    EXPECT_EQ(Pixel(36, 20), 0u);
    EXPECT_EQ(Pixel(8, 32), 0u);
    // Without a colour the crosses are transparent black; opaque blending shows black on white.
    FxCross& plain = Make<FxCross>("b.fxcross", "(distance 4)(lifeTime 5)(size 2)\n", {-9, 0, -10});
    plain.SetPosition({9, 0, -10});
    EXPECT_EQ(plain.SpriteAt(3).color, 0u);
}

TEST_F(FxTrailTest, CrossSpritesTakeFramesInTurnAgeAndEndTheTrail) {
    FxCross& seq =
        Make<FxCross>("s.fxcross", "(distance 1)(lifeTime 1)(sequencedAnim 1)(fileNameMask \"f/t%d\" 4)\n", {0, 0, 0});
    seq.SetPosition({5.5f, 0, 0});
    ASSERT_EQ(seq.SpriteCount(), 5);
    const int expected[] = {1, 2, 3, 0, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(seq.SpriteAt(i).frameIndex, expected[i]);
    for (int i = 0; i < 10; ++i) seq.Advance();  // sequenced frames never step
    EXPECT_EQ(seq.SpriteAt(0).frameIndex, 1);

    FxCross& brief = Make<FxCross>("l.fxcross", "(distance 1)(lifeTime 0)\n", {0, 0, 0});
    brief.SetPosition({2.5f, 0, 0});
    EXPECT_EQ(brief.SpriteCount(), 2);
    EXPECT_FALSE(brief.Advance());
    EXPECT_EQ(brief.SpriteCount(), 0);
    EXPECT_FALSE(brief.IsRunning());

    FxCross& unmoved = Make<FxCross>("l.fxcross", "(distance 1)(lifeTime 0)\n");
    EXPECT_TRUE(unmoved.IsRunning());
    EXPECT_FALSE(unmoved.Advance());
    EXPECT_FALSE(unmoved.IsRunning());
    FxCross& held = Make<FxCross>("g.fxcross", "(distance 1)(lifeTime 0)(globalLifeTime 0.1)\n");
    EXPECT_FALSE(held.Advance());  // empty, yet its global life holds it running
    EXPECT_TRUE(held.IsRunning());
    held.Advance();
    held.Advance();
    EXPECT_FALSE(held.IsRunning());
    held.SetPosition({0, 0, 100});  // the global life is over: nothing more is laid
    EXPECT_EQ(held.SpriteCount(), 0);
}

TEST_F(FxTrailTest, ARestoredTrailLaysSpritesShorterByItsSavedAge) {
    ScratchDirectory::Write("r.fxcross", "(distance 1)(lifeTime 0.5)\n");
    std::unique_ptr<Fx> fx(maker.CreateFx("r.fxcross", false));
    auto& cross = dynamic_cast<FxCross&>(*fx);
    SavedEffectRecord record;
    record.position = {3, 0, 0};
    record.time = 0.6f;
    EXPECT_TRUE(cross.Resume(record, nullptr));
    EXPECT_TRUE(cross.IsRunning());
    cross.SetPosition({5, 0, 0});
    ASSERT_EQ(cross.SpriteCount(), 1);
    EXPECT_FLOAT_EQ(cross.SpriteAt(0).position.x, 4);
    EXPECT_FALSE(cross.Advance());
}

TEST_F(FxTrailTest, ShaftMasksAndFrameTimesFollowTheFile) {
    FxWShaft& four = Make<FxWShaft>("m.fxwshaft", "(distance 1)(fileNameMask \"f/t%d\" 4)(frameTime 3 0.2)\n");
    EXPECT_EQ(four.frames.Count(), 4);
    EXPECT_EQ(four.frames.frameTimes, (std::vector<float>{0.05f, 0.05f, 0.05f, 0.2f}));
    FxWShaft& range = Make<FxWShaft>(
        "n.fxwshaft", "(distance 1)(frameRate 10)(fileNameMask \"f/t%d\" 2 5)(frameTime -1 9)(frameTime 4 9)\n");
    EXPECT_EQ(range.frames.Count(), 4);
    EXPECT_EQ(range.frames.frameTimes, (std::vector<float>{0.1f, 0.1f, 0.1f, 0.1f}));
    // Each sprite steps its own frame.
    FxWShaft& shaft = Make<FxWShaft>("o.fxwshaft", "(distance 1)(lifeTime 9)(fileNameMask \"f/t%d\" 3)\n", {0, 0, 0});
    shaft.SetPosition({1.5f, 0, 0});
    shaft.Advance();
    shaft.SetPosition({2.5f, 0, 0});
    EXPECT_EQ(shaft.SpriteAt(0).frame, 1);
    EXPECT_EQ(shaft.SpriteAt(1).frame, 0);
}

TEST_F(FxTrailTest, ShaftMovesCarryTheTrailAndFinishStopsLaying) {
    FxWShaft& shaft = Make<FxWShaft>("a.fxwshaft", "(distance 2)(lifeTime 1)(sourceSize 1)\n", {0, 0, 0});
    shaft.SetPosition({5, 0, 0});  // 2.5 spacings: two sprites
    ASSERT_EQ(shaft.SpriteCount(), 2);
    shaft.MoveBy({0, 10, 0});
    shaft.MoveTo({5, 20, 0});
    EXPECT_EQ(shaft.SpriteCount(), 2);
    EXPECT_FLOAT_EQ(shaft.SpriteAt(1).position.y, 20);
    EXPECT_FLOAT_EQ(shaft.trailHead.y, 20);
    EXPECT_FLOAT_EQ(shaft.GetPosition().y, 20);
    shaft.SetPosition({6.5f, 20, 0});  // half a step further: more than one spacing from the head
    EXPECT_EQ(shaft.SpriteCount(), 3);
    EXPECT_TRUE(shaft.Finish());
    shaft.SetPosition({100, 20, 0});
    EXPECT_EQ(shaft.SpriteCount(), 3);
    EXPECT_FLOAT_EQ(shaft.GetPosition().x, 100);
    int advances = 0;
    while (shaft.Advance() && advances < 100) ++advances;
    EXPECT_NEAR(advances, 20, 1);  // the sprites live 1 s
    EXPECT_FALSE(shaft.IsRunning());
}

TEST_F(FxTrailTest, ShaftSpritesGrowFadeAndDrawWhereTheyLie) {
    FxWShaft& shaft = Make<FxWShaft>(
        "c.fxwshaft", "(distance 5)(lifeTime 1)(sourceSize 4)(destSize 8)(sourceColor 0 1 0 1)(destColor 1 1 0 1)\n",
        {-8, 0, -10});
    shaft.SetPosition({8, 0, -10});  // sprites at x -3, 2 and 7
    ASSERT_EQ(shaft.SpriteCount(), 3);
    EXPECT_GT(Drawn(shaft, 0x00FF00), 3 * 40);
    EXPECT_EQ(Pixel(32 + 32 * 2 / 10, 32), 0x00FF00u);
    EXPECT_EQ(Pixel(32, 10), 0u);
    frameClock.actFrameTime = 0.5;
    shaft.Advance();
    EXPECT_FLOAT_EQ(shaft.SpriteAt(0).size, 6);
    EXPECT_EQ(shaft.SpriteAt(0).color, 0xFF7FFF00u);
    EXPECT_GT(Drawn(shaft, 0x7FFF00), 3 * 80);
}

// A table whose walk gives RandomInt(0, 100) = 0, 1, ..., 99 in turn.
void InstallPercentTable() {
    std::vector<float> values;
    for (int i = 0; i < 100; ++i) values.push_back(static_cast<float>(i) / 100.0f);
    randomTable.SetValues(values);
}

TEST_F(FxTrailTest, ABeamWithoutALifeNeverDrawsAndEndsAtItsSecondAdvance) {
    FxWelder& beam = Make<FxWelder>("a.fxwelder", "(width 5)(size 1)\n");
    EXPECT_FALSE(beam.IsVisible());
    EXPECT_TRUE(IndexedDraws(beam).empty());
    EXPECT_TRUE(beam.Advance());
    EXPECT_TRUE(beam.IsRunning());
    EXPECT_FALSE(beam.Advance());
    EXPECT_FALSE(beam.IsRunning());
}

TEST_F(FxTrailTest, ABeamBlinksByThePercentAndItsPeriodicGap) {
    InstallPercentTable();
    FxWelder& beam = Make<FxWelder>("b.fxwelder", "(lifeTime 100)(width 5)(size 1)(blink 30)\n");
    int drawn = 0;
    for (int i = 0; i < 100; ++i) drawn += static_cast<int>(IndexedDraws(beam).size());
    EXPECT_EQ(drawn, 69);  // the numbers 31 to 99

    FxWelder& gap = Make<FxWelder>("c.fxwelder", "(lifeTime 100)(width 5)(size 1)(blink 1)(sequenced 1)\n");
    for (int i = 0; i < 101; ++i) gap.Advance();  // the counter passes 100
    EXPECT_GT(gap.frames.blinkCounter, 100);
    randomTable.SetValues({0.99f});  // every draw would pass the percent
    EXPECT_TRUE(IndexedDraws(gap).empty());
    gap.Advance();  // the counter restarts
    EXPECT_LE(gap.frames.blinkCounter, 80);
    EXPECT_EQ(IndexedDraws(gap).size(), 1u);
}

TEST_F(FxTrailTest, ABeamsFarEndJittersInWholeStepsAndFollowsOnlyAPlacing) {
    randomTable.SetValues({0.0f, 0.5f, 1.0f, 0.25f});  // RandomInt(-3, 3): -3, 0, 3, then about -1.5
    FxWelder& beam = Make<FxWelder>("j.fxwelder", "(lifeTime 10)(width 5)(randomRange 3)(changeTime 0.1)\n");
    const Vector3 end = beam.endPoint;
    EXPECT_FLOAT_EQ(end.z, -5);  // along +z from (0, 0, -10)
    for (const double step : {0.05, 0.033}) {
        SCOPED_TRACE(step);
        frameClock.actFrameTime = step;
        beam.SetPosition({0, 0, -10});
        int jitters = 0;
        Vector3 last = beam.endPoint;
        for (int i = 0; i < 30; ++i) {
            beam.Advance();
            const Vector3 now = beam.endPoint;
            if (now.x != last.x || now.y != last.y || now.z != last.z) ++jitters;
            for (const float v : {now.x - end.x, now.y - end.y, now.z - end.z}) EXPECT_EQ(v, std::floor(v));
            last = now;
        }
        // One jitter each time the frames add up to 0.1 s: every second frame, or every fourth.
        EXPECT_EQ(jitters, step == 0.05 ? 15 : 7);
    }
    const Vector3 held = beam.endPoint;
    beam.SetDirection({1, 0, 0});
    EXPECT_EQ(beam.endPoint.x, held.x);
    EXPECT_EQ(beam.endPoint.z, held.z);
    beam.SetPosition({0, 0, -10});
    EXPECT_FLOAT_EQ(beam.endPoint.x, 5);
    EXPECT_FLOAT_EQ(beam.endPoint.z, -10);
}

TEST_F(FxTrailTest, ABeamAlongItsReferenceAxisDrawsInItsColour) {
    struct Case {
        Vector3 from, direction;
        int x, y;  // a pixel on the beam
    } cases[] = {
        {{-5, 0, -10}, {1, 0, 0}, 40, 32},      // across the view
        {{0, 3, -6}, {0, 0, -1}, 32, 32 - 13},  // along z, away from the eye
    };
    for (const Case& c : cases) {
        FxWelder& beam = Make<FxWelder>("d.fxwelder", "(lifeTime 1)(width 10)(size 1)(color 0 1 0 1)\n", c.from);
        beam.Start(c.from, c.direction, nullptr);
        EXPECT_TRUE(beam.IsVisible());
        EXPECT_GT(Drawn(beam, 0x00FF00), 20);
        EXPECT_EQ(Pixel(c.x, c.y), 0x00FF00u);
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        beam.Render(1, 0xFFFF0000);  // a tint stands in for the colour
        EXPECT_EQ(Pixel(c.x, c.y), 0xFF0000u);
    }
}

// A vertical beam beside the view's right edge (x = -z): the box round it in its own frame (the side and
// the up of its frame reaching 2 units toward the view, half the width on one side) is what is tested, not
// the larger box round it in world axes. Just outside the edge the beam is not visible and draws nothing.
TEST_F(FxTrailTest, ABeamIsVisibleByTheBoxRoundItInItsOwnFrame) {
    struct Case {
        float out;  // distance outside the edge, across it (negative: inside)
        bool inside;
    } cases[] = {{-1.0f, true}, {5.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        const float across = c.out / std::sqrt(2.0f);
        const Vector3 from{10 + across, -5, -10 + across};
        FxWelder& beam = Make<FxWelder>("v.fxwelder", "(lifeTime 1)(width 10)(size 4)(color 0 1 0 1)\n", from);
        beam.Start(from, {0, 1, 0}, nullptr);
        EXPECT_EQ(beam.IsVisible(), c.inside);
        EXPECT_EQ(Drawn(beam, 0x00FF00) > 0, c.inside);
    }
}

TEST_F(FxTrailTest, TheKeysTrailKindsShareReadAlikeInEachKind) {
    // Every kind takes the keys it has from one file: sizes and steps within a million either way, lives
    // with no number as 0, a global life that switches the count-down on, colours as four parts.
    const std::string text =
        "(lifeTime inf)(globalLifeTime 4)(size 3e9)(step -5e9)(distance 0.5)(color 1 0 0 1)"
        "(sourceColor 0 1 0 1)(destColor 0 0 1 1)(moveWithModel 1)\n";
    const uint32_t red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF;
    FxCross& cross = Make<FxCross>("k.fxcross", text);
    EXPECT_EQ(cross.lifeTime, 0);
    EXPECT_EQ(cross.globalLifeTime, 4);
    EXPECT_EQ(cross.hasGlobalLifeTime, 1);
    EXPECT_EQ(cross.size, 1e6f);
    EXPECT_EQ(cross.distance, 0.5f);
    EXPECT_EQ(cross.color, red);
    FxCrossEx& ribbon = Make<FxCrossEx>("k.fxcrossEx", text);
    EXPECT_EQ(ribbon.lifeTime, 0);
    EXPECT_EQ(ribbon.hasGlobalLifeTime, 1);
    EXPECT_EQ(ribbon.size, 1e6f);
    EXPECT_EQ(ribbon.step, -1e6f);
    FxTube& tube = Make<FxTube>("k.fxtube", text);
    EXPECT_EQ(tube.lifeTime, 0);
    EXPECT_EQ(tube.globalLifeTime, 4);
    EXPECT_EQ(tube.size, 1e6f);
    EXPECT_EQ(tube.step, -1e6f);
    EXPECT_EQ(tube.sourceColor, green);
    EXPECT_EQ(tube.destColor, blue);
    EXPECT_EQ(tube.moveWithModel, 1);
    FxWShaft& shaft = Make<FxWShaft>("k.fxwshaft", text);
    EXPECT_EQ(shaft.lifeTime, 0);
    EXPECT_EQ(shaft.globalLifeTime, 4);
    EXPECT_EQ(shaft.distance, 0.5f);
    EXPECT_EQ(shaft.sourceColor, green);
    EXPECT_EQ(shaft.destColor, blue);
    EXPECT_EQ(shaft.moveWithModel, 1);
    FxWShaft& immortal = Make<FxWShaft>("i.fxwshaft", "(globalLifeTime 4)(immortal)\n");
    EXPECT_EQ(immortal.globalLifeTime, 1e9f);
}

TEST_F(FxTrailTest, RingPointsLieAtWholeDegreeStepsFrom360) {
    for (const int points : {8, 7, 2, 360}) {
        SCOPED_TRACE(points);
        FxTube& tube = Make<FxTube>("p.fxtube", "(ringPoints " + std::to_string(points) + ")(size 2)\n", {0, 0, 0});
        ASSERT_EQ(tube.RingCount(), 1);
        const FxTube::Ring& ring = tube.RingAt(0);
        ASSERT_EQ(static_cast<int>(ring.points.size()), points);
        const int k = 360 / points;
        for (int i = 0; i < points; ++i) {
            const Vector3 p = ring.points[static_cast<size_t>(i)].position;  // across +z: x is s, y is t
            double degrees = std::atan2(p.y, p.x) * 180 / 3.14159265358979;
            if (degrees < 0.5) degrees += 360;
            EXPECT_NEAR(degrees, 360 - i * k, 0.01);
            EXPECT_NEAR(std::hypot(p.x, p.y), 2, 1e-4);
            EXPECT_FLOAT_EQ(ring.points[static_cast<size_t>(i)].u,
                            static_cast<float>(i) / static_cast<float>(points - 1));
        }
        if (points == 7) {
            EXPECT_EQ(k, 51);  // the closing band spans 360 - 6 * 51 = 54 degrees
            EXPECT_NEAR(std::atan2(ring.points[6].position.y, ring.points[6].position.x) * 180 / 3.14159265358979, 54,
                        0.01);
        }
    }
}

TEST_F(FxTrailTest, RingPointsOutOfRangeMakeNoRingsAndSaySo) {
    for (const char* text : {"(size 1)\n", "(ringPoints 1)\n", "(ringPoints 361)\n", "(ringPoints -4)\n"}) {
        SCOPED_TRACE(text);
        CapturedLog log;
        FxTube& tube = Make<FxTube>("q.fxtube", text);
        tube.SetPosition({1, 0, -10});
        EXPECT_EQ(tube.RingCount(), 0);
        EXPECT_TRUE(IndexedDraws(tube, 1).empty());
        EXPECT_NE(log.written.find("q.fxtube"), std::string::npos);
    }
}

TEST_F(FxTrailTest, ATubeJoinsConsecutiveRingsIntoClosedBands) {
    FxTube& tube =
        Make<FxTube>("t.fxtube", "(ringPoints 4)(lifeTime 9)(sourceColor 1 0 0 1)(size 2)\n", {-5, 0, -10}, {1, 0, 0});
    EXPECT_TRUE(IndexedDraws(tube, 1).empty());  // one ring
    tube.SetPosition({5, 0, -10});
    EXPECT_EQ(IndexedDraws(tube, 1), (std::vector<std::pair<uint32_t, uint32_t>>{{8, 24}}));
    const std::vector<uint16_t> band{0, 1, 4, 4, 1, 5, 1, 2, 5, 5, 2, 6, 2, 3, 6, 6, 3, 7, 3, 0, 7, 7, 0, 4};
    EXPECT_EQ(tube.Indices(), band);
    // Across x at depth 10, radius 2: pixels 16 to 48 across, 26 to 38 down.
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    tube.Render(2, 0);  // drawn in the first pass only
    EXPECT_EQ(CountPixels(0xFF0000), 0);
    EXPECT_GT(Drawn(tube, 0xFF0000), 300);
    EXPECT_EQ(Pixel(32, 32), 0xFF0000u);
    EXPECT_EQ(Pixel(32, 22), 0u);
    tube.SetPosition({5, 5, -10});
    EXPECT_EQ(IndexedDraws(tube, 1), (std::vector<std::pair<uint32_t, uint32_t>>{{12, 48}}));
    // The middle ring faces the mean of its two segments.
    const FxTube::Ring& middle = tube.RingAt(1);
    const Vector3 across = middle.points[0].position - middle.points[2].position;
    EXPECT_NEAR(across.x * 1 + across.y * 1, 0, 1e-4);
}

TEST_F(FxTrailTest, RingsAgeOutAtTheirLifeUnlessTheyHaveNone) {
    for (const double step : {0.05, 0.033}) {
        SCOPED_TRACE(step);
        frameClock.actFrameTime = step;
        FxTube& tube = Make<FxTube>("a.fxtube", "(ringPoints 6)(lifeTime 0.1)(sourceColor 1 1 1 1)\n", {0, 0, 0});
        tube.SetPosition({0, 0, 1});
        EXPECT_TRUE(tube.IsRunning());
        int advances = 0;
        while (tube.Advance()) ++advances;
        EXPECT_EQ(advances, step == 0.05 ? 1 : 3);  // gone when the age reaches 0.1
        EXPECT_FALSE(tube.IsRunning());
    }
    FxTube& held = Make<FxTube>("b.fxtube", "(ringPoints 6)(lifeTime 0)(globalLifeTime 1)\n", {0, 0, 0});
    for (int i = 0; i < 100; ++i) held.Advance();
    EXPECT_EQ(held.RingCount(), 1);
    EXPECT_FALSE(held.IsRunning());  // the global life is over; the ring of no life stays
    FxTube& wide = Make<FxTube>("c.fxtube", "(ringPoints 360)(lifeTime 0)\n", {0, 0, 0});
    for (int i = 1; i <= 200; ++i) wide.SetPosition({0, 0, static_cast<float>(i)});
    EXPECT_EQ(wide.RingCount(), 32768 / 360);  // the oldest went: the buffer and 16-bit indices hold them
    EXPECT_FLOAT_EQ(wide.RingAt(0).centre.z, 200 - 32768 / 360 + 1);
    const auto draws = IndexedDraws(wide, 1);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].second, (32768u / 360 - 1) * 360 * 6);
    EXPECT_LT(*std::max_element(wide.Indices().begin(), wide.Indices().end()), 32768);
}

TEST_F(FxTrailTest, MovingATubeShiftsItsPointsButNotItsCentres) {
    FxTube& tube = Make<FxTube>("m.fxtube", "(ringPoints 4)(lifeTime 9)\n", {0, 0, 0});
    const Vector3 before = tube.RingAt(0).points[0].position;
    tube.MoveBy({0, 10, 0});
    EXPECT_FLOAT_EQ(tube.RingAt(0).points[0].position.y, before.y + 10);
    EXPECT_FLOAT_EQ(tube.RingAt(0).centre.y, 0);
    EXPECT_EQ(tube.RingCount(), 1);
    // Flights straight up and down, and none, still give rings of numbers.
    for (const Vector3 d : {Vector3{0, -1, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 0}}) {
        tube.SetDirection(d);
        tube.SetPosition({0, 0, 1});
        for (const FxTube::Point& p : tube.RingAt(tube.RingCount() - 1).points)
            EXPECT_TRUE(std::isfinite(p.position.x + p.position.y + p.position.z));
    }
}

TEST_F(FxTrailTest, RibbonNodesFallEveryTwoUnitsOrOneAPlacing) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<float> moves;
        std::vector<float> nodes;  // z of each node after the moves
        float head;
    } cases[] = {
        {"5", "", {5}, {2, 4}, 4},
        {"5 then 6.5", "", {5, 6.5f}, {2, 4, 6}, 6},
        {"5 then 6", "", {5, 6}, {2, 4}, 4},
        {"bunch", "(bunch 1)", {0.5f, 1, 7}, {0.5f, 1, 7}, 0},
        {"bunch 256 is off", "(bunch 256)", {5}, {2, 4}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FxCrossEx& ribbon = Make<FxCrossEx>("a.fxcrossEx", c.text, {0, 0, 0});
        for (const float z : c.moves) ribbon.SetPosition({0, 0, z});
        ASSERT_EQ(ribbon.NodeCount(), static_cast<int>(c.nodes.size()));
        for (size_t i = 0; i < c.nodes.size(); ++i)
            EXPECT_FLOAT_EQ(ribbon.NodeAt(static_cast<int>(i)).centre.z, c.nodes[i]);
        EXPECT_FLOAT_EQ(ribbon.GetPosition().z, c.head);
    }
}

TEST_F(FxTrailTest, RibbonDeviationStartsAtTheThirdNodeAndVFollowsTheFlight) {
    randomTable.SetValues({1.0f});  // RandomFloat(-1, 1) gives 1
    FxCrossEx& ribbon = Make<FxCrossEx>("d.fxcrossEx", "(bunch 1)(flyDeviation 1)(step 0.5)\n", {0, 0, 10});
    ribbon.SetPosition({0, 0, 12});
    ribbon.SetPosition({0, 0, 14});
    ribbon.SetPosition({0, 0, 16});
    ASSERT_EQ(ribbon.NodeCount(), 3);
    EXPECT_FLOAT_EQ(ribbon.NodeAt(1).centre.x, 0);
    EXPECT_FLOAT_EQ(ribbon.NodeAt(2).centre.x, 1);
    EXPECT_FLOAT_EQ(ribbon.NodeAt(2).centre.z, 17);
    // The first placing counts from the head before the start (the origin), later ones from the head,
    // which a bunch leaves at the start.
    EXPECT_FLOAT_EQ(ribbon.NodeAt(0).v, 0.5f * 12);
    EXPECT_FLOAT_EQ(ribbon.NodeAt(1).v, 0.5f * (12 + 4));
    EXPECT_FLOAT_EQ(ribbon.NodeAt(2).v, 0.5f * (12 + 4 + 6));
    // A move carries the head, not the nodes.
    ribbon.MoveTo({0, 5, 16});
    EXPECT_FLOAT_EQ(ribbon.GetPosition().y, 5);
    EXPECT_FLOAT_EQ(ribbon.NodeAt(2).centre.y, 1);  // as deviated
}

TEST_F(FxTrailTest, RibbonsDrawFiveVerticesANodeAsBladesOrStrips) {
    struct Case {
        const char* text;
        uint32_t perSegment;
    } cases[] = {
        {"", 12},  // the default colours agree: two strips
        {"(sourceColorOutside 1 0 0 1)", 24},
        {"(destColorInside 0 1 0 1)", 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FxCrossEx& ribbon = Make<FxCrossEx>("r.fxcrossEx", std::string("(bunch 1)(lifeTime 9)") + c.text + "\n");
        ribbon.SetPosition({-4, 0, -10});
        EXPECT_TRUE(IndexedDraws(ribbon).empty());  // one node
        ribbon.SetPosition({0, 0, -10});
        ribbon.SetPosition({4, 0, -10});
        EXPECT_EQ(IndexedDraws(ribbon), (std::vector<std::pair<uint32_t, uint32_t>>{{15, 2 * c.perSegment}}));
    }
    // Along x at depth 10, the X of half size 1 shows its tips 1 above and below: rows 29 to 35.
    FxCrossEx& red =
        Make<FxCrossEx>("s.fxcrossEx",
                        "(lifeTime 9)(sourceColorInside 1 0 0 1)(sourceColorOutside 1 0 0 1)(destColorInside 1 0 0 1)"
                        "(destColorOutside 1 0 0 1)\n",
                        {-6, 0, -10});
    red.SetPosition({7, 0, -10});  // nodes at -4, -2, ..., 6
    ASSERT_EQ(red.NodeCount(), 6);
    EXPECT_GT(Drawn(red, 0xFF0000), 100);
    EXPECT_EQ(Pixel(32, 32), 0xFF0000u);
    EXPECT_EQ(Pixel(32, 26), 0u);
    // Flights along the vertical both ways still place their sections.
    FxCrossEx& up = Make<FxCrossEx>("u.fxcrossEx", "(lifeTime 9)\n", {0, 0, 0});
    up.SetPosition({0, -5, 0});
    up.SetPosition({0, 5, 0});
    for (int i = 0; i < up.NodeCount(); ++i)
        for (const Vector3& p : up.NodeAt(i).corners) EXPECT_TRUE(std::isfinite(p.x + p.y + p.z));
}

TEST_F(FxTrailTest, RibbonNodesRampTheirColoursThenGo) {
    FxCrossEx& ribbon =
        Make<FxCrossEx>("c.fxcrossEx", "(bunch 1)(lifeTime 0.1)(sourceColorInside 0 0 0 1)(destColorInside 1 1 1 1)\n");
    frameClock.actFrameTime = 0.033;
    ribbon.SetPosition({0, 0, -10});
    EXPECT_TRUE(ribbon.Advance());
    EXPECT_FALSE(ribbon.IsRunning());  // no global life: the end sound plays at once
    EXPECT_TRUE(ribbon.Advance());
    EXPECT_TRUE(ribbon.Advance());
    EXPECT_EQ(ribbon.NodeAt(0).insideColor, 0xFFFCFCFCu);  // 0.099 of 0.1
    EXPECT_EQ(ribbon.NodeAt(0).outsideColor, 0xFFFFFFFFu);
    EXPECT_FALSE(ribbon.Advance());
    frameClock.actFrameTime = 0.05;
    ribbon.SetPosition({0, 0, -11});
    EXPECT_TRUE(ribbon.Advance());
    EXPECT_FALSE(ribbon.Advance());  // its time lands on its life: gone with its colours arrived
    FxCrossEx& lasting = Make<FxCrossEx>("l.fxcrossEx", "(bunch 1)(lifeTime 0)\n");
    for (int i = 0; i < 7000; ++i) lasting.SetPosition({0, 0, static_cast<float>(i)});
    for (int i = 0; i < 10; ++i) lasting.Advance();
    EXPECT_EQ(lasting.NodeCount(), FxCrossEx::kMaxNodes);  // never aged, the oldest dropped
    const auto draws = IndexedDraws(lasting);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_LE(draws[0].first, 32768u);
}

// Each class reads the frame keys its files may hold: the tube's and the flying crosses' frames only run in
// order, the welder's may run at random and blink by any percentage, the cross trail's blink is any number.
TEST_F(FxTrailTest, EachClassReadsItsOwnFrameKeys) {
    const std::string keys = "(randomanim 1)(sequencedAnim 1)(blink 0.5)(sequenced 1)";
    struct Case {
        const char* file;
        std::string text;
        int randomAnim, sequencedAnim, sequenced;
        float blink;
    };
    const Case cases[] = {
        {"k.fxtube", "(ringPoints 4)(size 2)" + keys, 0, 0, 0, 0},
        {"k.fxcrossEx", "(lifeTime 1)(size 1)" + keys, 0, 0, 0, 0},
        {"k.fxwelder", "(lifeTime 1)(size 1)" + keys, 1, 0, 1, 0.5f},
        {"k.fxcross", "(distance 1)(lifeTime 1)(size 1)" + keys, 1, 1, 1, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Fx& fx = Make<Fx>(c.file, c.text + "\n");
        const FxFrames* frames = nullptr;
        if (auto* tube = dynamic_cast<FxTube*>(&fx)) frames = &tube->frames;
        if (auto* flying = dynamic_cast<FxCrossEx*>(&fx)) frames = &flying->frames;
        if (auto* welder = dynamic_cast<FxWelder*>(&fx)) frames = &welder->frames;
        if (auto* cross = dynamic_cast<FxCross*>(&fx)) frames = &cross->frames;
        ASSERT_NE(frames, nullptr);
        EXPECT_EQ(frames->randomAnim, c.randomAnim);
        EXPECT_EQ(frames->sequencedAnim, c.sequencedAnim);
        EXPECT_EQ(frames->sequenced, c.sequenced);
        EXPECT_FLOAT_EQ(frames->blink, c.blink);
    }
}

TEST_F(FxTrailTest, AGroupRunsItsEffectsForItsLifeAndDrawsThemUntilDestroyed) {
    ScratchDirectory::Write("w.fxwelder", "(lifeTime 100)(width 4)(size 1)(color 1 0 0 1)\n");
    ScratchDirectory::Write("n.txt", "not an effect\n");
    FxGroup& group = Make<FxGroup>(
        "g.fxgroup", "(lifeTime 2)(Fx \"w.fxwelder\")(Fx \"w.fxwelder\")(Fx \"n.txt\")(Fx \"w.fxwelder\")\n",
        {-2, 0, -10}, {1, 0, 0});
    ASSERT_EQ(group.SubEffectCount(), 3);
    EXPECT_TRUE(group.IsRunning());
    // Started at (-2, 0, -10), the group stands there itself: it is sorted and saved where it shows.
    EXPECT_FLOAT_EQ(group.GetPosition().x, -2);
    EXPECT_FLOAT_EQ(group.GetPosition().z, -10);
    int advances = 0;
    while (group.Advance() && advances < 100) ++advances;
    EXPECT_NEAR(advances, 41, 1);  // 2 s at 0.05, and the frame that takes it below 0
    EXPECT_TRUE(group.IsRunning());
    EXPECT_EQ(IndexedDraws(group).size(), 3u);
    EXPECT_GT(Drawn(group, 0xFF0000), 20);
    EXPECT_EQ(Pixel(32, 32), 0xFF0000u);
    group.SetPosition({0, 0, -20});
    EXPECT_FLOAT_EQ(group.SubEffect(2)->GetPosition().z, -20);

    FxGroup& brief = Make<FxGroup>("b.fxgroup", "(Fx \"w.fxwelder\")\n");
    EXPECT_TRUE(brief.Advance());  // no life given: none left
    EXPECT_FALSE(brief.Advance());
}

TEST_F(FxTrailTest, GroupsAndOrbitsThatHoldThemselvesStopAtADepth) {
    CapturedLog log;
    FxGroup& self = Make<FxGroup>("self.fxgroup", "(lifeTime 1)(Fx \"self.fxgroup\")\n");
    int depth = 1;
    for (Fx* at = &self; dynamic_cast<FxGroup*>(at)->SubEffectCount() > 0; ++depth)
        at = dynamic_cast<FxGroup*>(at)->SubEffect(0);
    EXPECT_EQ(depth, 9);
    EXPECT_NE(log.written.find("self.fxgroup"), std::string::npos);
    // One that holds itself many times is bounded in all.
    Make<FxGroup>("many.fxgroup",
                  "(Fx \"many.fxgroup\")(Fx \"many.fxgroup\")(Fx \"many.fxgroup\")(Fx \"many.fxgroup\")\n");
    // One line a cause, however often it is met.
    Make<FxGroup>("self.fxgroup", "(lifeTime 1)(Fx \"self.fxgroup\")\n");
    auto lines = [&](const std::string& what) {
        size_t count = 0;
        for (size_t at = log.written.find(what); at != std::string::npos; at = log.written.find(what, at + 1)) ++count;
        return count;
    };
    EXPECT_EQ(lines("many.fxgroup: effects nested deeper"), 1u) << log.written;
    EXPECT_EQ(lines("self.fxgroup: effects nested deeper"), 1u);
    FxStech& orbit = Make<FxStech>("o.fxstech", "(lifeTime 1)(quantity 360)(Fx \"o.fxstech\")\n");
    EXPECT_LE(orbit.CopyCount(), 360);
    // A group of orbits of orbits makes its copies within the same bound when it starts.
    ScratchDirectory::Write("p.fxstech", "(lifeTime 1)(quantity 360)(Fx \"p.fxstech\")\n");
    FxGroup& orbits = Make<FxGroup>(
        "os.fxgroup", std::string("(lifeTime 1)") + [] {
            std::string lists;
            for (int i = 0; i < 50; ++i) lists += "(Fx \"p.fxstech\")";
            return lists;
        }() + "\n");
    ASSERT_EQ(orbits.SubEffectCount(), 50);
    int copies = 0;
    for (int i = 0; i < orbits.SubEffectCount(); ++i)
        copies += dynamic_cast<FxStech*>(orbits.SubEffect(i))->CopyCount();
    EXPECT_LE(copies, 1024);
    EXPECT_FALSE(orbit.IsSaveable());
}

TEST_F(FxTrailTest, OrbitCopiesStartEvenlyOnTheCircleUnlessTheQuantityIsOutOfRange) {
    ScratchDirectory::Write("w.fxwelder", "(lifeTime 100)(width 1)(size 1)(color 0 1 0 1)\n");
    struct Case {
        int quantity;
        int copies;
    } cases[] = {{4, 4}, {7, 8}, {1, 1}, {360, 360}, {0, 0}, {361, 0}, {-3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        CapturedLog log;
        FxStech& orbit = Make<FxStech>(
            "q.fxstech",
            "(lifeTime 1)(startRadius 10)(Fx \"w.fxwelder\")(quantity " + std::to_string(c.quantity) + ")\n",
            {0, 0, 0});
        ASSERT_EQ(orbit.CopyCount(), c.copies);
        EXPECT_EQ(log.written.find("q.fxstech") != std::string::npos, c.copies == 0);
        const int step = c.copies > 0 ? 360 / c.quantity : 0;
        for (int i = 0; i < c.copies; ++i) {
            const Vector3 p = orbit.CopyAt(i).effect->GetPosition();
            EXPECT_NEAR(std::hypot(p.x, p.z), 10, 1e-4);
            double degrees = std::atan2(p.z, p.x) * 180 / 3.14159265358979;
            if (degrees < -0.01) degrees += 360;
            EXPECT_NEAR(degrees, i * step, 1e-3);
        }
    }
}

TEST_F(FxTrailTest, OrbitRadiusAndHeightSwingAndNeighboursTurnApart) {
    ScratchDirectory::Write("w.fxwelder", "(lifeTime 100)(width 1)(size 1)(color 0 1 0 1)\n");
    FxStech& orbit = Make<FxStech>("s.fxstech",
                                   "(lifeTime 100)(quantity 4)(startRadius 10)(endRadius 20)(radiusSpeed 5)"
                                   "(rotateSpeed 90)(startHeight 3)(endHeight 4)(Fx \"w.fxwelder\")\n",
                                   {0, 1, 0});
    EXPECT_FLOAT_EQ(orbit.CopyAt(0).effect->GetPosition().y, 1);  // at the centre's height until the first step
    orbit.Advance();
    for (int i = 0; i < 4; ++i) {
        const Vector3 p = orbit.CopyAt(i).effect->GetPosition();
        EXPECT_FLOAT_EQ(p.y, 1 + 3);
        const double degrees = std::atan2(p.z, p.x) * 180 / 3.14159265358979;
        const double expected = i * 90 + (i % 2 == 0 ? 4.5 : -4.5);
        EXPECT_NEAR(std::remainder(degrees - expected, 360.0), 0, 1e-3) << i;
        EXPECT_NEAR(std::hypot(p.x, p.z), 10.25, 1e-4);
    }
    float widest = 0;
    int widestAt = 0;
    for (int k = 2; k <= 60; ++k) {
        orbit.Advance();
        if (orbit.radius > widest) widest = orbit.radius, widestAt = k;
    }
    EXPECT_NEAR(widest, 20, 0.26f);  // reached after 2 s
    EXPECT_NEAR(widestAt, 40, 1);
    EXPECT_LT(orbit.radius, 16);  // and falling again

    FxStech& reversed = Make<FxStech>(
        "r.fxstech", "(lifeTime 100)(quantity 2)(startRadius 20)(endRadius 10)(radiusSpeed 5)(Fx \"w.fxwelder\")\n");
    reversed.Advance();
    EXPECT_FLOAT_EQ(reversed.radius, 20.25f);  // one step outward
    reversed.Advance();
    EXPECT_FLOAT_EQ(reversed.radius, 19.75f);  // clamped back, then falling
    reversed.Advance();
    EXPECT_FLOAT_EQ(reversed.radius, 19.5f);
}

TEST_F(FxTrailTest, AnOrbitOfNoRadiusKeepsItsCopiesNumbersAndDrawsThem) {
    ScratchDirectory::Write("w.fxwelder", "(lifeTime 100)(width 4)(size 1)(color 0 1 0 1)\n");
    FxStech& orbit =
        Make<FxStech>("z.fxstech", "(lifeTime 0.1)(quantity 3)(Fx \"w.fxwelder\")\n", {0, 0, -10}, {1, 0, 0});
    orbit.SetDirection({1, 0, 0});
    for (int i = 0; i < 3; ++i) {
        orbit.Advance();
        for (int c = 0; c < 3; ++c) {
            const Vector3 d = orbit.CopyAt(c).direction;
            EXPECT_TRUE(std::isfinite(d.x + d.y + d.z));
        }
    }
    EXPECT_FALSE(orbit.Advance());
    EXPECT_FALSE(orbit.IsRunning());
    EXPECT_EQ(IndexedDraws(orbit).size(), 3u);
    EXPECT_GT(Drawn(orbit, 0x00FF00), 20);
    orbit.MoveTo({0, 0, -20});
    EXPECT_FLOAT_EQ(orbit.CopyAt(0).effect->GetPosition().z, -20);
}

}  // namespace
