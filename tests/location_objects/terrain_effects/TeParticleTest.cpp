// Particle emitters placed in a location (TE_PARTICLE) over the real particle systems: the floor above the
// terrain, the first generator's bounce, the editor's emission of a disabled emitter, the colour and tints,
// the detail gate, a duplicate with a system of its own, an emitter without a generator, the particles
// drawn from above with the location's light or smoke colour (smoke winning), and the light a moving effect
// carries following it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effects/Particle.h"
#include "effects/PlacedEffectParts.h"
#include "foundation/FrameClock.h"
#include "graphics/Lights.h"
#include "graphics/TextureCache.h"
#include "location/Location.h"
#include "location/LocationLook.h"
#include "location/LocationQueries.h"
#include "location_objects/terrain_effects/TeAnim.h"
#include "location_objects/terrain_effects/TeParticle.h"
#include "objects/Object3D.h"
#include "objects/ObjectEffects.h"
#include "objects/ObjectsHooks.h"
#include "support/DrawFixture.h"
#include "support/ScratchDirectory.h"
#include "support/TopDownView.h"

namespace {

// A generator that emits 40 particles a second straight along its direction, 2 units wide, in green.
std::string Emitter() {
    // The text ends in a newline, so Emitter() + Emitter() reads as two generators one after the
    // other. The colour test looks for the exact text 00ff00 in it, so that spelling has to stay.
    return "generator\nflow , 0 , 0 , 40\nangle , 0 , 0 , 0 , 0\ninitvel , 0 , 0 , 10 , 10\nradius , 0 , 0 , 2\n"
           "radius , 100000 , 0 , 2\nalpha , 0 , 0 , 255\ncolor , 0 , 0 , 00ff00\n";
}

// Every test runs on the drawing fixture's device, with a small location and global settings that
// are put back afterwards. Effects are locals of the test bodies, so they are gone before TearDown
// runs and before the location they point at is destroyed.
class TeParticleTest : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        // This hook has to be set before Make loads a definition: System() unwraps the kind of
        // particles that NewPlacedParticles creates.
        objectEffectHooks.newParticles = NewPlacedParticles;
        ScratchDirectory::Write("fx/two.gen", Emitter() + Emitter());
        // Two by two squares of 10 around the origin, so the vertices run from -10 to 10 and the
        // one at index (2, 2) is the far corner.
        location.CreateGrid(2, 2, 10, 10, 1);
        // The corner at (10, 10) raised: the ground under (5, 5) is at 2.
        location.Grid().VertexAt(2, 2)->position.y = 4;
        // The detail flags and the editor switch are globals shared with other tests, so their
        // values are kept here for TearDown. The defaults set here open the detail gate and turn
        // the editor off.
        savedDetail = fxDetailFlags;
        fxDetailFlags = 31;
        savedEditor = locationEditorEnabled;
        locationEditorEnabled = 0;
        // At 40 particles a second a frame of 0.05 s is worth 2 particles for each generator, so
        // the ten ticks used below give about 20 from each.
        frameClock.actFrameTime = 0.05;
    }
    void TearDown() override {
        objectEffectHooks = ObjectEffectHooks{};
        fxDetailFlags = savedDetail;
        locationEditorEnabled = savedEditor;
        frameClock = FrameClock{};
        textureCache.Clear();
        // The base fixture goes last, the reverse of SetUp, so the texture cache is emptied before
        // the base undoes its own set-up.
        DrawTest::TearDown();
    }
    // Each call overwrites the same definition file, which works because Load has read it before
    // the next call. The location is set before loading, and the effect is returned without a
    // position of its own.
    std::unique_ptr<TeParticle> Make(const std::string& text) {
        ScratchDirectory::Write("te/p.txt", text);
        auto effect = std::make_unique<TeParticle>();
        effect->SetLocation(&location);
        effect->Load("te/p.txt");
        return effect;
    }
    static ParticleSystem* System(const TeParticle& effect) { return PlacedParticlesSystem(effect.Particles()); }

    ScratchDirectory scratch;
    Location location;
    uint32_t savedDetail = 0;
    uint8_t savedEditor = 0;
};

// A minLevel of -1000000 counts as no floor, the same as leaving the key out, and gives -1e7. Any
// other value in the table is added to the ground height: with the ground at 2, a minLevel of 2
// puts the floor at 4.
TEST_F(TeParticleTest, TheFloorStandsAboveTheTerrainUnderTheEmitter) {
    const float ground = location.Queries().HeightAt(5, 5);
    ASSERT_GT(ground, 0);  // the raised corner lifts the ground there
    struct Case {
        const char* minLevel;
        float floor;
    } cases[] = {
        {"", -1e7f},
        {"(minLevel -1000000)", -1e7f},
        {"(minLevel 0)", ground},
        {"(minLevel 2)", ground + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minLevel);
        auto effect = Make(std::string("(name \"fx/two.gen\")") + c.minLevel);
        // The floor depends on the ground under the emitter, so moving it after loading must work
        // the floor out again for the new place.
        effect->SetPosition({5, 0, 5});
        ASSERT_NE(System(*effect), nullptr);
        // Each generator owns the next one, and the floor has to reach the whole chain, not just
        // its head.
        for (const ParticleGenerator* g = System(*effect)->generator.get(); g; g = g->next.get())
            EXPECT_FLOAT_EQ(g->floorY, c.floor);
    }
}

TEST_F(TeParticleTest, OnlyTheFirstGeneratorBouncesAndGravityReachesThemAll) {
    auto effect = Make("(name \"fx/two.gen\")(bounce 1)(gravity -3)");
    const ParticleGenerator* first = System(*effect)->generator.get();
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->bounce, 1);
    EXPECT_EQ(first->next->bounce, 0);
    EXPECT_FLOAT_EQ(first->next->gravity, -3);
}

// Emission is allowed by either the enabled flag or the editor. Leaving the editor must therefore
// silence the emitter again, since its own flag is still off, until SetEnabled turns that on.
TEST_F(TeParticleTest, ADisabledEmitterEmitsOnlyWhileTheEditorIsOn) {
    auto effect = Make("(name \"fx/two.gen\")(disable 1)(importantForGame 1)");
    EXPECT_FALSE(effect->IsEnabled());
    EXPECT_FALSE(effect->Particles()->Emitting());
    for (int i = 0; i < 10; ++i) effect->TickVisible();
    EXPECT_EQ(effect->Particles()->LiveCount(), 0);
    effect->SetEditorMode(true);
    EXPECT_TRUE(effect->Particles()->Emitting());
    for (int i = 0; i < 10; ++i) effect->TickVisible();
    EXPECT_GT(effect->Particles()->LiveCount(), 0);
    effect->SetEditorMode(false);
    EXPECT_FALSE(effect->Particles()->Emitting());
    effect->SetEnabled(true);
    EXPECT_TRUE(effect->Particles()->Emitting());
}

TEST_F(TeParticleTest, AColourOfZeroKeepsTheGeneratorsOwnAndTheTintsReachEveryGenerator) {
    auto own = Make("(name \"fx/two.gen\")(color 0 0 0 0)");
    auto red = Make("(name \"fx/two.gen\")(color 1 0 0 1)(telight 1)(useSmokeColor 1)");
    float ownColour[3], redColour[3];
    // The definition gives colours from 0 to 1 and the generator holds them from 0 to 255, so a
    // red of 1 is read back as 255.
    System(*own)->generator->color.Evaluate(0, ownColour);
    System(*red)->generator->color.Evaluate(0, redColour);
    EXPECT_FLOAT_EQ(ownColour[1], 255);  // green, as the file says
    EXPECT_FLOAT_EQ(redColour[0], 255);
    EXPECT_FLOAT_EQ(redColour[1], 0);
    for (const ParticleGenerator* g = System(*red)->generator.get(); g; g = g->next.get()) {
        EXPECT_EQ(g->lightTint, 1);
        EXPECT_EQ(g->smokeTint, 1);
    }
    EXPECT_EQ(System(*own)->generator->smokeTint, 0);
}

// The value 23 is 31 with the bit of value 8 cleared, which is enough to stop an ordinary emitter,
// while an important one runs even with no bits set. The last two rows call only Tick, as for an
// effect out of view, and there alwaysUpdate makes the difference.
TEST_F(TeParticleTest, TheDetailGateStopsUnimportantEmittersAndAlwaysUpdateRunsThemOffScreen) {
    struct Case {
        const char* text;
        uint32_t detail;
        bool drawn;  // TickVisible as well as Tick
        bool runs;
    } cases[] = {
        {"", 31, true, true},
        {"", 23, true, false},
        {"(importantForGame 1)", 0, true, true},
        {"", 31, false, false},
        {"(alwaysUpdate 1)", 31, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " " << c.detail << " " << c.drawn);
        // Set before Make, so the flags hold while the effect loads as well as while it ticks.
        fxDetailFlags = c.detail;
        auto effect = Make(std::string("(name \"fx/two.gen\")") + c.text);
        for (int i = 0; i < 10; ++i) {
            effect->Tick();
            if (c.drawn) effect->TickVisible();
        }
        EXPECT_EQ(effect->Particles()->LiveCount() > 0, c.runs);
    }
}

TEST_F(TeParticleTest, ADuplicateHasASystemOfItsOwnAndNoGeneratorMakesNone) {
    auto effect = Make("(name \"fx/two.gen\")(speed 2)(importantForGame 1)(minLevel 2)(width 3)(height 4)");
    for (int i = 0; i < 5; ++i) effect->TickVisible();
    std::unique_ptr<TeParticle> copy(static_cast<TeParticle*>(effect->Duplicate()));
    ASSERT_NE(copy->Particles(), nullptr);
    EXPECT_NE(copy->Particles(), effect->Particles());
    EXPECT_EQ(copy->Particles()->LiveCount(), 0);  // no live particles of the original
    // Not everything is carried over: the copy is back at speed 1 and no longer important for the
    // game, though the original had 2 and 1, while minLevel stays at 2.
    EXPECT_FLOAT_EQ(copy->speed, 1);
    EXPECT_FALSE(copy->importantForGame);
    EXPECT_FLOAT_EQ(copy->minLevel, 2);
    EXPECT_FLOAT_EQ(copy->frame.boxMax.z, 12);
    effect.reset();  // the copy's system outlives the original's
    // Editor mode makes the copy emit whatever its enabled flag says, so this checks only that its
    // system still works alone.
    copy->SetEditorMode(true);
    for (int i = 0; i < 5; ++i) copy->TickVisible();
    EXPECT_GT(copy->Particles()->LiveCount(), 0);

    // Without a name there is no particle system, so ticking, enabling and drawing must all cope
    // with a null one, and the enabled flag must still change.
    auto none = Make("(width 2)");
    EXPECT_EQ(none->Particles(), nullptr);
    none->TickVisible();
    none->SetEnabled(false);
    none->Render(1, 0);
    EXPECT_FALSE(none->IsEnabled());
}

TEST_F(TeParticleTest, TheParticlesAreDrawnInTheFirstTransparentPassOnly) {
    LookStraightDown(renderDevice);
    auto effect = Make("(name \"fx/two.gen\")(importantForGame 1)");
    effect->SetPosition({0, 0, 0});
    for (int i = 0; i < 10; ++i) effect->TickVisible();
    ASSERT_GT(effect->Particles()->LiveCount(), 0);
    auto greenPixels = [&](int pass) {
        // Colour and depth are cleared before each pass, so a count holds only what that pass drew
        // and the order of the checks does not matter.
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        effect->Render(pass, 0);
        int count = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) count += (Pixel(x, y) & 0x00FF00) > 0x008000;
        return count;
    };
    EXPECT_GT(greenPixels(1), 0);
    EXPECT_EQ(greenPixels(0), 0);
    EXPECT_EQ(greenPixels(2), 0);  // the box leaves only depth
}

TEST_F(TeParticleTest, TheParticlesTakeTheLightColourOrTheSmokeColourAndSmokeWins) {
    LookStraightDown(renderDevice);
    std::string white = Emitter();
    // White has every channel, so a channel missing on screen was taken away by the tint. If
    // 00ff00 were not in the text, find would return npos and replace would throw.
    white.replace(white.find("00ff00"), 6, "ffffff");
    ScratchDirectory::Write("fx/white.gen", white);
    SetCurrentLocation(&location);
    // Light is red and smoke is blue, so the channel that lights up tells which of the two was
    // used. The light colour runs from 0 to 1, the smoke colour from 0 to 255.
    location.SetLightColor(Vector3{1, 0, 0});
    location.Look().SetSmokeColor(0, 0, 255);
    // Pixels of the particles where the channel (16 red, 8 green, 0 blue) stands out and the others are dark.
    auto pixelsOf = [&](TeParticle& effect, int channel) {
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        effect.Render(1, 0);
        int count = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // For channel 16 a pixel of 0xC01010 counts, as its red is above 0x80 and the
                // others are below 0x30. A grey 0xC0C0C0 counts for no channel.
                const uint32_t p = Pixel(x, y);
                bool others = true;
                for (int c : {16, 8, 0})
                    if (c != channel) others &= ((p >> c) & 0xFF) < 0x30;
                count += ((p >> channel) & 0xFF) > 0x80 && others;
            }
        return count;
    };
    struct Case {
        const char* keys;
        int channel;  // -1: white, every channel lit
    } cases[] = {
        {"", -1},
        {"(telight 1)", 16},
        {"(useSmokeColor 1)", 0},
        {"(telight 1)(useSmokeColor 1)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        auto effect = Make(std::string("(name \"fx/white.gen\")(importantForGame 1)") + c.keys);
        effect->SetPosition({0, 0, 0});
        for (int i = 0; i < 10; ++i) effect->TickVisible();
        ASSERT_GT(effect->Particles()->LiveCount(), 0);
        if (c.channel < 0) {
            // Untinted: grey to white, never one channel alone.
            for (int channel : {16, 8, 0}) EXPECT_EQ(pixelsOf(*effect, channel), 0) << channel;
            renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
            effect->Render(1, 0);
            // The zero counts above would also hold on an empty screen, so this makes sure that
            // some pixels are no longer black.
            EXPECT_LT(CountPixels(0), kSize * kSize);
            continue;
        }
        EXPECT_GT(pixelsOf(*effect, c.channel), 0);
        for (int other : {16, 8, 0}) {
            if (other != c.channel) {
                EXPECT_EQ(pixelsOf(*effect, other), 0) << other;
            }
        }
    }
    // The location belongs to the fixture and ends with the test, so the global must not go on
    // pointing at it.
    SetCurrentLocation(nullptr);
}

// The two places are about 699 apart, far beyond the light's range of 50, so a search at one can
// never find a light standing at the other.
TEST_F(TeParticleTest, TheLightOfAMovingEffectFollowsItAndGoesOutWithIt) {
    LightManager lights;
    lights.Reset();
    location.ObjectLighting().SetManager(&lights);
    ScratchDirectory::Write("te/lamp.txt", "(width 4)(height 4)(light (color 1 0 0) (range 50))");
    auto lamp = std::make_unique<TeAnim>();
    lamp->SetLocation(&location);
    lamp->Load("te/lamp.txt");
    ASSERT_NE(lamp->light, nullptr);
    EXPECT_EQ(lights.NumLights(), 1);
    const Vector3 here{6, 1, 7}, there{500, 1, 500};
    for (int i = 0; i < 2; ++i) {
        // The second round swaps the places, so it also shows that the light has left the spot
        // where the first round found it.
        const Vector3 at = i == 0 ? here : there, away = i == 0 ? there : here;
        lamp->PlaceAt(at);
        lamp->UpdateCells();
        lamp->UpdateLight();
        EXPECT_EQ(lights.SelectNear(at, 1, 8), 1);
        EXPECT_EQ(lights.SelectNear(away, 1, 8), 0);
    }
    // The loop left the lamp at the second place, so that is where a light still burning would be
    // found.
    lamp->light->SwitchOff();
    EXPECT_EQ(lights.SelectNear(there, 1, 8), 0);
    lamp.reset();  // the light leaves the location with its effect
    EXPECT_EQ(lights.NumLights(), 0);
    // The manager is a local of this test while the location lives on in the fixture, so it is
    // detached before it goes out of scope.
    location.ObjectLighting().SetManager(nullptr);
}

}  // namespace
