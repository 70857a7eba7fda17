// The script functions over items and model layers, reached through the game API's group.

#include <gtest/gtest.h>

#include "actors/Actors.h"
#include "bindings/GameBindings.h"
#include "effects/ModelLayer.h"
#include "foundation/Random.h"
#include "items/Items.h"
#include "location/Location.h"
#include "script/ScriptHooks.h"
#include "support/ScriptTestFixture.h"

namespace {

// The tests run Lua snippets and compare the globals they leave with the state of the layer list,
// the item generator's results and the actors. The game's function group is put in place before
// the base SetUp and emptied before the base TearDown. Layers, item definitions, the random table
// and the current location are global, so TearDown clears them for the next test.
class ItemBindingsTest : public ScriptTest {
protected:
    void SetUp() override {
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        ScriptTest::SetUp();
        RegisterItemClasses();
    }
    void TearDown() override {
        SetCurrentLocation(nullptr);
        modelLayers.Clear();
        itemGenerator.Clear();
        randomTable.Free();
        scriptHostHooks.functionGroups[kScriptGroupGame] = {};
        ScriptTest::TearDown();
    }
};

TEST_F(ItemBindingsTest, AddLayersLoadsAListOfLayerFiles) {
    ScratchDirectory::Write("data/layers/hit_en1.layer", "(level 4)\n");
    ScratchDirectory::Write("data/layers/all.lst", "(layers hit_en1.layer)\n");
    ASSERT_EQ(Run("r = AddLayers(\"data\\\\layers\\\\\", \"all.lst\")\n"), 0) << ErrorLog();
    ExpectGlobals({{"r", "nil"}});
    // A layer is found under its file name without the extension, in either case of letters.
    ASSERT_NE(modelLayers.Find("HIT_EN1"), nullptr);
    EXPECT_EQ(modelLayers.Find("hit_en1")->level, 4);
    ExpectScriptError("AddLayers(\"data\\\\layers\\\\\")", "bad argument #2 to \"AddLayers\"");
    ExpectScriptError("AddLayers({}, \"all.lst\")", "bad argument #1 to \"AddLayers\"");
}

TEST_F(ItemBindingsTest, GenerateItemAddsARandomItemToTheCurrentLocation) {
    ScratchDirectory::Write("data/items/kit.item", "(itemType MEDKIT)\n");
    ScratchDirectory::Write(
        "data/gen.txt",
        "(identifyPrice 30)\n(child MEDKIT (file \"data\\items\\kit.item\") (price 40) (quantity 2 2))\n");
    // A table with the single value 0.5 makes the random draws repeatable.
    randomTable.SetValues({0.5f});
    ASSERT_EQ(Run("none = GenerateItem(0.5)\nLoadRandomItemDefs(\"data\\\\gen.txt\")\nstill = GenerateItem(0.5)\n"), 0)
        << ErrorLog();
    ExpectGlobals({{"none", "nil"}, {"still", "nil"}});  // no current location
    // The definitions load without a location, even though generating an item needs one.
    EXPECT_EQ(identifyPrice, 30);

    Location location;
    SetCurrentLocation(&location);
    ASSERT_EQ(Run("id = GenerateItem(0.5)\n"), 0) << ErrorLog();
    const std::string id = Global("id");
    ASSERT_NE(id, "nil");
    auto* item = dynamic_cast<Item*>(location.Objects()->Get(GameObjectId(std::stoi(id))));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->basePrice, 40);
    EXPECT_EQ(item->Quantity(), 2);
    ExpectScriptError("GenerateItem(\"high\")", "bad argument #1 to \"GenerateItem\"");
    ExpectScriptError("LoadRandomItemDefs()", "bad argument #1 to \"LoadRandomItemDefs\"");
}

TEST_F(ItemBindingsTest, RunModeReadsAndSetsTheFollowedActorsRunModeSwitchingAWalkToARun) {
    // No location: no value at all; a location without a hero: nil.
    ASSERT_EQ(Run("function pack(...) return arg end\nnone = pack(RunMode(1)).n\n"), 0) << ErrorLog();
    ExpectGlobals({{"none", "0"}});
    Location location;
    SetCurrentLocation(&location);
    // A count of 1 with nil in the first place shows that nil was really returned, unlike the
    // count of 0 above.
    ASSERT_EQ(Run("noHero = pack(RunMode(1))\nnoHeroN, noHero1 = noHero.n, noHero[1]\n"), 0) << ErrorLog();
    ExpectGlobals({{"noHeroN", "1"}, {"noHero1", "nil"}});
    auto* hero = new Hero();
    // The two speeds differ so that a switch of gait shows in MovingSpeed.
    hero->Motion().SetWalkSpeed(40);
    hero->Motion().SetRunSpeed(100);
    location.Objects()->Add(hero, -1);
    hero->state = Actor::kStateWalking;
    hero->SetMovingSpeed(40);
    // A hero the camera does not follow is not the one meant.
    ASSERT_EQ(Run("unfollowed = RunMode(1)\n"), 0) << ErrorLog();
    ExpectGlobals({{"unfollowed", "nil"}});
    EXPECT_EQ(hero->state, Actor::kStateWalking);
    location.Camera().tracedId = hero->id.Value();
    ASSERT_EQ(Run("before = RunMode()\nafter = RunMode(1)\n"), 0) << ErrorLog();
    ExpectGlobals({{"before", "nil"}, {"after", "1"}});
    // Running is a bit added to walking and does not replace it, and the speed goes from 40 to 100
    // at once, in mid-walk.
    EXPECT_EQ(hero->state, Actor::kStateWalking | Actor::kStateRunning);
    EXPECT_FLOAT_EQ(hero->MovingSpeed(), 100);
    // Off answers nil, so that a script's "if RunMode() then" tells walking from running.
    ASSERT_EQ(Run("off = RunMode(0)\nif RunMode() then walking = 0 else walking = 1 end\n"), 0) << ErrorLog();
    ExpectGlobals({{"off", "nil"}, {"walking", "1"}});
    EXPECT_EQ(hero->state, Actor::kStateWalking);
    // Any followed actor, not only one of the hero class; the hero is left as it is.
    auto* guide = new Actor();
    location.Objects()->Add(guide, -1);
    location.Camera().tracedId = guide->id.Value();
    ASSERT_EQ(Run("guided = RunMode(1)\n"), 0) << ErrorLog();
    ExpectGlobals({{"guided", "1"}});
    // The guide is not walking, so what is checked is the run mode kept in its motion and not its
    // state.
    EXPECT_TRUE(guide->Motion().RunMode());
    EXPECT_EQ(hero->state, Actor::kStateWalking);
}

}  // namespace
