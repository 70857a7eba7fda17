// The particle effect: its emission time and dying out, immortal prototypes, the direction it emits along,
// its colour key, resuming from a saved record, and its particles drawn on the real device.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effects/FxList.h"
#include "effects/FxParticle.h"
#include "effects/Particle.h"
#include "foundation/FrameClock.h"
#include "foundation/Random.h"
#include "graphics/DisplayMode.h"
#include "support/DrawFixture.h"
#include "support/ScratchDirectory.h"

namespace {

// Each test writes a small effect file into a scratch directory, has the real effect maker load
// it, then steps the result by hand and looks at its particle system. All effects share one
// generator text, g.txt, and differ only in the keys passed to Make. Time passes only through
// Advance, which reads the global frame clock fixed here at 0.05 s a step. The base fixture
// supplies the device whose pixels are read back.
class FxParticleTest : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        SeedRand(4);
        // The clock is global, so it is copied before the step is changed and put back in
        // TearDown; otherwise the 0.05 s would leak into later tests.
        saved = frameClock;
        frameClock.actFrameTime = 0.05;
        // Still particles 2 units wide that live 0.2 s.
        ScratchDirectory::Write("g.txt",
                                "generator\ngenblend , 302 , 303\nflow , 0 , 0 , 20\nradius , 0 , 0 , 1\n"
                                "radius , 200 , 0 , 1\nalpha , 0 , 0 , 255\ncolor , 0 , 0 , 00ff00\n");
    }
    void TearDown() override { frameClock = saved; }
    // Rewrites e.fxparticle on every call. Returns null when the maker yields nothing or another
    // kind of effect, which made then deletes.
    std::unique_ptr<FxParticle> Make(const std::string& keys) {
        ScratchDirectory::Write("e.fxparticle", "(name \"g.txt\")(width 2)(height 4)" + keys + "\n");
        std::unique_ptr<Fx> made(maker.CreateFx("e.fxparticle", false));
        auto* fx = dynamic_cast<FxParticle*>(made.get());
        if (!fx) return nullptr;
        // Ownership is let go only once the cast has succeeded, so exactly one pointer ever owns
        // the effect.
        made.release();
        return std::unique_ptr<FxParticle>(fx);
    }
    ScratchDirectory scratch;
    FxList maker;
    FrameClock saved;
};

TEST_F(FxParticleTest, WithoutALifeTimeItEmitsOnceThenDiesOutDrawingItsParticles) {
    auto fx = Make("");
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(fx->IsTransparent());
    fx->Start({0, 0, -10}, {0, 1, 0}, nullptr);
    EXPECT_TRUE(fx->IsRunning());
    EXPECT_TRUE(fx->Advance());
    EXPECT_EQ(fx->System()->generator->liveCount, 1);
    EXPECT_FALSE(fx->System()->generator->enabled);

    LookDownZ();
    renderStateWord = 0;
    renderDevice->SetTexture(0, 0);
    fx->Render(1, 0);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x00FF00));
    // Without this clear the green pixel of the first drawing would still be there, and the red
    // could not be credited to the tint.
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    fx->Render(1, 0xFFFF0000);  // a tint replaces the colours
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0xFF0000));

    // Particles of 0.2 s at 0.05 s a step last about 4 advances, well under the 10 allowed; the
    // cap of 50 keeps a never-ending effect from hanging the test.
    int advances = 0;
    while (fx->Advance() && advances < 50) ++advances;
    EXPECT_LT(advances, 10);
    EXPECT_FALSE(fx->IsRunning());

    auto negative = Make("(lifeTime -1)");
    negative->Start({0, 0, 0}, {0, 1, 0}, nullptr);
    EXPECT_FALSE(negative->Advance());
}

TEST_F(FxParticleTest, ImmortalPrototypesGiveImmortalClones) {
    auto prototype = Make("(immortal)(lifeTime 2)");
    EXPECT_EQ(prototype->lifeTime, 2);
    std::unique_ptr<FxParticle> clone(prototype->Clone());
    EXPECT_EQ(clone->lifeTime, 1e9f);
    EXPECT_NE(clone->System(), prototype->System());
    EXPECT_EQ(clone->System()->id, 0);
    // A saved immortal effect stays so; a mortal one keeps what its age left.
    SavedEffectRecord record;
    record.time = 1.5f;
    record.position = {1, 2, 3};
    clone->Resume(record, nullptr);
    EXPECT_EQ(clone->lifeTime, 1e9f);
    EXPECT_EQ(clone->System()->position.z, 3);
    auto mortal = Make("(lifeTime 5)");
    std::unique_ptr<FxParticle> copy(mortal->Clone());
    copy->Resume(record, nullptr);
    // The saved age is taken off the file's life: 5 - 1.5 = 3.5.
    EXPECT_FLOAT_EQ(copy->lifeTime, 3.5f);
    EXPECT_TRUE(copy->Finish());
    EXPECT_EQ(copy->lifeTime, -1);
    EXPECT_FALSE(copy->System()->generator->enabled);
}

TEST_F(FxParticleTest, DirectionColourAndPlacement) {
    auto vertical = Make("(alwaysVertical 1)(color 0 0 0 0)");
    vertical->SetDirection({1, 0, 0});
    EXPECT_EQ(vertical->System()->direction.y, 1);
    EXPECT_EQ(vertical->boxMin.x, -1);  // half the width
    EXPECT_EQ(vertical->boxMin.z, -4);
    float rgb[3];
    vertical->System()->generator->color.Evaluate(0, rgb);
    EXPECT_EQ(rgb[1], 255);  // a colour of zeros changes nothing

    auto red = Make("(color 1 0 0 0.5)(minLevel 0.5)");
    red->SetDirection({1, 0, 0});
    EXPECT_EQ(red->System()->direction.x, 1);
    red->System()->generator->color.Evaluate(0, rgb);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 0);
    // An alpha factor of 0.5 on the generator's 255 gives 127.5; the tolerance accepts rounding to
    // 127 or 128.
    EXPECT_NEAR(red->System()->generator->alpha.Evaluate0(0), 127.5f, 0.6f);
    EXPECT_EQ(red->System()->generator->floorY, 0.5f);  // no location: the height as given

    red->Start({0, 0, 0}, {0, 1, 0}, nullptr);
    red->Advance();
    red->SetPosition({5, 0, 0});  // the particles stay
    red->System()->generator->ForEachLive([](const ParticleRecord& p) { EXPECT_EQ(p.position.x, 0); });
    // The system stands at x 5, so moving to 8 is an offset of 3, and particles left at 0 end at
    // 3.
    red->MoveTo({8, 0, 0});  // carried along by the same offset
    red->System()->generator->ForEachLive([](const ParticleRecord& p) { EXPECT_EQ(p.position.x, 3); });
}

}  // namespace
