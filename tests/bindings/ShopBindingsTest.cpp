// The shop's script functions: stock added from a table of item files for an NPC with a shop, nothing for
// another kind or an NPC without one, argument errors.

#include <gtest/gtest.h>

#include "actors/Actors.h"
#include "actors/ActorsHooks.h"
#include "bindings/GameBindings.h"
#include "gui_game/GuiPanels.h"
#include "gui_game/ItemPlaces.h"
#include "gui_game/ShopWindow.h"
#include "items/Items.h"
#include "location/Location.h"
#include "script/ScriptHooks.h"
#include "support/PanelHooks.h"
#include "support/ScriptTestFixture.h"

namespace {

// The items' files are written once for each test, after the base set-up, and the panel hooks are
// put back to their defaults at the end so that later tests do not inherit them.
class ShopBindingsTest : public ScriptTest {
protected:
    void SetUp() override {
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        ScriptTest::SetUp();
        testsupport::FillPanelHooks();
        ScratchDirectory::Write("data/items/kit.item", "(itemType MEDKIT) (guiObject (name k))\n");
        ScratchDirectory::Write("data/items/cell.item", "(itemType BATTERY) (guiObject (name c))\n");
    }
    void TearDown() override {
        // The Location is a local of the test body and is gone by now, so the current location is
        // cleared before the rest is taken down.
        SetCurrentLocation(nullptr);
        guiViewHooks = GuiViewHooks();
        guiPanelHooks = GuiPanelHooks();
        scriptHostHooks.functionGroups[kScriptGroupGame] = {};
        ScriptTest::TearDown();
    }
    // An object of the class loaded from the keys and added to the location; its id.
    template <class T>
    int Add(Location& location, const char* file, const std::string& keys) {
        // The file is written under its path with forward slashes but loaded with backslashes, the
        // form in which the scripts name files too.
        ScratchDirectory::Write(file, keys);
        auto* object = new T();
        std::string path(file);
        for (char& c : path)
            if (c == '/') c = '\\';
        object->Load(path.c_str(), false);
        return location.Objects()->Add(object, -1).Value();
    }
};

TEST_F(ShopBindingsTest, AddItemsToShopStocksATradersShopAndRemoveItemsFromShopEmptiesIt) {
    Location location;
    SetCurrentLocation(&location);
    // Three kinds of target: an NPC whose file has a shop with one place for items of all classes,
    // an NPC without a shop, and an enemy.
    const int trader =
        Add<Npc>(location, "data/t.npc", "(shop (field PLACE (name shelf) (acceptClass ALL) (cells 5 1 1 1 1 1 1)))\n");
    const int plain = Add<Npc>(location, "data/p.npc", "(heal 1)\n");
    const int enemy = Add<Enemy>(location, "data/e.enemy", "");
    // The trader's panel and its shelf are looked up on the C++ side, so that the stock can be
    // counted without asking the script functions under test.
    auto* npc = dynamic_cast<Npc*>(location.Objects()->Get(GameObjectId(trader)));
    ASSERT_NE(npc, nullptr);
    auto* shop = dynamic_cast<ShopWindow*>(npc->ShopPanel());
    ASSERT_NE(shop, nullptr);
    auto* shelf = dynamic_cast<GuiPlace*>(shop->FindObject("shelf", kGuiKindPlace));

    // The ids become Lua globals at the head of each script, since they are known only once the
    // objects are in the location.
    const std::string ids =
        "t = " + std::to_string(trader) + "\np = " + std::to_string(plain) + "\ne = " + std::to_string(enemy) + "\n";
    // The last two arguments are the least and the greatest number of items. The exact number is
    // left open, so the test accepts 2 to 5 and keeps what it finds for the comparison below.
    ASSERT_EQ(Run(ids + "AddItemsToShop(t, {\"data\\\\items\\\\kit.item\", \"data\\\\items\\\\cell.item\"}, 2, 5)\n"),
              0)
        << ErrorLog();
    const size_t stocked = shelf->pictures.size();
    EXPECT_GE(stocked, 2u);
    EXPECT_LE(stocked, 5u);
    // None of these calls is a script error and none adds stock: an empty list even with a count
    // of 1, a list of a number and an unknown file, an NPC without a shop, and an enemy.
    ASSERT_EQ(Run(ids + "AddItemsToShop(t, {}, 1, 1)\nAddItemsToShop(t, {3, \"nothing\"})\n"
                        "AddItemsToShop(p, {\"data\\\\items\\\\kit.item\"})\n"
                        "AddItemsToShop(e, {\"data\\\\items\\\\kit.item\"})\n"),
              0)
        << ErrorLog();
    EXPECT_EQ(shelf->pictures.size(), stocked);
    ExpectScriptError(ids + "AddItemsToShop(t, \"data\\\\items\\\\kit.item\")",
                      "bad argument #2 to \"AddItemsToShop\"");

    // The enemy and the plain NPC come first: had either call raised an error, the script would
    // have ended before it reached the trader.
    ASSERT_EQ(Run(ids + "RemoveItemsFromShop(e)\nRemoveItemsFromShop(p)\nRemoveItemsFromShop(t)\n"), 0) << ErrorLog();
    EXPECT_TRUE(shelf->pictures.empty());
}

}  // namespace
