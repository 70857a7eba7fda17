// Particle generators: tracks and generator files, emission and motion per update at two frame rates, the
// ring, floors, switches, drawing on the real device, and the systems' registry.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "effects/Particle.h"
#include "foundation/Exception.h"
#include "foundation/FrameClock.h"
#include "foundation/Local.h"
#include "foundation/Random.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "graphics/RenderStates.h"
#include "objects/ObjectEffects.h"
#include "support/DrawFixture.h"
#include "support/FuzzSeeds.h"
#include "support/ScratchDirectory.h"

namespace {

std::unique_ptr<ParticleGenerator> LoadText(const std::string& text, bool buffers = false) {
    ScratchDirectory::Write("g.txt", text);
    auto g = std::make_unique<ParticleGenerator>();
    g->Load("g.txt", buffers);
    return g;
}

// A generator that emits straight along its direction at one speed, lives long and is 1 unit wide.
std::string Emitter(float flow, float speed = 10, int lifeMs = 100000) {
    return "generator\nflow , 0 , 0 , " + std::to_string(flow) + "\nangle , 0 , 0 , 0 , 0\ninitvel , 0 , 0 , " +
           std::to_string(speed) + " , " + std::to_string(speed) + "\nradius , 0 , 0 , 1\nradius , " +
           std::to_string(lifeMs) + " , 0 , 1\nalpha , 0 , 0 , 255\ncolor , 0 , 0 , 00ff00\n";
}

TEST(KeyTrackTest, KeysReplaceSortAndInterpolate) {
    KeyTrack t;
    float out[3];
    t.Evaluate(100, out);
    EXPECT_EQ(out[0], 0);  // empty
    const float v500[3] = {7, 8, 9};
    t.SetKey(500, v500);
    for (int at : {0, 500, 2000}) EXPECT_EQ(t.Evaluate0(at), 7) << at;

    KeyTrack ramp;
    const float zero[3] = {0, 0, 0}, hundred[3] = {100, 50, 10}, again[3] = {80, 0, 0};
    ramp.SetKey(1000, hundred);
    ramp.SetKey(0, zero);
    ramp.Evaluate(250, out);
    EXPECT_FLOAT_EQ(out[0], 25);
    EXPECT_FLOAT_EQ(out[1], 12.5f);
    ramp.SetKey(1000, again);  // same time: replaced
    EXPECT_EQ(ramp.count, 2);
    EXPECT_FLOAT_EQ(ramp.Evaluate0(1000), 80);
}

TEST(KeyTrackTest, AFullTrackStillReplacesAndDropsANewKey) {
    KeyTrack t;
    const float v[3] = {1, 0, 0}, w[3] = {5, 0, 0};
    for (int i = 0; i < KeyTrack::kMaxKeys; ++i) EXPECT_TRUE(t.SetKey(i * 10, v));
    EXPECT_TRUE(t.SetKey(30, w));  // a replacement on a full track
    EXPECT_EQ(t.Evaluate0(30), 5);
    EXPECT_FALSE(t.SetKey(1000, w));
    EXPECT_EQ(t.count, KeyTrack::kMaxKeys);
    EXPECT_EQ(t.LastTime(), 150);
}

TEST(GeneratorFileTest, ThreeGeneratorsWithTheirOwnBlendAccelAndTimes) {
    ScratchDirectory scratch;
    auto g = LoadText(
        "# a comment line\n"
        "generator\n"
        "alpha , 0 , 0 , 200 // trailing comment\n"
        "alpha , 0 , 0 , 100\n"
        "color , 0 , 0 , 0xFF8001\n"
        "flow , 0 , 0 , 5\n"
        "generator\n"
        "genblend , 302 , 303\n"
        "genaccel , 1 , 2 , 3\n"
        "flow , 2500 , 0 , 5\n"
        "radius , 750 , 0 , 2.5\n"
        "generator\n"
        "genblend , 0 , 1\n"
        "unknown , 1 , 2\n"
        "generator\n");
    ParticleGenerator* second = g->next.get();
    ASSERT_NE(second, nullptr);
    ParticleGenerator* third = second->next.get();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->next, nullptr);  // a trailing "generator" line starts none

    EXPECT_EQ(g->stateWord, 0x80000002u | 5u << 20 | 2u << 16);  // no genblend: additive
    EXPECT_EQ(g->alpha.count, 1);
    EXPECT_EQ(g->alpha.Evaluate0(0), 100);
    float rgb[3];
    g->color.Evaluate(0, rgb);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 128);
    EXPECT_EQ(rgb[2], 1);
    EXPECT_EQ(g->periodMs, 1000);  // keys all at 0
    EXPECT_EQ(g->lifeMs, 1000);
    EXPECT_FALSE(g->hasAccel);

    EXPECT_EQ(second->stateWord, 0x80000002u | 5u << 20 | 6u << 16);
    EXPECT_TRUE(second->hasAccel);
    EXPECT_EQ(second->accel.x, 1);
    EXPECT_EQ(second->accel.y, 3);
    EXPECT_EQ(second->accel.z, 2);
    EXPECT_EQ(second->periodMs, 2500);
    EXPECT_EQ(second->lifeMs, 750);

    EXPECT_EQ(third->stateWord, 0x80000002u | 1u << 20 | 2u << 16);
    EXPECT_EQ(third->flow.count, 0);
}

// The message says what went wrong in words, whether the game's texts hold it (the sample game's, in each of
// its languages) or not (the engine's own words): never the bare key of the text.
TEST(GeneratorFileTest, AMissingFileIsFatalAndNamesTheFileInWords) {
    ScratchDirectory scratch;
    const std::string source = std::getenv("VELT_SOURCE_DIR") ? std::getenv("VELT_SOURCE_DIR") : ".";
    for (const char* texts : {"", "/data/local/strings_errors.txt", "/data/local/pl/strings_errors.txt"}) {
        SCOPED_TRACE(*texts ? texts : "no texts");
        localTable.Clear();
        if (*texts) {
            std::ifstream in(source + texts, std::ios::binary);
            ScratchDirectory::Write("texts.txt", std::string(std::istreambuf_iterator<char>(in), {}));
            localTable.Load("texts.txt");
        }
        ParticleGenerator g;
        try {
            g.Load("no-such-generator.txt", false);
            FAIL() << "no error";
        } catch (const Exception& e) {
            const std::string message = e.message;
            EXPECT_NE(message.find("no-such-generator.txt"), std::string::npos) << message;
            EXPECT_EQ(message.find("err."), std::string::npos) << message;
            EXPECT_GT(message.size(), std::string("no-such-generator.txt").size() + 10) << message;
        }
    }
    localTable.Clear();
}

// Every text a fatal message of the engine looks up is in the sample game's texts, in each of its languages.
TEST(GeneratorFileTest, TheSampleGamesTextsHoldEveryFatalMessage) {
    const std::string source = std::getenv("VELT_SOURCE_DIR") ? std::getenv("VELT_SOURCE_DIR") : ".";
    for (const char* texts : {"/data/local/strings_errors.txt", "/data/local/pl/strings_errors.txt"}) {
        SCOPED_TRACE(texts);
        ScratchDirectory scratch;
        std::ifstream in(source + texts, std::ios::binary);
        ScratchDirectory::Write("texts.txt", std::string(std::istreambuf_iterator<char>(in), {}));
        localTable.Clear();
        localTable.Load("texts.txt");
        for (const char* key : {"err.CantOpenFile", "err.olst.CantAdd"}) {
            const char* text = localTable.Get(key, true);
            ASSERT_NE(text, nullptr) << key;
            EXPECT_NE(std::string(text).find("%s"), std::string::npos) << key << ": " << text;
        }
    }
    localTable.Clear();
}

class EmitterTest : public ::testing::Test {
protected:
    void SetUp() override { SeedRand(7); }
    int Step(ParticleGenerator& g, float dt, const Vector3& dir = {0, 1, 0}, const Vector3& up = {1, 0, 0}) {
        return g.Update({0, 0, 0}, dir, up, dt);
    }
    ScratchDirectory scratch;
};

TEST_F(EmitterTest, FlowIsPerSecondAtAnyFrameRateAndBirthOffsetsSpreadParticles) {
    struct Case {
        float flow, dt;
        int steps;
    };
    for (const Case& c : {Case{20, 0.05f, 20}, Case{100, 0.05f, 20}, Case{20, 0.033f, 30}, Case{100, 0.033f, 30}}) {
        auto g = LoadText(Emitter(c.flow));
        g->ResetAll(1);
        for (int i = 0; i < c.steps; ++i) Step(*g, c.dt);
        const float expected = c.flow * c.dt * static_cast<float>(c.steps);
        EXPECT_NEAR(g->liveCount, expected, 1.01) << c.flow << " at " << c.dt;
    }
    // Five born in one step of 0.05 s at flow 100 stand apart along their path by their birth offsets.
    auto g = LoadText(Emitter(100));
    g->ResetAll(1);
    Step(*g, 0.05f);
    ASSERT_EQ(g->liveCount, 5);
    std::vector<float> heights;
    g->ForEachLive([&](const ParticleRecord& p) { heights.push_back(p.position.y); });
    for (size_t i = 1; i < heights.size(); ++i) EXPECT_NEAR(heights[i] - heights[i - 1], 0.1f, 1e-3f);
    // From then on they move by the stored per-update velocity (speed 10 x 0.05), whatever the step's dt.
    g->SetEnabledAll(false);
    Step(*g, 0.2f);
    size_t i = 0;
    g->ForEachLive([&](const ParticleRecord& p) { EXPECT_NEAR(p.position.y - heights[i++], 0.5f, 1e-4f); });
}

TEST_F(EmitterTest, TheRingKeepsFiveHundredAndABurstIsCappedAtOneRing) {
    auto g = LoadText(Emitter(1e9f));
    g->ResetAll(1);
    EXPECT_EQ(Step(*g, 0.05f), 0);
    EXPECT_EQ(g->liveCount, ParticleGenerator::kRingSize);
    EXPECT_EQ(g->spawnClock, g->emitterTime);  // the rest of the backlog is dropped
    EXPECT_EQ(Step(*g, 0.05f), ParticleGenerator::kRingSize);
    EXPECT_EQ(g->liveCount, ParticleGenerator::kRingSize);
}

TEST_F(EmitterTest, NegativeOrNoFlowEmitsNothingAndResumesWithoutABurst) {
    auto negative = LoadText(Emitter(-5));
    negative->ResetAll(1);
    for (int i = 0; i < 10; ++i) Step(*negative, 0.05f);
    EXPECT_EQ(negative->liveCount, 0);

    // Silent for the first second, then 20 a second: one a step, no backlog.
    auto g = LoadText(Emitter(0) + "flow , 999 , 0 , 0\nflow , 1000 , 0 , 20\nflow , 3000 , 0 , 20\n");
    g->ResetAll(1);
    for (int i = 0; i < 19; ++i) Step(*g, 0.05f);
    EXPECT_EQ(g->liveCount, 0);
    Step(*g, 0.05f);
    EXPECT_LE(g->liveCount, 2);
}

TEST_F(EmitterTest, DisablingStopsAtOnceAndEnablingRestartsTheClock) {
    auto g = LoadText(Emitter(20));
    g->ResetAll(1);
    for (int i = 0; i < 4; ++i) Step(*g, 0.05f);
    const int live = g->liveCount;
    g->SetEnabledAll(false);
    for (int i = 0; i < 4; ++i) Step(*g, 0.05f);
    EXPECT_EQ(g->liveCount, live);  // no new ones; the old ones live on
    g->SetEnabledAll(true);
    EXPECT_EQ(g->emitterTime, 0);
    Step(*g, 0.05f);
    EXPECT_EQ(g->liveCount, live + 1);

    // Not emitting until reset with a non-zero value; a reset forgets every particle.
    auto quiet = LoadText(Emitter(100));
    Step(*quiet, 0.05f);
    EXPECT_EQ(quiet->liveCount, 0);
    g->ResetAll(0);
    Step(*g, 0.05f);
    EXPECT_EQ(g->liveCount, 0);
    for (int i = 0; i < ParticleGenerator::kRingSize; ++i) EXPECT_FALSE(g->Particle(i).alive);
}

TEST_F(EmitterTest, ParticlesDieAfterTheirLifeOrWithARadiusBelowATenth) {
    auto g = LoadText(Emitter(20, 10, 200));
    g->ResetAll(1);
    Step(*g, 0.05f);
    ASSERT_EQ(g->liveCount, 1);
    g->SetEnabledAll(false);
    for (int i = 0; i < 4; ++i) Step(*g, 0.05f);  // age 0.2: 200 ms is still alive
    EXPECT_EQ(g->liveCount, 1);
    Step(*g, 0.05f);
    EXPECT_EQ(g->liveCount, 0);

    auto noRadius = LoadText("generator\nflow , 0 , 0 , 20\n");
    noRadius->ResetAll(1);
    Step(*noRadius, 0.05f);
    EXPECT_EQ(noRadius->liveCount, 1);
    Step(*noRadius, 0.05f);  // the old one dies, a new one is born
    EXPECT_EQ(noRadius->liveCount, 1);
}

TEST_F(EmitterTest, FloorsBounceOrHoldTheHeight) {
    for (bool bounce : {true, false}) {
        auto g = LoadText(Emitter(20, 4));
        g->ResetAll(1);
        g->bounce = bounce;
        g->SetFloorAll(-1.0f);
        Step(*g, 0.05f, {0.6f, -0.8f, 0});
        g->SetEnabledAll(false);
        ParticleRecord p;
        g->ForEachLive([&](const ParticleRecord& r) { p = r; });
        const Vector3 v = p.velocity;  // (0.12, -0.16, 0) a step
        for (int i = 0; i < 10; ++i) Step(*g, 0.05f);
        g->ForEachLive([&](const ParticleRecord& r) { p = r; });
        if (bounce) {
            EXPECT_GT(p.velocity.y, 0);
            EXPECT_NEAR(p.velocity.y, -v.y * 0.65f, 1e-5f);
        } else {
            EXPECT_GT(p.position.y, -1.0f);              // kept its height above the floor
            EXPECT_NEAR(p.position.x, 11 * v.x, 1e-3f);  // still sliding
        }
    }
}

TEST_F(EmitterTest, AnUpVectorAlongTheDirectionStillGivesAFrame) {
    auto g = LoadText(Emitter(100) + "angle , 0 , 0 , 30 , 30\n");
    g->ResetAll(1);
    Step(*g, 0.05f, {1, 0, 0}, {1, 0, 0});
    Step(*g, 0.05f, {0, 0, 0}, {1, 0, 0});
    ASSERT_EQ(g->liveCount, 10);
    g->ForEachLive([&](const ParticleRecord& p) {
        EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.velocity.y) && std::isfinite(p.velocity.z));
        EXPECT_NEAR(p.velocity.Length(), 0.5f, 1e-4f);
    });
}

TEST_F(EmitterTest, ClonesCopyTheSettingsButNoParticles) {
    auto g = LoadText(Emitter(20) + "generator\n" + Emitter(40).substr(10), true);
    g->ResetAll(1);
    g->SetGravityAll(-3);
    Step(*g, 0.05f);
    std::unique_ptr<ParticleGenerator> copy(g->Clone());
    ASSERT_NE(copy->next, nullptr);
    EXPECT_EQ(copy->LiveCountAll(), 0);
    EXPECT_EQ(copy->next->gravity, -3);
    EXPECT_NE(copy->next->quadBuffer, nullptr);
    EXPECT_EQ(copy->next->flow.Evaluate0(0), 40);
}

class ParticleDrawTest : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        SeedRand(3);
        renderStateWord = 0;  // every state is sent at the first draw
        LookDownZ();
        renderDevice->SetTexture(0, 0);
    }
    // One particle 2 units wide at (0, 0, -10), standing still.
    std::unique_ptr<ParticleGenerator> OneParticle(const char* extra = "") {
        auto g = LoadText(std::string("generator\ngenblend , 302 , 303\nflow , 0 , 0 , 20\nangle , 0 , 0 , 0 , 0\n"
                                      "initvel , 0 , 0 , 0 , 0\nradius , 0 , 0 , 1\nradius , 9000 , 0 , 1\n"
                                      "alpha , 0 , 0 , 255\ncolor , 0 , 0 , 00ff00\n") +
                              extra,
                          true);
        g->ResetAll(1);
        g->Update({0, 0, -10}, {0, 1, 0}, {1, 0, 0}, 0.05f);
        g->SetEnabledAll(false);
        return g;
    }
    void Draw(ParticleGenerator& g, uint32_t colour, uint8_t alpha) {
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        g.Render(colour, alpha);
    }
    ScratchDirectory scratch;
};

TEST_F(ParticleDrawTest, QuadsFaceTheCameraInTheirColourOverrideAndAlpha) {
    auto g = OneParticle();
    ASSERT_EQ(g->liveCount, 1);
    Draw(*g, 0, 255);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x00FF00));
    EXPECT_TRUE(devtest::SameRgb(Pixel(5, 5), 0x000000));
    const int area = CountPixels(0x00FF00);
    EXPECT_NEAR(area, 7 * 7, 12);  // 2 units at distance 10: about 6.4 pixels a side
    EXPECT_EQ(renderStateWord, g->stateWord);

    Draw(*g, 0xFFFF0000, 255);  // the override wins, untinted and unscaled
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0xFF0000));
    Draw(*g, 0, 0);  // fully transparent
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x000000));
    Draw(*g, 0, 128);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x008000, 3));
}

TEST_F(ParticleDrawTest, FilledQuadsAreDrawnUntilRefilled) {
    auto g = OneParticle();
    g->FillBuffer();
    ASSERT_EQ(g->quadCount, 1);
    g->TranslateAll({20, 0, 0});  // moved off screen, but the filled quad stays where it was
    Draw(*g, 0, 255);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x00FF00));
    g->FillBuffer();
    Draw(*g, 0, 255);
    EXPECT_EQ(CountPixels(0x00FF00), 0);
}

// Where backgrounds are copied whole into the frame (no screen tiles to redraw), nothing is made ahead of
// the drawing: the quads drawn are those of where the particles are then.
TEST_F(ParticleDrawTest, WithBackgroundsCopiedWholeTheQuadsAreMadeWhenDrawn) {
    auto g = OneParticle();
    struct CopiedBackgrounds {
        CopiedBackgrounds() { old2dMode = 1; }
        ~CopiedBackgrounds() { old2dMode = 0; }
    } copied;
    g->FillBuffer();
    EXPECT_EQ(g->quadCount, 0);
    g->TranslateAll({20, 0, 0});  // moved off screen
    Draw(*g, 0, 255);
    EXPECT_EQ(CountPixels(0x00FF00), 0);
    g->TranslateAll({-20, 0, 0});
    Draw(*g, 0, 255);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x00FF00));
}

// The hammer's sparks in the sample game add their glow to what lies behind them and never darken it: drawn
// at part of their opacity (as they fade) over a grey, no channel of any pixel falls below the grey,
// and the sparks show warmer than it. Blended by their alpha on both sides, the grey behind them was scaled
// down by that alpha: the sparks showed as dark specks.
TEST_F(ParticleDrawTest, TheGamesSparksAddTheirGlowToWhatIsBehind) {
    auto g = LoadText(GameFileSeed("particles/sparks.txt"));
    g->ResetAll(1);
    g->Update({0, 0, -20}, {0, 1, 0}, {1, 0, 0}, 0.03f);
    g->SetEnabledAll(false);
    ASSERT_GT(g->liveCount, 0);
    constexpr int kLevel = 0x60;  // a mid grey: the sparks' glow does not saturate it to white
    constexpr uint32_t kGrey = kLevel * 0x010101u;
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000 | kGrey, 1.0f, 0);
    g->Render(0, 100);
    int darker = 0, warmer = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const uint32_t c = Pixel(x, y);
            const int r = int(c >> 16 & 0xFF), green = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            darker += std::min({r, green, b}) < kLevel - 3;
            warmer += r > kLevel + 20 && r > b + 20;
        }
    EXPECT_EQ(darker, 0);
    EXPECT_GT(warmer, 4);
}

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        SeedRand(5);
        ScratchDirectory::Write("e.txt", Emitter(20));
        frameClock.actFrameTime = 0.05;
    }
    void TearDown() override { ClearParticleSystems(); }
    ParticleSystem* Make(float life, float stop, bool registerIt = true) {
        return CreateParticleSystem("e.txt", {0, 0, 0}, life, stop, {0, 1, 0}, "tex", registerIt, 0, false);
    }
    ScratchDirectory scratch;
};

TEST_F(ParticleSystemTest, LifeAndStopTimesEndEmissionAndTheSystem) {
    std::unique_ptr<ParticleSystem> endless(Make(-1, -1, false));
    std::unique_ptr<ParticleSystem> stopping(Make(-1, 2, false));
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(endless->Update(0.05f));
        EXPECT_TRUE(stopping->Update(0.05f));
    }
    EXPECT_FALSE(endless->finished);
    EXPECT_TRUE(endless->generator->enabled);
    EXPECT_FALSE(stopping->finished);
    EXPECT_FALSE(stopping->generator->enabled);
    EXPECT_NEAR(stopping->generator->liveCount, 40, 1);  // 2 s of emission, all still alive

    // Life 3 in a registry of three: the finished one goes in that same pass, the next is still updated.
    const int a = Make(-1, -1)->id;
    const int b = Make(3, -1)->id;
    const int c = Make(-1, -1)->id;
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, b + 1);
    for (int i = 0; i < 59; ++i) UpdateParticleSystems();
    EXPECT_EQ(FindParticleSystem(b), 1);
    const int before = ParticleSystemById(c)->generator->liveCount;
    UpdateParticleSystems();
    EXPECT_EQ(FindParticleSystem(b), -1);
    EXPECT_EQ(RegisteredParticleSystemCount(), 2);
    EXPECT_EQ(ParticleSystemById(c)->generator->liveCount, before + 1);
}

TEST_F(ParticleSystemTest, RemovalByTagAndIdsNeverReused) {
    const int first = Make(-1, -1)->id;
    ParticleSystem* tagged = Make(-1, -1);
    tagged->ownerTag = 1;
    Make(-1, -1);
    RemoveParticleSystems(-1, 0);
    EXPECT_EQ(RegisteredParticleSystemCount(), 1);
    EXPECT_EQ(ParticleSystemById(tagged->id), tagged);
    const int next = Make(-1, -1)->id;
    EXPECT_EQ(next, first + 3);
    RemoveParticleSystems(next, 1);  // wrong tag
    EXPECT_NE(FindParticleSystem(next), -1);
    RemoveParticleSystems(next, 0);
    EXPECT_EQ(FindParticleSystem(next), -1);
    EXPECT_EQ(FindParticleSystem(-3), -1);
    EXPECT_TRUE(IsParticleSystemEnabled(12345));
    EXPECT_EQ(GetParticleSystemPos(12345).x, 0);
}

TEST_F(ParticleSystemTest, MoveToCarriesParticlesWhileSetPosMovesOnlyTheEmitter) {
    ParticleSystem* s = Make(-1, -1);
    for (int i = 0; i < 5; ++i) UpdateParticleSystems();
    auto xs = [&] {
        std::vector<float> out;
        s->generator->ForEachLive([&](const ParticleRecord& p) { out.push_back(p.position.x); });
        return out;
    };
    s->MoveTo({10, 0, 0});
    for (float x : xs()) EXPECT_EQ(x, 10);
    SetParticleSystemPos(s->id, {-5, 0, 0});
    for (float x : xs()) EXPECT_EQ(x, 10);
    EXPECT_EQ(GetParticleSystemPos(s->id).x, -5);
    StopParticleSystemById(s->id);
    EXPECT_FALSE(IsParticleSystemEnabled(s->id));
    StartParticleSystemById(s->id, -1);
    EXPECT_TRUE(IsParticleSystemEnabled(s->id));
    SetParticleSystemSpeedScale(s->id, 3);
    EXPECT_EQ(s->generator->speedScale, 3);
}

TEST_F(ParticleSystemTest, BoneEmittersFollowTheirSlotAndAreSteppedWithTheRegistry) {
    EXPECT_EQ(CreateObjectEmitter("missing.txt", -1, -1, ""), nullptr);  // the object only loses its emitter
    std::unique_ptr<ObjectEmitter> emitter(CreateObjectEmitter("e.txt", -1, -1, ""));
    ASSERT_NE(emitter, nullptr);
    emitter->position = {4, 5, 6};
    emitter->direction = {0, 1, 0};
    UpdateParticleSystems();
    emitter->Stop();
    UpdateParticleSystems();
    EXPECT_EQ(RegisteredParticleSystemCount(), 0);  // not registered, yet stepped: one particle at the bone
    const ParticleSystem* system = ObjectEmitterSystem(emitter.get());
    ASSERT_NE(system, nullptr);
    ASSERT_EQ(system->generator->liveCount, 1);
    system->generator->ForEachLive([](const ParticleRecord& p) { EXPECT_EQ(p.position.x, 4); });
    emitter->Start(-1);
    UpdateParticleSystems();
    EXPECT_EQ(system->generator->liveCount, 2);
    emitter.reset();
    UpdateParticleSystems();  // gone from the steps with its slot
}

}  // namespace
