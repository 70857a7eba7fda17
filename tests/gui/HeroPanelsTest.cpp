// The panels the hero and the NPCs own, with real items: picked-up items go into equipment places (a
// preferred mirror first), then "pMain" and the backpack, and a full pack refuses; the NPC's shop is
// replaced by a second key, stocked and emptied on request, and opened beside the hero's inventory with
// the items the hero cannot use tinted.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "actors/ActorsHooks.h"
#include "foundation/Exception.h"
#include "gui/GuiManager.h"
#include "gui/GuiPanels.h"
#include "gui/ItemPlaces.h"
#include "gui/ShopWindow.h"
#include "item_types/ItemTypes.h"
#include "items/ItemGenerator.h"
#include "items/Items.h"
#include "support/FuzzSeeds.h"
#include "support/PanelHooks.h"
#include "support/ScratchDirectory.h"

namespace {

class HeroPanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::FillPanelHooks();
        ScratchDirectory::Write("data/items/sword.weapon", "(itemType WEAPON_HIT_SWORD1) (guiObject (name s))\n");
        ScratchDirectory::Write("data/items/heavy.weapon",
                                "(itemType WEAPON_HIT_SWORD1) (require STRENGTH 99) (guiObject (name h))\n");
        ScratchDirectory::Write("data/items/kit.item", "(itemType MEDKIT) (guiObject (name k))\n");
    }
    void TearDown() override {
        guiViewHooks = GuiViewHooks();
        guiPanelHooks = GuiPanelHooks();
    }

    std::unique_ptr<Hero> MakeHero(const std::string& inventory) {
        ScratchDirectory::Write("data/h.hero", "(freePoints 0)\n(inventory " + inventory + ")\n");
        auto hero = std::make_unique<Hero>();
        EXPECT_TRUE(hero->Load("data\\h.hero", false));
        return hero;
    }
    static ItemView* NewItem(const char* file) { return LoadItemFile(file); }
    static GuiPanel* Panel(GuiPanelView* view) { return dynamic_cast<GuiPanel*>(view); }
    static ShopWindow* Shop(GuiPanelView* view) { return dynamic_cast<ShopWindow*>(view); }
    static GuiPlace* Shelf(const ShopWindow& shop) {
        return dynamic_cast<GuiPlace*>(shop.FindObject("shelf", kGuiKindPlace));
    }

    ScratchDirectory scratch;
};

TEST_F(HeroPanelsTest, PickedUpItemsFillEquipmentPlacesThenTheMainPlaceUntilThePackIsFull) {
    auto hero = MakeHero(
        "(field PLACE (name pHand) (acceptClass WEAPON_HIT) (cells 1 1 1))"
        "(field PLACE (name pMain) (acceptClass ALL) (inventory 1) (cells 2 1 1 1))");
    GuiPanel* inventory = Panel(hero->InventoryPanel());
    ASSERT_NE(inventory, nullptr);
    ASSERT_EQ(inventory->PlaceCount(), 2);

    // The first sword is equipped from its place; the second finds the hand taken and goes to the pack.
    ItemView* sword = NewItem("data\\items\\sword.weapon");
    ASSERT_TRUE(hero->TakeItem(sword));
    EXPECT_EQ(hero->Equipment().equippedWeapon, sword);
    EXPECT_NE(hero->Equipment().FindAttached(sword), nullptr);
    EXPECT_EQ(inventory->FindGuiPlace("pHand")->pictures.size(), 1u);

    ItemView* second = NewItem("data\\items\\sword.weapon");
    ASSERT_TRUE(hero->TakeItem(second));
    EXPECT_EQ(hero->Equipment().equippedWeapon, sword);
    ASSERT_EQ(hero->Equipment().invItems.size(), 1u);
    EXPECT_EQ(hero->Equipment().invItems[0], second);

    // Removed (as a drop does), the sword leaves the hand's place but keeps its picture, so it can be taken
    // again; deleted later, it takes the picture with it.
    ASSERT_TRUE(hero->Equipment().RemoveItem(sword));
    EXPECT_TRUE(inventory->FindGuiPlace("pHand")->pictures.empty());
    ASSERT_NE(sword->pGuiObject, nullptr);
    EXPECT_EQ(sword->pGuiObject->LinkedItem(), sword);
    ASSERT_TRUE(hero->TakeItem(sword));
    EXPECT_EQ(hero->Equipment().equippedWeapon, sword);
    EXPECT_EQ(inventory->FindGuiPlace("pHand")->pictures.size(), 1u);

    // An item whose requirement the hero misses skips the equipment places even when one is free.
    ASSERT_TRUE(hero->Equipment().RemoveItem(sword));
    delete sword;
    ItemView* heavy = NewItem("data\\items\\heavy.weapon");
    ASSERT_TRUE(hero->TakeItem(heavy));
    EXPECT_EQ(hero->Equipment().invItems.size(), 2u);
    EXPECT_NE(hero->Equipment().equippedWeapon, heavy);

    // The pack is full: the take fails and the item stays the caller's.
    ItemView* kit = NewItem("data\\items\\kit.item");
    EXPECT_FALSE(hero->TakeItem(kit));
    EXPECT_EQ(hero->Equipment().invItems.size(), 2u);
    EXPECT_EQ(kit->pOwner, nullptr);
    delete kit;

    // Without an inventory panel nothing is taken.
    auto bare = std::make_unique<Hero>();
    ItemView* loose = NewItem("data\\items\\kit.item");
    EXPECT_FALSE(bare->TakeItem(loose));
    delete loose;
}

TEST_F(HeroPanelsTest, APanelListThatEndsTheLoadLeavesNoPanelBehind) {
    ScratchDirectory::Write("data/bad.hero",
                            "(inventory (field PLACE (name a)))\n(inventory (field PLACE (name a) (cells 2)))\n");
    Hero hero;
    bool fatal = false;
    try {
        hero.Load("data\\bad.hero", false);
    } catch (const Exception&) {
        fatal = true;
    }
    EXPECT_TRUE(fatal);
    // The first panel is gone and the second never came: nothing is left to register or delete again.
    EXPECT_EQ(hero.InventoryPanel(), nullptr);
    hero.OnLocationStart();
}

TEST_F(HeroPanelsTest, AWeaponGoesToTheMirrorPlaceItsClassPrefers) {
    auto hero = MakeHero(
        "(field PLACE (name pLeft) (acceptClass ALL) (preferMirror WEAPON_HIT) (mirror pRight) (cells 1 1 1))"
        "(field PLACE (name pRight) (acceptClass WEAPON_HIT) (cells 1 1 1))");
    GuiPanel* inventory = Panel(hero->InventoryPanel());
    ItemView* sword = NewItem("data\\items\\sword.weapon");
    ASSERT_TRUE(hero->TakeItem(sword));
    EXPECT_EQ(inventory->FindGuiPlace("pRight")->pictures.size(), 1u);
    EXPECT_TRUE(inventory->FindGuiPlace("pLeft")->pictures.empty());
    // A medkit is not preferred there and lands in the place itself.
    ItemView* kit = NewItem("data\\items\\kit.item");
    ASSERT_TRUE(hero->TakeItem(kit));
    EXPECT_EQ(inventory->FindGuiPlace("pLeft")->pictures.size(), 1u);
}

TEST_F(HeroPanelsTest, TheShopIsReplacedStockedEmptiedAndOpenedBesideTheInventory) {
    const std::string shelf = "(field PLACE (name shelf) (acceptClass ALL) (cells 4 1 1 1 1 1))";
    ScratchDirectory::Write("data/t.npc",
                            "(shop (field PLACE (name first) (acceptClass ALL)))\n(shop " + shelf + ")\n");
    Npc trader;
    ASSERT_TRUE(trader.Load("data\\t.npc", false));
    ShopWindow* shop = Shop(trader.ShopPanel());
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->FindObject("first", kGuiKindPlace), nullptr) << "a second shop key wins";
    EXPECT_TRUE(trader.CanTalk());

    trader.AddItemsToShop({"data\\items\\kit.item", "data\\items\\heavy.weapon"}, 3, 3);
    GuiPlace* goods = Shelf(*shop);
    ASSERT_EQ(goods->pictures.size(), 3u);
    trader.RemoveItemsFromShop();
    EXPECT_TRUE(goods->pictures.empty());
    trader.AddItemsToShop({"data\\items\\heavy.weapon"}, 1, 1);
    trader.AddItemsToShop({"data\\items\\kit.item"}, 1, 1);
    ASSERT_EQ(goods->pictures.size(), 2u);

    auto hero = MakeHero("(field PLACE (name pMain) (acceptClass ALL) (inventory 1) (cells 1 1 1))");
    EXPECT_FALSE(trader.OpenShop(nullptr));
    EXPECT_FALSE(trader.OpenShop(hero.get())) << "not registered with the GUI yet";
    hero->OnLocationStart();
    gui.RegisterWindow(shop, false);

    // An undocked window shown before is hidden; both panels are shown.
    GuiPanel other("other");
    gui.RegisterWindow(&other);
    ASSERT_TRUE(gui.ShowWindow(&other, true));
    ASSERT_TRUE(trader.OpenShop(hero.get()));
    GuiPanel* inventory = Panel(hero->InventoryPanel());
    EXPECT_FALSE(other.visible);
    EXPECT_TRUE(shop->visible);
    EXPECT_TRUE(inventory->visible);
    EXPECT_EQ(goods->pictures[0]->tint, 0xFF8888u) << "the heavy weapon asks for more strength";
    EXPECT_EQ(goods->pictures[1]->tint, 0xFFFFFFu);
    gui.ShowWindow(shop, false);
    EXPECT_EQ(shop->Buyer(), nullptr);
    gui.RemoveWindow(&other);
}

// The panels by their names; a dying hero hides its shown panels (they stay registered), a stopping location
// takes the shop out of the GUI; an NPC with a dialog or a quest for the hero can be talked to.
TEST_F(HeroPanelsTest, PanelsAreFoundByNameHiddenAtDeathAndTheShopLeavesWithTheLocation) {
    ScratchDirectory::Write("data/h.hero",
                            "(freePoints 0)\n(inventory (field PLACE (name pMain) (acceptClass ALL) (cells 1 1 1)))\n"
                            "(characteristics (field LABEL (name life)))\n(hiTech (field PLACE (name q0)))\n");
    Hero hero;
    ASSERT_TRUE(hero.Load("data\\h.hero", false));
    ScratchDirectory::Write("data/t.npc", "(shop (field PLACE (name shelf) (acceptClass ALL)))\n");
    Npc trader;
    ASSERT_TRUE(trader.Load("data\\t.npc", false));
    GuiPanelView* inventory = hero.InventoryPanel();
    GuiPanelView* characteristics = hero.CharacteristicsPanel();
    ASSERT_NE(inventory, nullptr);
    ASSERT_NE(characteristics, nullptr);
    GuiPanelView* hiTech = hero.GetPanel("HITECH");
    ASSERT_NE(hiTech, nullptr);
    EXPECT_NE(hiTech->FindPlace("q0"), nullptr);
    struct Name {
        const Actor* actor;
        const char* name;
        const GuiPanelView* panel;
    } names[] = {{&hero, "inv", inventory}, {&hero, "CHAR", characteristics}, {&hero, "hiTech", hiTech},
                 {&hero, "shop", nullptr},  {&hero, nullptr, nullptr},        {&trader, "Shop", trader.ShopPanel()},
                 {&trader, "inv", nullptr}};
    for (const Name& n : names) EXPECT_EQ(n.actor->GetPanel(n.name), n.panel) << (n.name ? n.name : "null");

    hero.OnLocationStart();
    trader.OnLocationStart();
    ASSERT_TRUE(inventory->Show());
    ASSERT_TRUE(characteristics->Show());
    hero.Die();
    EXPECT_FALSE(inventory->IsShown());
    EXPECT_FALSE(characteristics->IsShown());
    EXPECT_TRUE(gui.IsRegistered(Panel(inventory))) << "hidden, not taken out";
    EXPECT_TRUE(inventory->Show()) << "and can be shown again";
    hero.OnLocationStop();
    EXPECT_FALSE(gui.IsRegistered(Panel(inventory)));

    ShopWindow* shop = Shop(trader.ShopPanel());
    ASSERT_TRUE(shop->Show());
    trader.OnLocationStop();
    EXPECT_FALSE(shop->visible);
    EXPECT_EQ(shop->pManager, nullptr);

    Npc quiet;
    EXPECT_FALSE(quiet.CanTalk());
    quiet.TalkState().dialogsA.push_back(1);
    EXPECT_TRUE(quiet.CanTalk());
    quiet.TalkState().dialogsA.clear();
    quiet.TalkState().questsB.push_back(1);
    EXPECT_TRUE(quiet.CanTalk());
}

// A restock clears the shelves and fills them from the shop's "items" entries with random items of the
// entry's type, whole and identified; an entry of no items adds nothing.
TEST_F(HeroPanelsTest, ARestockRefillsTheShelvesFromTheStockEntries) {
    ScratchDirectory::Write("data/items/mace.weapon", "(itemType WEAPON_HIT_MACE) (guiObject (name m))\n");
    ScratchDirectory::Write("data/gen.txt",
                            "(child WEAPON_HIT_MACE (file \"data\\items\\mace.weapon\") (probability 1) "
                            "(occur 0 1) (durablity 10 30) (price 100 200) (property DAMAGE 10 18))\n");
    itemGenerator.Clear();
    itemGenerator.LoadDefinitions("data\\gen.txt");
    ScratchDirectory::Write("data/t.npc",
                            "(shop (field PLACE (name shelf) (acceptClass ALL) (cells 4 1 1 1 1 1))"
                            " (items 2 1 WEAPON_HIT_MACE 0.1) (items 0 0 MEDKIT))\n");
    Npc trader;
    ASSERT_TRUE(trader.Load("data\\t.npc", false));
    ShopWindow* shop = Shop(trader.ShopPanel());
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(shop->Stock().size(), 2u);
    EXPECT_EQ(shop->Stock()[0].maxCount, 2) << "raised to the smallest count";
    EXPECT_FLOAT_EQ(shop->Stock()[0].levelOffset, 0.1f);
    EXPECT_FLOAT_EQ(shop->Stock()[0].factor, 1.0f);
    trader.AddItemsToShop({"data\\items\\kit.item"}, 1, 1);
    GuiPlace* shelf = Shelf(*shop);
    ASSERT_EQ(shelf->pictures.size(), 1u);

    trader.RestockShop();
    ASSERT_EQ(shelf->pictures.size(), 2u) << "the kit is gone, two maces came";
    for (const auto& picture : shelf->pictures) {
        ItemView* item = picture->pItem;
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->itemType & 0xFFFF0000u, ItemTypeFromName("WEAPON_HIT_MACE", false) & 0xFFFF0000u);
        EXPECT_EQ(item->unidentified, 0);
        EXPECT_GT(item->maxDurability, 0);
        EXPECT_EQ(item->durability, item->maxDurability);
    }

    // A count no shelf could hold fills the shelf and stops.
    shop->Stock()[0].minCount = shop->Stock()[0].maxCount = 2000000000;
    trader.RestockShop();
    EXPECT_EQ(shelf->pictures.size(), 4u) << "four cells";
    itemGenerator.Clear();
}

// The first byte picks the hero (even) or the NPC (odd); each seed makes the panels it names.
class HeroNpcDefinitionFuzzSeeds : public HeroPanelsTest {};

TEST_F(HeroNpcDefinitionFuzzSeeds, EachMakesThePanelsItNames) {
    const std::vector<std::string> seeds = {
        std::string(1, '\0') +
            "(freePoints 3) (inventory (margin B 40) (field PLACE (name pHand) (acceptClass WEAPON_HIT) "
            "(mirror pMain) (preferMirror WEAPON) (cells 1 1 1)) (field PLACE (name pMain) (acceptClass ALL) "
            "(inventory 1) (cells 2 1 1 1)) (field MULTIPLACE (name pCells) (label n)) (field LABEL (name n)))",
        "\x01(repair 1) (heal 0) (identify 1) (evUpdateShop \"onShop\") (shop (field PLACE (name shelf) "
        "(acceptClass ALL) (exceptClass MEDKIT) (cells 2 2 1 0 1 1)))",
        std::string(1, '\0') + GameFileSeed("objects/apprentice.hero"),
    };
    for (const std::string& seed : seeds) {
        ScratchDirectory::Write("data/seed.def", seed.substr(1));
        if (seed[0] & 1) {
            Npc npc;
            ASSERT_TRUE(npc.Load("data\\seed.def", false));
            EXPECT_NE(npc.ShopPanel(), nullptr);
        } else {
            Hero hero;
            ASSERT_TRUE(hero.Load("data\\seed.def", false));
            ASSERT_NE(hero.InventoryPanel(), nullptr);
            EXPECT_EQ(hero.InventoryPanel()->PlaceCount(), 3);  // the apprentice's too
        }
    }
    WriteFuzzSeeds("HeroNpcDefinitionFuzz", seeds);
}

}  // namespace
