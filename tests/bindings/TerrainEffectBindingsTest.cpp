// The terrain effects' script functions from Lua 4.0: CreateTerrainEffect makes the named class from its
// definition and hands it to the editor, EnableParticle and EnableTEObj switch effects by id, name or group
// member.

#include <gtest/gtest.h>

#include <memory>

#include "bindings/GameBindings.h"
#include "location/Location.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/LocationModel.h"
#include "location_objects/ObjectGroup.h"
#include "location_objects/terrain_effects/TeAnim.h"
#include "location_objects/terrain_effects/TeParticle.h"
#include "script/ScriptHooks.h"
#include "support/ScriptTestFixture.h"

namespace {

class TerrainEffectBindingsTest : public ScriptTest {
protected:
    void SetUp() override {
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        ScriptTest::SetUp();
        location = std::make_unique<Location>();
        SetCurrentLocation(location.get());
        ScratchDirectory::Write("te/spark.txt", "(width 8)(height 8)(enabled 1)");
        ScratchDirectory::Write("te/smoke.txt", "(width 2)(height 2)");
    }
    void TearDown() override {
        SetCurrentLocation(nullptr);
        location.reset();
        scriptHostHooks.functionGroups[kScriptGroupGame] = {};
        ScriptTest::TearDown();
    }
    template <class T>
    T* Effect(int id) {
        return dynamic_cast<T*>(location->Placed().Find(PlacedObjectId{id}));
    }
    std::unique_ptr<Location> location;
};

TEST_F(TerrainEffectBindingsTest, CreateTerrainEffectMakesTheClassAndTheEditorHoldsIt) {
    auto* held = new LocationModel;
    AddPlacedObject(location.get(), held);
    location->Placed().heldObject = held;
    ASSERT_EQ(Run("a = CreateTerrainEffect(\"TE_ANIM\", \"te\\\\spark.txt\")"), 0) << ErrorLog();
    ExpectGlobals({{"a", "2"}});
    EXPECT_EQ(location->Placed().Find(PlacedObjectId{1}), nullptr);  // the model held before is dropped
    auto* sprite = Effect<TeAnim>(2);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->fileName, "te\\spark.txt");
    EXPECT_FLOAT_EQ(sprite->width, 8);
    EXPECT_EQ(sprite->Owner(), location.get());
    EXPECT_EQ(location->Placed().heldObject, sprite);
    EXPECT_EQ(location->CurrentObject(), sprite);
    location->Placed().heldObject = nullptr;  // placed by the editor

    // Case matters: a lower-case name makes nothing.
    ASSERT_EQ(Run("b = CreateTerrainEffect(\"te_anim\", \"te\\\\spark.txt\")\n"
                  "c = CreateTerrainEffect(\"TE_PARTICLE\", \"te\\\\smoke.txt\")\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"b", "nil"}, {"c", "3"}});
    ASSERT_NE(Effect<TeParticle>(3), nullptr);
    EXPECT_NE(Effect<TeAnim>(2), nullptr);
    // An unknown type makes nothing but still drops what the editor holds.
    ASSERT_EQ(Run("d = CreateTerrainEffect(\"NO_SUCH\")"), 0) << ErrorLog();
    ExpectGlobals({{"d", "nil"}});
    EXPECT_EQ(Effect<TeParticle>(3), nullptr);
    EXPECT_EQ(location->Placed().heldObject, nullptr);
    ExpectScriptError("CreateTerrainEffect({})", "bad argument #1 to \"CreateTerrainEffect\"");
    // Without a definition file the effect is made empty, never read from a file of no name.
    ASSERT_EQ(Run("f = CreateTerrainEffect(\"TE_ANIM\")"), 0) << ErrorLog();
    ExpectGlobals({{"f", "4"}});
    ASSERT_NE(Effect<TeAnim>(4), nullptr);
    EXPECT_FALSE(Effect<TeAnim>(4)->IsLoaded());

    SetCurrentLocation(nullptr);
    ASSERT_EQ(Run("e = CreateTerrainEffect(\"TE_ANIM\", \"te\\\\spark.txt\")"), 0) << ErrorLog();
    ExpectGlobals({{"e", "nil"}});
}

TEST_F(TerrainEffectBindingsTest, EnableParticleAndEnableTEObjSwitchEffectsByIdNameOrMember) {
    for (const char* line : {"CreateTerrainEffect(\"TE_PARTICLE\", \"te\\\\smoke.txt\")",
                             "CreateTerrainEffect(\"TE_ANIM\", \"te\\\\spark.txt\")",
                             "CreateTerrainEffect(\"TE_ANIM\", \"te\\\\spark.txt\")"}) {
        ASSERT_EQ(Run(line), 0) << ErrorLog();
        location->Placed().heldObject = nullptr;  // placed by the editor
    }
    location->Placed().Rename(Effect<TeAnim>(2), "Flame");
    auto* group = new ObjectGroup;
    group->Add(Effect<TeAnim>(2));
    group->Add(Effect<TeAnim>(3));
    ASSERT_EQ(Run("a = EnableParticle(1, nil, 0)\n"
                  "b = EnableParticle(1)\n"
                  "c = EnableParticle(2, nil, 1)\n"  // a sprite is no emitter
                  "EnableTEObj(\"flame\", 3)\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"a", "nil"}, {"b", "nil"}, {"c", "nil"}});
    EXPECT_FALSE(Effect<TeParticle>(1)->IsEnabled());
    EXPECT_FALSE(Effect<TeAnim>(2)->IsEnabled());  // the group's Flame, switched off without argument 3
    EXPECT_TRUE(Effect<TeAnim>(3)->IsEnabled());
    ASSERT_EQ(Run("a = EnableParticle(1, nil, 1)\nEnableTEObj(2, nil, 1)\nEnableTEObj(3)\n"), 0) << ErrorLog();
    ExpectGlobals({{"a", "1"}});
    EXPECT_TRUE(Effect<TeParticle>(1)->IsEnabled());
    EXPECT_TRUE(Effect<TeAnim>(2)->IsEnabled());
    EXPECT_FALSE(Effect<TeAnim>(3)->IsEnabled());
    ExpectScriptError("EnableTEObj({})", "bad argument #1 to \"EnableTEObj\"");
}

}  // namespace
