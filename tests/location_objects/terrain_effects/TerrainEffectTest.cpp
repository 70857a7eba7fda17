// What every terrain effect shares: the frame's world matrix and its cache, the editor's turns and scale
// steps, picking against the box's two triangles, the texture frames from the definition keys, the update
// gate, the common keys with the lit corner colours, and copying from another class.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/Angles.h"
#include "foundation/Random.h"
#include "graphics/TextureCache.h"
#include "location/Location.h"
#include "location_objects/terrain_effects/TerrainEffect.h"
#include "support/ScratchDirectory.h"

namespace {

// The smallest effect a test can make: the common keys, a flip-book and a box of its own, counting how
// often its animation runs.
class ProbeEffect : public TerrainEffect {
public:
    explicit ProbeEffect(uint32_t bit = 0x20000000, TeUpdateRate rate = TeUpdateRate::kPerStep)
        : TerrainEffect("PROBE", bit) {
        updateRate = rate;
    }
    bool Load(const char* file) override {
        frames.BeginLoad();
        ReadDefinition(file, [this](const char* key, ParconCursor& values) {
            if (std::strcmp(key, "_maxForceAlpha") == 0)
                ReadForceAlphaKey(values);
            else if (!ReadCommonKey(key, values))
                frames.ReadKey(key, values, true);
        });
        frames.EndLoad();
        frame.SetBox({-1, -1, -1}, {1, 1, 1});
        ApplyColours();
        return true;
    }
    TeAnimFrames frames;
    int runs = 0;
    float lastDt = 0;

protected:
    TerrainEffect* NewOfSameClass() const override { return new ProbeEffect(0x20000000); }
    void CopyClassBody(const TerrainEffect& other) override {
        TerrainEffect::CopyClassBody(other);
        frames.ShareFrom(static_cast<const ProbeEffect&>(other).frames);
    }
    void Animate(float dt) override {
        ++runs;
        lastDt = dt;
        frames.Advance(dt);
    }
};

bool Near(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

Vector3 Apply(const Matrix4x3& m, Vector3 p) {
    Matrix4x3::TransformPoint(m, p);
    return p;
}

class TerrainEffectTest : public ::testing::Test {
protected:
    void TearDown() override { textureCache.Clear(); }
    // A probe loaded from a definition of that text.
    std::unique_ptr<ProbeEffect> Make(const std::string& text) {
        ScratchDirectory::Write("te/probe.txt", text);
        auto effect = std::make_unique<ProbeEffect>();
        effect->Load("te/probe.txt");
        return effect;
    }
    ScratchDirectory scratch;
};

TEST_F(TerrainEffectTest, TheWorldMatrixTurnsLocalZUpAndMinusYAlongTheDirection) {
    // Local (x, y, z) lands at position + x*scale.x*s + z*scale.y*u - y*scale.z*d.
    struct Case {
        Vector3 direction, scale, position;
        Vector3 s, u, d;  // the frame's side, up and (unit) direction
    } cases[] = {
        {{0, 0, 1}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 5}, {2, 3, 4}, {10, 20, 30}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{1, 0, 0}, {1, 2, 1}, {-5, 0, 5}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        ProbeEffect effect;
        effect.SetDirection(c.direction);
        effect.SetScale(c.scale);
        effect.SetPosition(c.position);
        const Matrix4x3& m = effect.frame.GetWorldMatrix();
        const Vector3 local{0.5f, 0.25f, 2};
        const Vector3 expected =
            c.position + c.s * (local.x * c.scale.x) + c.u * (local.z * c.scale.y) - c.d * (local.y * c.scale.z);
        EXPECT_TRUE(Near(Apply(m, local), expected)) << c.direction.x << " " << c.direction.z;
    }
}

TEST_F(TerrainEffectTest, TheMatrixIsRebuiltOnlyAfterAChangeAndStaysFiniteForADegenerateDirection) {
    ProbeEffect effect;
    effect.SetPosition({1, 2, 3});
    EXPECT_TRUE(Near(effect.frame.GetWorldMatrix().t, {1, 2, 3}));
    EXPECT_TRUE(effect.frame.matrixValid);
    // Writing the fields behind the cache's back changes nothing until a setter clears it.
    effect.frame.position = {9, 9, 9};
    EXPECT_TRUE(Near(effect.frame.GetWorldMatrix().t, {1, 2, 3}));
    effect.SetAngle(90);
    EXPECT_FALSE(effect.frame.matrixValid);
    EXPECT_TRUE(Near(effect.frame.GetWorldMatrix().t, {9, 9, 9}));
    for (const Vector3& direction : {Vector3{0, 0, 0}, Vector3{0, 1, 0}, Vector3{0, -3, 0}}) {
        effect.SetDirection(direction);
        const Matrix4x3& m = effect.frame.GetWorldMatrix();
        for (const auto& row : m.m)
            for (float v : row) EXPECT_TRUE(std::isfinite(v));
    }
}

TEST_F(TerrainEffectTest, RotateStepTurnsByTheStepsBits) {
    constexpr float kSnap = 1000;  // to the next multiple of 90 degrees
    struct Case {
        Vector3 direction;
        int step;
        float angle;
    } cases[] = {
        {{1, 0, 0}, 0, 0},
        {{1, 0, 0}, 1, 3},
        {{1, 0, 0}, -1, -3},
        {{1, 0, 0}, 6, 22.5f},
        {{1, 0, 0}, -6, -22.5f},
        {{1, 0, 0}, 4, 0},
        {{1, 0, 0}, 5, 0},
        {{1, 0, 0}, 14, 90},
        {{1, 0, 0}, -14, -90},
        {{0.9f, 0, 0.44f}, 14, kSnap},
        {{0.9f, 0, 0.44f}, -14, kSnap},
    };
    for (const Case& c : cases) {
        ProbeEffect effect;
        effect.SetDirection(c.direction);
        const float turned = effect.RotateStep(c.step);
        const float before = HeadingDeg(c.direction), after = HeadingDeg(effect.GetDirection());
        EXPECT_NEAR(AngleDifference(before + turned, after), 0, 1e-2f) << "step " << c.step;
        if (c.angle == kSnap) {
            EXPECT_NEAR(std::remainder(after, 90.0f), 0, 1e-2f) << "step " << c.step;
            EXPECT_LE(std::fabs(turned), 90);
            EXPECT_GT(turned * static_cast<float>(c.step), 0);
        } else {
            EXPECT_FLOAT_EQ(turned, c.angle) << "step " << c.step;
        }
    }
}

TEST_F(TerrainEffectTest, EditScaleGrowsAndShrinksTheChosenAxesNeverBelowTheStep) {
    struct Case {
        Vector3 scale;
        int flags;
        Vector3 expected;
    } cases[] = {
        {{1, 1, 1}, 1 | 4, {1.1f, 1, 1}},
        {{1, 1, 1}, 1 | 2 | 8, {1, 1.1f, 1}},  // growing wins
        {{1, 1, 1}, 2 | 16, {1, 1, 0.9f}},
        {{0.1f, 1, 1}, 2 | 4, {0.1f, 1, 1}},  // at its step it stays
        {{0.15f, 1, 1}, 2 | 4, {0.1f, 1, 1}},
        {{1, 1, 1}, 4 | 8 | 16, {1, 1, 1}},  // neither grow nor shrink
        {{1, 2, 3}, 1 | 4 | 8 | 16, {1.1f, 2.1f, 3.1f}},
    };
    for (const Case& c : cases) {
        ProbeEffect effect;
        effect.SetScale(c.scale);
        (void)effect.frame.GetWorldMatrix();
        effect.EditScale(c.flags);
        EXPECT_TRUE(Near(effect.GetScale(), c.expected)) << "flags " << c.flags;
        EXPECT_FALSE(effect.frame.matrixValid);
    }
}

TEST_F(TerrainEffectTest, RayTestFindsTheNearerOfTwoHitsOrAnswersAtTheFirst) {
    auto effect = Make("");
    effect->SetDirection({0, 0, 1});
    // Local x, y, z become world x, z, -y: the first triangle lies in z = 1, the second in the plane x = z.
    struct Case {
        Vector3 start, end;
        bool hits;
        float hitZ;
    } cases[] = {
        {{-0.6f, 0.4f, 10}, {-0.6f, 0.4f, -10}, true, 1},      // both crossed: the first triangle is nearer
        {{-0.6f, 0.4f, -10}, {-0.6f, 0.4f, 10}, true, -0.6f},  // from the other side the second one is
        {{5, 5, 10}, {5, 5, -10}, false, 0},
    };
    for (const Case& c : cases) {
        Vector3 hit{99, 99, 99};
        float distance = 1e9f;
        EXPECT_EQ(effect->RayTest(c.start, c.end, &hit, &distance, nullptr), c.hits);
        EXPECT_EQ(effect->RayTest(c.start, c.end, nullptr, nullptr, nullptr), c.hits);
        if (!c.hits) continue;
        EXPECT_NEAR(hit.z, c.hitZ, 1e-4f);
        EXPECT_NEAR(distance, std::fabs(c.start.z - c.hitZ), 1e-3f);
        // A caller that already holds a nearer hit (the ground, another object) keeps it and its point.
        const Vector3 kept = hit;
        float nearer = distance - 1;
        EXPECT_FALSE(effect->RayTest(c.start, c.end, &hit, &nearer, nullptr));
        EXPECT_EQ(nearer, distance - 1);
        EXPECT_TRUE(Near(hit, kept));
    }
    // Moved away, it is no longer there.
    effect->SetPosition({100, 0, 0});
    EXPECT_FALSE(effect->RayTest({-0.6f, 0.4f, 10}, {-0.6f, 0.4f, -10}, nullptr, nullptr, nullptr));
}

TEST_F(TerrainEffectTest, MasksFrameTimesAndFramesMakeTheFlipBook) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
        std::vector<float> times;
    } cases[] = {
        {"(fileNameMask \"te/f%02d\" 3)", {"te/f00", "te/f01", "te/f02"}, {0.05f, 0.05f, 0.05f}},
        {"(fileNameMask \"te/f%02d\" 2 4)", {"te/f02", "te/f03", "te/f04"}, {0.05f, 0.05f, 0.05f}},
        {"(fileNameMask \"te/f%02d\" 3)(frameTime 5 0.3)", {"te/f00", "te/f01", "te/f02"}, {0.05f, 0.05f, 0.05f}},
        {"(frameTime 0 0.3)(fileNameMask \"te/f%d\" 2)(frameTime 1 0.3)", {"te/f0", "te/f1"}, {0.05f, 0.3f}},
        {"(frame \"te/a\" 0.5)(frame \"te/b\")", {"te/a", "te/b"}, {0.5f, 0.05f}},
        // A mask from data is no format: other conversions leave it as it stands.
        {"(fileNameMask \"te/%s%n\" 2)", {"te/%s%n", "te/%s%n"}, {0.05f, 0.05f}},
        {"(fileNameMask \"te/f%d\" 5 3)", {}, {}},
    };
    for (const Case& c : cases) {
        auto effect = Make(c.text);
        ASSERT_EQ(effect->frames.Count(), static_cast<int>(c.names.size())) << c.text;
        for (size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_STREQ(effect->frames.FrameName(static_cast<int>(i)), c.names[i].c_str()) << c.text;
            EXPECT_FLOAT_EQ(effect->frames.times[i], c.times[i]) << c.text;
        }
    }
    // The range is bounded, whatever the file asks.
    EXPECT_EQ(Make("(fileNameMask \"te/f%d\" 0 99999999)(frame \"te/x\")")->frames.Count(), TeAnimFrames::kMaxFrames);
}

TEST_F(TerrainEffectTest, FramesAdvanceInTurnOrAtRandomAndNothingHappensWithoutFrames) {
    auto effect = Make("(fileNameMask \"te/f%d\" 3)(frameTime 1 0.1)");
    const int expected[] = {1, 1, 2, 0, 1};  // frame 1 shows for two steps
    for (int frameIndex : expected) {
        effect->frames.Advance(0.05f);
        EXPECT_EQ(effect->frames.current, frameIndex);
    }
    // In random order the next frame may be the same one; every frame comes up.
    auto random = Make("(fileNameMask \"te/f%d\" 2)(randomanim 0)");
    random->frames.randomOrder = true;
    SeedRand(7);
    bool stayed = false, moved = false;
    for (int i = 0; i < 200; ++i) {
        const int before = random->frames.current;
        random->frames.Advance(0.05f);
        (random->frames.current == before ? stayed : moved) = true;
    }
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(moved);
    auto empty = Make("");
    empty->frames.Advance(1);
    EXPECT_EQ(empty->frames.current, 0);
    EXPECT_FALSE(empty->frames.Bind());
}

TEST_F(TerrainEffectTest, TheAnimationRunsOncePerStepOrFrameAndOffScreenOnlyWhenAskedTo) {
    struct Case {
        TeUpdateRate rate;
        bool alwaysUpdate, drawn;
        int runs;
    } cases[] = {
        {TeUpdateRate::kPerStep, false, true, 1},  {TeUpdateRate::kPerStep, false, false, 0},
        {TeUpdateRate::kPerStep, true, true, 1},   {TeUpdateRate::kPerStep, true, false, 1},
        {TeUpdateRate::kPerFrame, false, true, 1}, {TeUpdateRate::kPerFrame, false, false, 0},
        {TeUpdateRate::kPerFrame, true, true, 1},  {TeUpdateRate::kPerFrame, true, false, 1},
    };
    for (const Case& c : cases) {
        ScratchDirectory::Write("te/gate.txt", c.alwaysUpdate ? "(alwaysUpdate 1)" : "(alwaysUpdate 0)");
        ProbeEffect effect(0x20000000, c.rate);
        effect.Load("te/gate.txt");
        // One frame and one step of the location: every object ticks and steps, drawn ones again.
        effect.Tick();
        effect.Step();
        if (c.drawn) {
            effect.TickVisible();
            effect.StepVisible();
        }
        EXPECT_EQ(effect.runs, c.runs) << static_cast<int>(c.rate) << c.alwaysUpdate << c.drawn;
    }
    // An effect whose definition was never read animates nothing.
    ProbeEffect unloaded;
    unloaded.common.alwaysUpdate = true;
    unloaded.Step();
    EXPECT_EQ(unloaded.runs, 0);
}

TEST_F(TerrainEffectTest, CommonKeysSetTheFlagsAndTheCornersAreLitByTheLocation) {
    Location location;
    location.SetLightColor({0.5f, 1, 0.25f});
    ScratchDirectory::Write("te/keys.txt",
                            "(telight 1)(alwaysUpdate 1)(transparent 1)(_maxForceAlpha \"lo\")"
                            "(colorLeftTop 1 1 1 1)(colorRightTop 1 0 0 0.5)(colorRightBottom 0 1 0 1)"
                            "(colorLeftBottom 0.2 0.4 0.6 0.8)(unknownKey 3)");
    ProbeEffect effect;
    effect.SetLocation(&location);
    effect.alpha = 128;
    effect.Load("te/keys.txt");
    EXPECT_TRUE(effect.common.telight);
    EXPECT_TRUE(effect.common.alwaysUpdate);
    EXPECT_TRUE(effect.blended);
    EXPECT_EQ(effect.fadeAlpha, location.ForceAlphaLevel("FORCE_ALPHA_LO"));
    const float a = 128 / 255.0f;
    for (int i = 0; i < 4; ++i) {
        const uint32_t c = effect.common.baseColours[i];
        const auto channel = [&](int shift, float f) {
            return static_cast<uint32_t>(static_cast<float>((c >> shift) & 0xFF) * f);
        };
        EXPECT_EQ(effect.common.litColours[i],
                  channel(24, a) << 24 | channel(16, 0.5f) << 16 | channel(8, 1) << 8 | channel(0, 0.25f))
            << i;
    }
    EXPECT_EQ(effect.common.litColours[TeCommon::kLeftTop], 0x807FFF3Fu);
    // Without telight only the alpha changes.
    effect.common.telight = false;
    effect.ApplyColours();
    EXPECT_EQ(effect.common.litColours[TeCommon::kLeftTop], 0x80FFFFFFu);
    // Another word for the fade alpha never fades.
    ScratchDirectory::Write("te/keys.txt", "(_maxForceAlpha \"medium\")");
    effect.Load("te/keys.txt");
    EXPECT_EQ(effect.fadeAlpha, 255);
    effect.SetLocation(nullptr);
}

TEST_F(TerrainEffectTest, CopiesTakeTheClassPartOnlyFromTheSameClassAndShareTheFrames) {
    auto source = Make("(fileNameMask \"te/f%d\" 2)(telight 1)");
    source->SetPosition({4, 5, 6});
    source->SetDirection({1, 0, 0});
    (void)source->frame.GetWorldMatrix();
    source->alpha = 90;  // half faded out, with a fade level of its own
    source->fadeAlpha = 120;

    ProbeEffect other(0x40000000);
    other.SetPosition({7, 7, 7});
    other.CopyFromSameClass(*source);  // another class bit: nothing changes
    EXPECT_TRUE(Near(other.GetPosition(), {7, 7, 7}));
    EXPECT_FALSE(other.common.telight);
    EXPECT_FALSE(other.IsLoaded());

    std::unique_ptr<ProbeEffect> copy(static_cast<ProbeEffect*>(source->Duplicate()));
    EXPECT_EQ(copy->frames.Count(), 2);
    EXPECT_STREQ(copy->frames.FrameName(1), "te/f1");
    EXPECT_TRUE(Near(copy->GetPosition(), {4, 5, 6}));
    EXPECT_TRUE(Near(copy->GetDirection(), {1, 0, 0}));
    EXPECT_FALSE(copy->frame.matrixValid);
    EXPECT_TRUE(copy->common.telight);
    EXPECT_EQ(copy->fileName, "te/probe.txt");
    EXPECT_EQ(copy->GetCreateArgs(), "\"te/probe.txt\"");
    EXPECT_TRUE(copy->IsLoaded());
    // The alphas are the copy's own: it starts opaque with the usual fade level.
    const ProbeEffect fresh;
    EXPECT_EQ(copy->alpha, fresh.alpha);
    EXPECT_EQ(copy->fadeAlpha, fresh.fadeAlpha);
}

}  // namespace
