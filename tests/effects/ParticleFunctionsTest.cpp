// The particle, snow, rain and cloth script functions as Lua 4.0 scripts call them: emitters driven step by
// step, registered systems by id, weather userdata and their collection, argument errors and refused rates.

#include <gtest/gtest.h>

#include "effects/Cloth.h"
#include "effects/ClothFunctions.h"
#include "effects/Particle.h"
#include "effects/ParticleFunctions.h"
#include "effects/Weather.h"
#include "foundation/Random.h"
#include "script/ScriptHooks.h"
#include "support/ScriptTestFixture.h"

namespace {

// Each test runs Lua text against the real script functions and then inspects the C++ objects
// behind it, reached through a global's userdata, a system's id or the current snow and rain
// pointers. A Run result of 0 means the script finished without an error, while ExpectScriptError
// checks the message of one that must fail. The fixture fills the global function groups before
// the base class starts, and adds the cloth functions once that is done. Registered systems and
// function groups outlive a single script, so TearDown clears both.
class ParticleFunctionsTest : public ScriptTest {
protected:
    void SetUp() override {
        scriptHostHooks.functionGroups[kScriptGroupParticle] = ParticleScriptFunctions();
        scriptHostHooks.functionGroups[kScriptGroupSnow] = SnowScriptFunctions();
        scriptHostHooks.functionGroups[kScriptGroupRain] = RainScriptFunctions();
        scriptHostHooks.functionGroups[kScriptGroupCloth] = ClothScriptFunctions();
        ScriptTest::SetUp();
        RegisterClothFunctions();  // as the game's start registers them, after the other groups
        // A fixed seed makes the random choices of the generators repeat from run to run.
        SeedRand(2);
        // A flow of 20 is twenty particles a second. The last radius key sets the lifetime, here
        // 60 seconds, so particles don't die of age within these short tests.
        ScratchDirectory::Write("g.txt",
                                "generator\nflow , 0 , 0 , 20\ninitvel , 0 , 0 , 10 , 10\nradius , 0 , 0 , 1\n"
                                "radius , 60000 , 0 , 1\n");
    }
    // Systems are removed while the script state still exists, and the groups are emptied last so
    // that later fixtures start without them.
    void TearDown() override {
        ClearParticleSystems();
        ScriptTest::TearDown();
        for (auto& group : scriptHostHooks.functionGroups) group = {};
    }
    static ParticleGenerator* GeneratorGlobal(const char* name) {
        lua4::GetGlobal(luaState, name);
        auto* g = static_cast<ParticleGenerator*>(lua4::ToUserdata(luaState, -1));
        // Drops the one value that GetGlobal pushed, leaving the Lua stack as it was found.
        lua4::SetTop(luaState, -2);
        return g;
    }
};

TEST_F(ParticleFunctionsTest, AGeneratorEmitsOnlyAfterParStartAndOnlyEnableOneEnables) {
    ASSERT_EQ(Run("p = CreateParticle('g.txt', 1)\n"
                  "ParUpdate(p, {x = 0, y = 0, z = 0})\n"),
              0);
    ParticleGenerator* g = GeneratorGlobal("p");
    ASSERT_NE(g, nullptr);
    // An update before ParStart emits nothing, and neither does one after a start with 0, checked
    // next.
    EXPECT_EQ(g->liveCount, 0);
    EXPECT_NE(g->quadBuffer, nullptr);
    ASSERT_EQ(Run("ParStart(p, 0) ParUpdate(p, {x = 0, y = 0, z = 0})"), 0);
    EXPECT_EQ(g->liveCount, 0);
    // The direction and up vectors are optional; the earlier updates passed only a position.
    ASSERT_EQ(Run("ParStart(p, 1) ParUpdate(p, {x = 0, y = 0, z = 0}, {x = 1, y = 0, z = 0}, {x = 0, y = 1, z = 0})"),
              0);
    EXPECT_EQ(g->liveCount, 1);
    ASSERT_EQ(Run("ParEnable(p, 2) ParSetOpacity(p, 0.25)"), 0);
    // 2 disables the generator instead of counting as true.
    EXPECT_FALSE(g->enabled);
    EXPECT_EQ(g->opacity, 0.25f);
    ASSERT_EQ(Run("ParEnable(p, 1)"), 0);
    EXPECT_TRUE(g->enabled);
    ExpectScriptError("ParStart(nil, 1)", "bad argument #1 to \"ParStart\"");
    ExpectScriptError("ParUpdate(p, 5)", "bad argument #2 to \"ParUpdate\"");
    ExpectScriptError("CreateParticle('g.txt', 'x')", "bad argument #2 to \"CreateParticle\"");
    // The argument is userdata but of another kind, so the check looks at the type and not merely
    // at whether it is userdata.
    ExpectScriptError("ParStart(CreateSnow(), 1)", "bad argument #1 to \"ParStart\"");
}

TEST_F(ParticleFunctionsTest, PartEffectsAreRegisteredByIdAndRemoved) {
    ASSERT_EQ(Run("a = CreatePartEffect('g.txt', {x = 1, y = 2, z = 3}, 5, 'tex', 2, {x = 1, y = 0, z = 0})\n"
                  "b = CreatePartEffect('g.txt', {x = 0, y = 0, z = 0})\n"
                  "AddStaticParticle('g.txt', {x = 0, y = 0, z = 0}, 1)\n"
                  "AddStaticParticle('g.txt', 'someObject', 1)\n"
                  "c = CreatePartEffect('g.txt', 'someObject')\n"),
              0);
    // Ids count up from 1. An object name that finds nothing gives id 0 and registers no system.
    ExpectGlobals({{"a", "1"}, {"b", "2"}, {"c", "0"}});
    // The three are a, b and the static one placed by position; the two calls with the unknown
    // object name added none.
    EXPECT_EQ(RegisteredParticleSystemCount(), 3);
    ParticleSystem* a = ParticleSystemById(1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->life, 5);
    EXPECT_EQ(a->stopTime, 2);
    EXPECT_EQ(a->direction.x, 1);
    EXPECT_EQ(a->position.z, 3);
    ASSERT_EQ(Run("RemovePartEffect(1)"), 0);
    EXPECT_EQ(FindParticleSystem(1), -1);
    ASSERT_EQ(Run("RemoveAllStaticParticles()"), 0);
    // After a is removed, b and the static one remain, and both go: the call also removes systems
    // made by CreatePartEffect.
    EXPECT_EQ(RegisteredParticleSystemCount(), 0);
    // The second argument may be a position table or an object's name. A number is refused,
    // although Lua would readily turn it into a string.
    ExpectScriptError("CreatePartEffect('g.txt', 5)", "bad argument #2 to \"CreatePartEffect\"");
    ExpectScriptError("CreatePartEffect('g.txt', {x = 0, y = 0, z = 0}, 1, 't', 2, 7)",
                      "bad argument #6 to \"CreatePartEffect\"");
    ExpectScriptError("AddStaticParticle('g.txt', {x = 0, y = 0, z = 0})", "bad argument #3 to \"AddStaticParticle\"");
}

TEST_F(ParticleFunctionsTest, SnowAndRainTakeTheirArgumentsAndCollectionClearsTheCurrentOnes) {
    ASSERT_EQ(Run("s = CreateSnow()\nSnowStart(s, 10, 50, 0, 1, 2)\n"), 0);
    ASSERT_NE(currentSnow, nullptr);
    // The size is the optional last argument: left out it becomes 0.5, and the second call sets it
    // to 3.
    EXPECT_EQ(currentSnow->size, 0.5f);
    EXPECT_EQ(currentSnow->frequency, 10);
    ASSERT_EQ(Run("SnowStart(s, 10, 50, 0, 1, 2, 3)"), 0);
    EXPECT_EQ(currentSnow->size, 3);

    ASSERT_EQ(Run("r = CreateRain()\nRainSetColor(r, 1, 0, 0, 1)\n"
                  "RainStart(r, 100, 50, 0, 1, 2, 3, 4, {x = 0, y = -1, z = 0})\n"),
              0);
    ASSERT_NE(currentRain, nullptr);
    // Script colours arrive as red, green, blue, alpha from 0 to 1 and are packed with alpha on
    // top, so opaque red is 0xFFFF0000.
    EXPECT_EQ(currentRain->colour, 0xFFFF0000u);
    EXPECT_EQ(currentRain->lengthMax, 4);
    ExpectScriptError("RainStart(r, 100, 50, 0, 1, 2, 3, 4, 5)", "bad argument #9 to \"RainStart\"");
    // Rates that would never end the spawning are argument errors; nothing changes.
    ExpectScriptError("RainStart(r, 0, 50, 0, 1, 2, 3, 4, {x = 0, y = -1, z = 0})", "bad argument #2 to \"RainStart\"");
    ExpectScriptError("RainSetFrequency(r, -1)", "bad argument #2 to \"RainSetFrequency\"");
    ExpectScriptError("SnowSetFrequency(s, 0)", "bad argument #2 to \"SnowSetFrequency\"");
    // The refused calls stopped before storing anything, so the values from the last good calls
    // remain.
    EXPECT_EQ(currentRain->rate, 100);
    EXPECT_EQ(currentSnow->frequency, 10);

    // The globals were what kept the two objects alive. Once collected, the current pointers must
    // become null, or later weather updates would use freed memory.
    ASSERT_EQ(Run("s = nil r = nil"), 0);
    CollectScriptGarbage();
    EXPECT_EQ(currentSnow, nullptr);
    EXPECT_EQ(currentRain, nullptr);
}

TEST_F(ParticleFunctionsTest, ClothUpdateNeedsExactlySevenFiniteNumbers) {
    ASSERT_EQ(Run("ClothInit()"), 0);
    // The point is copied before any update, so later changes to the cloth don't move the
    // reference.
    const Vector3 rest = cloth.points[5][10];
    for (const char* call :
         {"ClothUpdate(400, 300, 3, -0.01, 0.9, 0.5)", "ClothUpdate(400, 300, 3, -0.01, 0.9, 0.5, 0, 1)",
          "ClothUpdate(400, 300, 3, -0.01, 0.9, 0.5, 0/0)"}) {
        // Six numbers, eight numbers and a NaN from 0/0 are all ignored quietly: the script sees
        // no error and the point stays put.
        ASSERT_EQ(Run(call), 0) << call;
        EXPECT_EQ(cloth.points[5][10].y, rest.y) << call;
    }
    ASSERT_EQ(Run("ClothUpdate(400, 300, 3, 0.25, 0.9, 0.5, 0)"), 0);
    // The fourth number is subtracted from the point's height in this one update, and the sixth
    // becomes the stiffness.
    EXPECT_FLOAT_EQ(cloth.points[5][10].y, rest.y - 0.25f);
    EXPECT_EQ(cloth.stiffness, 0.5f);
    ASSERT_EQ(Run("ClothCalcNormals() ClothStop()"), 0);
}

}  // namespace
