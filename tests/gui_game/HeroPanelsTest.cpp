// The panels the hero and the NPCs own, with real items: picked-up items go into equipment places (a
// preferred mirror first), then "pMain" and the backpack, and a full pack refuses; the NPC's shop is
// replaced by a second key, stocked and emptied on request, and opened beside the hero's inventory with
// the items the hero cannot use tinted. Then the hero's panels on the real device, driven by the mouse: the
// characteristics' lines and add-point buttons, the inventory's vetoes, tints and services, the hi-tech
// panel's closing clicks and refused drops, and items put back in their cells by a saved game.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "actors/ActorsHooks.h"
#include "foundation/Exception.h"
#include "gui/GuiManager.h"
#include "gui_game/GuiHiTech.h"
#include "gui_game/GuiPanels.h"
#include "gui_game/HeroPanels.h"
#include "gui_game/ItemPlaces.h"
#include "gui_game/ShopWindow.h"
#include "gui_kit/GuiMemo.h"
#include "item_types/ItemTypes.h"
#include "items/HiTech.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "items/Items.h"
#include "support/FuzzSeeds.h"
#include "support/ItemWindowFixture.h"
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
    static ItemContainerWindow* Panel(GuiPanelView* view) { return dynamic_cast<ItemContainerWindow*>(view); }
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
    ItemContainerWindow* inventory = Panel(hero->InventoryPanel());
    ASSERT_NE(inventory, nullptr);
    ASSERT_EQ(inventory->PlaceCount(), 2);

    // The first sword is equipped from its place; the second finds the hand taken and goes to the pack.
    ItemView* sword = NewItem("data\\items\\sword.weapon");
    ASSERT_TRUE(hero->TakeItem(sword));
    EXPECT_EQ(hero->Equipment().EquippedWeapon(), sword);
    EXPECT_NE(hero->Equipment().FindAttached(sword), nullptr);
    EXPECT_EQ(inventory->FindGuiPlace("pHand")->pictures.size(), 1u);

    ItemView* second = NewItem("data\\items\\sword.weapon");
    ASSERT_TRUE(hero->TakeItem(second));
    EXPECT_EQ(hero->Equipment().EquippedWeapon(), sword);
    ASSERT_EQ(hero->Equipment().Backpack().size(), 1u);
    EXPECT_EQ(hero->Equipment().Backpack()[0], second);

    // Removed (as a drop does), the sword leaves the hand's place but keeps its picture, so it can be taken
    // again; deleted later, it takes the picture with it.
    ASSERT_TRUE(hero->Equipment().RemoveItem(sword));
    EXPECT_TRUE(inventory->FindGuiPlace("pHand")->pictures.empty());
    ASSERT_NE(sword->Picture(), nullptr);
    EXPECT_EQ(sword->Picture()->LinkedItem(), sword);
    ASSERT_TRUE(hero->TakeItem(sword));
    EXPECT_EQ(hero->Equipment().EquippedWeapon(), sword);
    EXPECT_EQ(inventory->FindGuiPlace("pHand")->pictures.size(), 1u);

    // An item whose requirement the hero misses skips the equipment places even when one is free.
    ASSERT_TRUE(hero->Equipment().RemoveItem(sword));
    delete sword;
    ItemView* heavy = NewItem("data\\items\\heavy.weapon");
    ASSERT_TRUE(hero->TakeItem(heavy));
    EXPECT_EQ(hero->Equipment().Backpack().size(), 2u);
    EXPECT_NE(hero->Equipment().EquippedWeapon(), heavy);

    // The pack is full: the take fails and the item stays the caller's.
    ItemView* kit = NewItem("data\\items\\kit.item");
    EXPECT_FALSE(hero->TakeItem(kit));
    EXPECT_EQ(hero->Equipment().Backpack().size(), 2u);
    EXPECT_EQ(kit->Owner(), nullptr);
    delete kit;

    // Without an inventory panel nothing is taken.
    auto bare = std::make_unique<Hero>();
    ItemView* loose = NewItem("data\\items\\kit.item");
    EXPECT_FALSE(bare->TakeItem(loose));
    delete loose;
}

TEST_F(HeroPanelsTest, AnItemWhoseRequirementIsLostGoesBackIntoTheMainPlace) {
    ScratchDirectory::Write("data/items/fair.weapon",
                            "(itemType WEAPON_HIT_SWORD1) (require STRENGTH 15) (guiObject (name f))\n");
    auto hero = MakeHero(
        "(field PLACE (name pHand) (acceptClass WEAPON_HIT) (cells 1 1 1))"
        "(field PLACE (name pMain) (acceptClass ALL) (inventory 1) (cells 2 1 1 1))");
    ItemContainerWindow* inventory = Panel(hero->InventoryPanel());
    ASSERT_NE(inventory, nullptr);
    hero->Stats().SetPoints(kCharStrength, 15);
    hero->RecalcStats();
    ItemView* sword = NewItem("data\\items\\fair.weapon");
    ASSERT_TRUE(hero->TakeItem(sword));
    ASSERT_EQ(hero->Equipment().EquippedWeapon(), sword);
    hero->state = Actor::kStateAttacking;

    // Weaker now, the hero can no longer hold it: it leaves the hand for the pack, shown there, and he
    // stands idle.
    hero->Stats().SetPoints(kCharStrength, 10);
    hero->Stats().CheckEquipment();
    EXPECT_NE(hero->Equipment().EquippedWeapon(), sword);
    EXPECT_EQ(hero->Equipment().FindAttached(sword), nullptr);
    EXPECT_TRUE(inventory->FindGuiPlace("pHand")->pictures.empty());
    const GuiPlace* pack = inventory->FindGuiPlace("pMain");
    ASSERT_EQ(pack->pictures.size(), 1u) << "the item shows in the main place";
    EXPECT_EQ(pack->GetItem(0), sword);
    const std::vector<ItemView*>& backpack = hero->Equipment().Backpack();
    EXPECT_NE(std::find(backpack.begin(), backpack.end(), sword), backpack.end());
    EXPECT_EQ(sword->Owner(), hero.get());
    EXPECT_EQ(hero->state, static_cast<uint32_t>(Actor::kStateIdle));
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
        "(field PLACE (name pRight) (acceptClass WEAPON_HIT) (cells 1 1 1))"
        "(field PLACE (name pLeft) (acceptClass ALL) (preferMirror WEAPON_HIT) (mirror pRight) (cells 1 1 1))");
    ItemContainerWindow* inventory = Panel(hero->InventoryPanel());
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
    ItemContainerWindow* inventory = Panel(hero->InventoryPanel());
    EXPECT_FALSE(other.visible);
    EXPECT_TRUE(shop->IsVisible());
    EXPECT_TRUE(inventory->IsVisible());
    EXPECT_EQ(goods->pictures[0]->tint, 0xFF8888u) << "the heavy weapon asks for more strength";
    EXPECT_EQ(goods->pictures[1]->tint, 0xFFFFFFu);
    gui.ShowWindow(shop, false);
    EXPECT_EQ(shop->Buyer(), nullptr);
    gui.RemoveWindow(&other);
}

// The panels by their names; a dying hero hides its shown panels (they stay registered, and a dead hero's
// panel cannot be shown again), a stopping location takes the panels and the shop out of the GUI; an NPC with a dialog or a quest for the hero can be talked to.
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
    EXPECT_EQ(Panel(inventory)->Manager(), &gui) << "hidden, not taken out";
    EXPECT_EQ(gui.FindWindow("inv"), Panel(inventory)) << "named for the saved games";
    EXPECT_FALSE(inventory->Show()) << "a dead hero's panel stays hidden";
    hero.OnLocationStop();
    EXPECT_EQ(Panel(inventory)->Manager(), nullptr);

    ShopWindow* shop = Shop(trader.ShopPanel());
    ASSERT_TRUE(shop->Show());
    trader.OnLocationStop();
    EXPECT_FALSE(shop->IsVisible());
    EXPECT_EQ(shop->Manager(), nullptr);

    Npc quiet;
    EXPECT_FALSE(quiet.CanTalk());
    quiet.TalkState().AddTopic(ActorTalk::kDialogsRead, 1);
    EXPECT_TRUE(quiet.CanTalk());
    quiet.TalkState().ClearTopics();
    quiet.TalkState().AddTopic(ActorTalk::kQuestsOpen, 1);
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
        EXPECT_EQ(item->ItemType() & 0xFFFF0000u, ItemTypeFromName("WEAPON_HIT_MACE", false) & 0xFFFF0000u);
        EXPECT_EQ(item->Unidentified(), 0);
        EXPECT_GT(item->MaxDurability(), 0);
        EXPECT_EQ(item->Durability(), item->MaxDurability());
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
    const int heroPlaces[] = {3, 0, 5};  // the apprentice's: the weapon, three charms and the pack
    for (size_t i = 0; i < seeds.size(); ++i) {
        const std::string& seed = seeds[i];
        ScratchDirectory::Write("data/seed.def", seed.substr(1));
        if (seed[0] & 1) {
            Npc npc;
            ASSERT_TRUE(npc.Load("data\\seed.def", false));
            EXPECT_NE(npc.ShopPanel(), nullptr);
        } else {
            Hero hero;
            ASSERT_TRUE(hero.Load("data\\seed.def", false));
            ASSERT_NE(hero.InventoryPanel(), nullptr);
            EXPECT_EQ(hero.InventoryPanel()->PlaceCount(), heroPlaces[i]);
        }
    }
    WriteFuzzSeeds("HeroNpcDefinitionFuzz", seeds);
}

}  // namespace

namespace {

// The hero's panels read from its definition and registered with the GUI manager, on the real device; the
// hint goes to a memo the test reads.
class HeroPanelsDrawTest : public ItemWindowTest {
protected:
    void SetUp() override {
        ItemWindowTest::SetUp();
        gui.SetHintMemo(&hint);
        savedIdentifyPrice = identifyPrice;
        identifyPrice = 10;
    }
    void TearDown() override {
        identifyPrice = savedIdentifyPrice;
        gui.SetHintMemo(nullptr);
        hero.reset();
        ItemWindowTest::TearDown();
    }
    // The hero of the definition text; its panels join the GUI as at a location start.
    Hero& LoadHero(const std::string& text) {
        ScratchDirectory::Write("data/h.hero", text);
        hero = std::make_unique<Hero>();
        EXPECT_TRUE(hero->Load("data\\h.hero", false));
        hero->OnLocationStart();
        return *hero;
    }
    // A battery item of n carried in the backpack.
    void GiveBatteries(int32_t n) {
        ItemView* cells = NewItem("cell.item", "(itemType BATTERY)", "blue");
        cells->SetQuantity(n);
        ASSERT_TRUE(hero->TakeItem(cells));
    }
    // A picture of a colour for a button's named picture.
    static std::string Img(const char* name, const char* colour, int x, int y) {
        return std::string("(img (name ") + name + ") (size 16 16) (pos " + std::to_string(x) + " " +
               std::to_string(y) + ") (alpha 255) (def (fileName data\\gui\\" + colour + ") (screenSize 64 64)))";
    }
    void Frame() { Step({}); }

    GuiMemo hint;
    std::unique_ptr<Hero> hero;
    int32_t savedIdentifyPrice = 0;
};

}  // namespace

// What showing the panel writes for the hero's values; the resistance line drawn with one percent sign; the
// add-point button's pictures follow the free points and its click spends one.
TEST_F(HeroPanelsDrawTest, TheCharacteristicsShowTheHerosValuesAndSpendPoints) {
    UseTestFont();
    LoadHero(
        "(freePoints 0)\n(characteristics (screenSize 64 64) (size 64 64)"
        " (labResistVal en1 (name resist) (pos 0 14) (size 64 14) (fontShadow 0))"
        " (labResistVal en4 (name nowhere)) (labPoints STRENGTH BASE) (labPoints STRENGTH NOW)"
        " (labPoints NOSUCH BASE) (labFightVal) (labDamageVal) (labLifeVal NOW) (labFreePoints)"
        " (addPointBut STRENGTH (name addS) (pos 48 64) (size 16 16) " +
        Img("off", "red", 48, 64) + Img("on", "green", 48, 64) + Img("on_over", "blue", 48, 64) +
        ")"
        " (fontColorBase 1 1 1 1) (fontColorNow 0 1 0 1) (fontColorInactive 0.5 0.5 0.5 1))\n");
    auto* panel = dynamic_cast<CharacteristicsWindow*>(hero->CharacteristicsPanel());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->charLabels[0][0] && panel->charLabels[0][1] && panel->labResistVal[0] && panel->labDamageVal &&
                panel->labLifeVal[1] && panel->pointButtons[0]);
    EXPECT_EQ(panel->labLifeVal[0], nullptr) << "a line the list does not name stays out";
    EXPECT_EQ(panel->labResistVal[1], nullptr);
    EXPECT_EQ(panel->FindObject("nowhere", 0), nullptr) << "no resistance of that name: no label";
    const uint32_t white = 0xFFFFFFFF, green = 0xFF00FF00, grey = panel->fontColorInactive;
    ASSERT_NE(grey, 0u);

    struct Case {
        int32_t base, now;
        float resist;
        float fight;
        int32_t freePoints;
        const char* strength;
        uint32_t strengthColour;
        const char* resistText;
        uint32_t resistColour;
        int percentInk;  // the '%' glyph draws 32 pixels
        const char* fightText;
        uint32_t freeColour;
        uint32_t button;  // the add-point button's picture
    };
    const Case cases[] = {
        {20, 20, 74.9f, 12.5f, 0, "20", white, "74 %", white, 32, "12", grey, 0xFF0000},
        {20, 23, 75.0f, 12.51f, 3, "23", green, "max", white, 0, "13", white, 0x00FF00},
        {15, 15, 0.0f, 1.0f, 1, "15", white, "0 %", grey, 32, "1", white, 0x00FF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resistText);
        panel->Hide();
        hero->Stats().SetPoints(0, c.base);
        hero->Stats().SetCurPoints(0, c.now);
        hero->Stats().SetResist(0, c.resist);
        hero->Stats().SetFightSkill(c.fight);
        hero->freePoints = c.freePoints;
        ASSERT_TRUE(panel->Show());
        EXPECT_EQ(panel->charLabels[0][0]->text, std::to_string(c.base));
        EXPECT_EQ(panel->charLabels[0][1]->text, c.strength);
        EXPECT_EQ(panel->charLabels[0][1]->fontColor, c.strengthColour);
        EXPECT_EQ(panel->labResistVal[0]->text, c.resistText);
        EXPECT_EQ(panel->labResistVal[0]->fontColor, c.resistColour);
        EXPECT_EQ(panel->labFightVal->text, c.fightText);
        EXPECT_EQ(panel->labFreePoints->fontColor, c.freeColour);
        EXPECT_EQ(panel->pointButtons[0]->enabled, c.freePoints > 0);
        DrawManager();
        EXPECT_EQ(kSize * 14 - CountPixels(0x000000, 0, 0, kSize, 14), c.percentInk) << "one percent sign or none";
        EXPECT_EQ(Pixel(56, 56), c.button);
    }

    // The damage line: the weapon's range plus the bonus, or the bonus alone for a weapon the hero cannot use.
    for (const auto& [keys, text] : {std::pair{"(damageMin 4) (damageMax 9)", "6 - 11"},
                                     {"(damageMin 4) (damageMax 9) (require STRENGTH 99)", "2"}}) {
        ItemView* weapon = NewItem("axe.weapon", std::string("(itemType WEAPON_HIT_MACE) ") + keys);
        hero->Equipment().EquipWeapon(weapon);
        hero->Stats().SetDamageBonus(2.5f);
        panel->RefreshLine("damage");
        EXPECT_EQ(panel->labDamageVal->text, text) << keys;
        hero->Equipment().UnequipWeapon(weapon);
        delete weapon;
    }

    // The button: over it "on_over"; a click spends the last free point, and with none it shows "off" and a
    // click changes nothing.
    hero->freePoints = 1;
    panel->RefreshAll();
    const int32_t strength = hero->Stats().Points(0);
    Step({synthetic::Motion(56, 56)});
    DrawManager();
    EXPECT_EQ(Pixel(56, 56), 0x0000FFu);
    Click(56, 56);
    EXPECT_EQ(hero->Stats().Points(0), strength + 1);
    EXPECT_EQ(hero->freePoints, 0);
    EXPECT_FALSE(panel->pointButtons[0]->enabled);
    Click(56, 56);
    EXPECT_EQ(hero->Stats().Points(0), strength + 1);
    DrawManager();
    EXPECT_EQ(Pixel(56, 56), 0xFF0000u);
    EXPECT_FALSE(panel->SpendPoint(GuiAddPointButton::kNone));
}

// An add-point button presses and releases as any button: the press takes the keyboard focus and both call
// their handlers; only its click differs, spending a point on its characteristic and calling no handler. A
// button of no characteristic spends nothing.
TEST_F(HeroPanelsDrawTest, AnAddPointButtonPressesAndReleasesAsAButton) {
    DefineLoggingHandlers();
    LoadHero(
        "(freePoints 0)\n(characteristics (screenSize 64 64) (size 64 64)"
        " (addPointBut STRENGTH (name addS) (pos 0 16) (size 16 16) (onDown onDown) (onUp onUp) (onClick onClick))"
        " (addPointBut NOSUCH (name addX) (pos 32 16) (size 16 16) (onDown onDown) (onUp onUp) (onClick onClick))"
        " (field LABEL (name other) (pos 0 64) (size 16 16)))\n");
    auto* panel = dynamic_cast<CharacteristicsWindow*>(hero->CharacteristicsPanel());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->Show());
    GuiObject* other = panel->FindObject("other", 0);
    ASSERT_NE(other, nullptr);
    struct Case {
        int x;
        int32_t freePoints;
        const char* log;
        int32_t strengthGain, freePointsAfter;
    };
    const Case cases[] = {
        {8, 1, "down(addS,1,1);up(addS,1,nil);", 1, 0},
        {8, 0, "down(addS,1,1);up(addS,1,nil);", 0, 0},
        {40, 2, "down(addX,1,1);up(addX,1,nil);", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << ", free points " << c.freePoints);
        hero->freePoints = c.freePoints;
        panel->RefreshAll();
        const int32_t strength = hero->Stats().Points(0);
        panel->SetFocus(other);
        TakeLog();
        Step({synthetic::Motion(c.x, 8)});
        Step({synthetic::Button(true, SDL_BUTTON_LEFT, c.x, 8)});
        EXPECT_EQ(panel->Focus(), nullptr) << "the press takes the focus";
        Step({synthetic::Button(false, SDL_BUTTON_LEFT, c.x, 8)});
        EXPECT_EQ(TakeLog(), c.log);
        EXPECT_EQ(hero->Stats().Points(0), strength + c.strengthGain);
        EXPECT_EQ(hero->freePoints, c.freePointsAfter);
    }
}

// A GUI file without the life lines still refreshes everything else.
TEST_F(HeroPanelsDrawTest, ACharacteristicsPanelWithoutSomeLinesRefreshesTheOthers) {
    LoadHero("(characteristics (labLevelVal) (labArmourVal) (fontColorBase 1 1 1 1) (fontColorInactive 0 0 1 1))\n");
    auto* panel = dynamic_cast<CharacteristicsWindow*>(hero->CharacteristicsPanel());
    ASSERT_NE(panel, nullptr);
    hero->Stats().SetArmour(0.7f);
    ASSERT_TRUE(panel->Show());
    EXPECT_EQ(panel->labLevelVal->text, std::to_string(hero->level));
    EXPECT_EQ(panel->labArmourVal->text, "0");
    EXPECT_EQ(panel->labArmourVal->fontColor, 0xFF0000FFu) << "no armour: inactive";
}

// Life regained at rest shows on the open panel's life line as it comes, as does a level's full life.
TEST_F(HeroPanelsDrawTest, TheLifeLineFollowsLifeRegainedAtRest) {
    LoadHero("(characteristics (labLifeVal NOW) (fontColorBase 1 1 1 1) (fontColorNow 0 1 0 1))\n");
    auto* panel = dynamic_cast<CharacteristicsWindow*>(hero->CharacteristicsPanel());
    ASSERT_NE(panel, nullptr);
    hero->RecalcStats();
    hero->Stats().SetHp(45);
    ASSERT_TRUE(panel->Show());
    ASSERT_EQ(panel->labLifeVal[1]->text, "45");
    hero->state = Actor::kStateIdle;
    hero->UpdateCondition(10.0f);  // 0.5 % of the maximum a second
    EXPECT_EQ(panel->labLifeVal[1]->text, std::to_string(static_cast<int>(std::ceil(hero->Vitals().Hp()))));
    EXPECT_NE(panel->labLifeVal[1]->text, "45");
}

namespace {

// pMain: the backpack, 3 x 1 cells at the top left; hand: a weapon at the bottom right.
const std::string kInventory =
    "(inventory (screenSize 64 64) (size 64 64)"
    " (field PLACE (name pMain) (pos 0 16) (size 48 16) (acceptClass ALL) (inventory 1) (cells 3 1 1 1 1))"
    " (field PLACE (name hand) (pos 48 64) (size 16 16) (acceptClass WEAPON_HIT) (cells 1 1 1)))\n";

}  // namespace

// A weapon the hero is too weak for is tinted, refused by the weapon place and taken back by the backpack.
TEST_F(HeroPanelsDrawTest, TheInventoryRefusesToEquipWhatTheHeroCannotUseAndTintsIt) {
    LoadHero(kInventory);
    auto* inventory = dynamic_cast<InventoryWindow*>(hero->InventoryPanel());
    ASSERT_NE(inventory, nullptr);
    EXPECT_EQ(inventory->Name(), std::string("inv"));
    ItemView* heavy = NewItem("heavy.weapon", "(itemType WEAPON_HIT_SWORD1) (require STRENGTH 99)", "white");
    ASSERT_TRUE(hero->TakeItem(heavy));
    ASSERT_EQ(PictureOf(heavy)->pPlace, PlaceOf(*inventory, "pMain")) << "a pick-up skips the weapon place";
    ASSERT_TRUE(inventory->Show());
    EXPECT_TRUE(inventory->BlocksGameInput());
    Frame();
    DrawManager();
    EXPECT_EQ(Pixel(8, 8), 0xFF8888u);

    Drag(8, 8, 56, 56);
    EXPECT_EQ(PictureOf(heavy)->Window(), &gui.DragWindow()) << "refused: it stays at the mouse";
    EXPECT_NE(hero->Equipment().EquippedWeapon(), heavy);
    Click(24, 8);
    EXPECT_EQ(PictureOf(heavy)->pPlace, PlaceOf(*inventory, "pMain"));
    EXPECT_EQ(heavy->Owner(), hero.get());

    // Strong enough now: the weapon place takes it, and it is drawn untinted.
    hero->Stats().SetPoints(0, 99);
    hero->Stats().SetCurPoints(0, 99);
    Drag(24, 8, 56, 56);
    EXPECT_EQ(hero->Equipment().EquippedWeapon(), heavy);
    Frame();
    DrawManager();
    EXPECT_EQ(Pixel(56, 56), 0xFFFFFFu);
}

// The services of the cursor modes: a right click pays at once, the free mode of an item scanner
// identifies and charges for nothing (a repair is paid all the same); an item the service does not apply to
// is not handled.
TEST_F(HeroPanelsDrawTest, ServicesIdentifyRepairAndChargeForBatteries) {
    LoadHero(kInventory);
    auto* inventory = dynamic_cast<InventoryWindow*>(hero->InventoryPanel());
    ASSERT_NE(inventory, nullptr);
    GiveBatteries(1);
    struct Case {
        const char* what;
        uint32_t service;  // 1 repair, 2 charge, 4 identify
        bool right, free;
        int32_t batteries;
        bool unidentified;
        float durability;
        int32_t charges;
        bool handled;
        int32_t batteriesAfter;
        bool unidentifiedAfter;
        float durabilityAfter;
        int32_t chargesAfter;
    } cases[] = {
        {"identify short of batteries", 4, true, false, 5, true, 10, 4, true, 5, true, 10, 4},
        {"identify paid", 4, true, false, 20, true, 10, 4, true, 10, false, 10, 4},
        {"a scanner identifies for nothing", 4, false, true, 5, true, 10, 4, true, 5, false, 10, 4},
        {"an identified item", 4, true, false, 20, false, 10, 4, false, 20, false, 10, 4},
        {"a whole repair", 1, true, false, 100, false, 5, 4, true, 90, false, 10, 4},
        {"as many points as the money buys", 1, true, false, 4, false, 5, 4, true, 0, false, 7, 4},
        {"free repairs are paid", 1, false, true, 100, false, 5, 4, true, 90, false, 10, 4},
        {"nothing to repair", 1, true, false, 100, false, 10, 4, false, 100, false, 10, 4},
        {"a scanner charges for nothing", 2, false, true, 5, false, 10, 1, true, 5, false, 10, 4},
        {"two charges of three bought", 2, true, false, 15, false, 10, 1, true, 1, false, 10, 3},
        {"a full gadget", 2, true, false, 15, false, 10, 4, false, 15, false, 10, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemView* item = c.service == 2 ? NewItem("gadget.hiTech", "(itemType HITECH_HEAL)", "green")
                                        : NewItem("sword.weapon", "(itemType WEAPON_HIT_SWORD1)", "green");
        ASSERT_TRUE(hero->TakeItem(item));
        auto* goods = dynamic_cast<Item*>(item);
        goods->SetMaxDurability(10);
        goods->SetDurability(c.durability);
        goods->fullPrice = 40;  // a whole repair of half the durability costs 10
        goods->StoreUnidentified(c.unidentified ? 1 : 0);
        if (auto* gadget = dynamic_cast<HiTech*>(item)) {
            gadget->maxCharges = 4;
            gadget->chargeCost = 7;
            gadget->SetCharges(c.charges);
        }
        hero->Equipment().SetBatteries(c.batteries);
        GuiDynamic* picture = PictureOf(item);
        const bool handled = c.service == 1   ? inventory->RepairItem(picture, c.right, c.free)
                             : c.service == 2 ? inventory->ChargeItem(picture, c.right, c.free)
                                              : inventory->IdentifyItem(picture, c.right, c.free);
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(hero->Equipment().CountBatteries(), c.batteriesAfter);
        EXPECT_EQ(item->Unidentified() != 0, c.unidentifiedAfter);
        EXPECT_FLOAT_EQ(item->Durability(), c.durabilityAfter);
        if (auto* gadget = dynamic_cast<HiTech*>(item)) {
            EXPECT_EQ(gadget->charges, c.chargesAfter);
        }
        ASSERT_TRUE(hero->Equipment().RemoveItem(item));
        delete item;
    }

    // Through the mouse: a right click in the repair mode repairs the item under it.
    ItemView* sword = NewItem("sword.weapon", "(itemType WEAPON_HIT_SWORD1)", "green");
    ASSERT_TRUE(hero->TakeItem(sword));
    sword->SetMaxDurability(10);
    sword->SetDurability(5);
    dynamic_cast<Item*>(sword)->fullPrice = 40;
    hero->Equipment().SetBatteries(50);
    ASSERT_TRUE(inventory->Show());
    ASSERT_EQ(PictureOf(sword)->pPlace, PlaceOf(*inventory, "hand"));
    gui.SetCursorMode(1, true, false);
    Click(56, 56, SDL_BUTTON_RIGHT);
    EXPECT_FLOAT_EQ(sword->Durability(), 10);
    EXPECT_EQ(hero->Equipment().CountBatteries(), 40);
    EXPECT_EQ(gui.CursorMode(), 1u) << "a right click keeps the mode";
}

// While a shop trades beside the inventory the hint names the price of the service or of the sale, coloured
// by whether the hero can pay it; alone, the inventory shows the requirement line only.
TEST_F(HeroPanelsDrawTest, TradingHintsShowPricesInTheirColours) {
    LoadHero(kInventory);
    localTable.Add("c.STRENGTH", "Strength");
    localTable.Add("c._req", "%s %d");
    localTable.Add("c.sellValue", "Sell");
    localTable.Add("c.repairValue", "Repair");
    localTable.Add("c._repairValueTo", "Repair to %d");
    auto* inventory = dynamic_cast<InventoryWindow*>(hero->InventoryPanel());
    GiveBatteries(4);
    // A mace: its kind bits share none with the identify mode's own bit.
    ItemView* sword = NewItem("sword.weapon", "(itemType WEAPON_HIT_MACE) (require STRENGTH 30)", "green");
    ASSERT_TRUE(hero->TakeItem(sword));
    auto* goods = dynamic_cast<Item*>(sword);
    goods->SetMaxDurability(10);
    goods->SetDurability(5);
    goods->fullPrice = 40;
    goods->SetDisplayName("sword");
    GuiWindow shop;
    struct Line {
        std::string text;
        uint32_t colour;
    };
    const auto hintFor = [&](GuiWindow* trade, uint32_t mode) {
        inventory->SetTradeWindow(trade);
        gui.SetCursorModeDirectly(mode);
        hint.SetText("", 0, false);
        EXPECT_TRUE(inventory->ShowItemInfo(PictureOf(sword), false));
        std::vector<Line> lines;
        for (const GuiMemo::Paragraph& p : hint.Paragraphs())
            if (!p.text.empty()) lines.push_back({p.text, p.colour});
        return lines;
    };
    const auto expectLines = [](const std::vector<Line>& got, const std::vector<Line>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, want[i].text);
            EXPECT_EQ(got[i].colour, want[i].colour) << want[i].text;
        }
    };
    const Line name{"sword", 0xFFDFDFB9}, requirement{"Strength 30", 0xFFFFAAAA};
    expectLines(hintFor(nullptr, 1), {name, requirement});
    // Four batteries buy two of the five points (two batteries a point), shown with the reachable durability.
    expectLines(hintFor(&shop, 1), {name, requirement, {"Repair to 7:  4", 0xFFFFF4D8}});
    hero->Equipment().SetBatteries(100);
    expectLines(hintFor(&shop, 1), {name, requirement, {"Repair:  10", 0xFFFFF4D8}});
    expectLines(hintFor(&shop, 0),
                {name, requirement, {"Sell:  " + std::to_string(goods->GetCurrentPrice()), 0xFFFFF4D8}});
    // A format of the wrong conversions stands as it is.
    localTable.Add("c._repairValueTo", "Repair to %s");
    hero->Equipment().SetBatteries(4);
    expectLines(hintFor(&shop, 1), {name, requirement, {"Repair to %s:  4", 0xFFFFF4D8}});
    hero->Equipment().SetBatteries(1);
    expectLines(hintFor(&shop, 1), {name, requirement, {"Repair to %s:  2", 0xFFFF6666}});
    // Identifying: the price when the mode's item classes take the item, else the refusal; both in red
    // for one battery, and nothing while not trading.
    localTable.Add("c.identifyValue", "Identify");
    localTable.Add("c.dontInidentifyNow", "Not this one");
    goods->StoreUnidentified(1);
    const uint32_t identifyWeapons = 4 | (goods->ItemType() & 0xFFFF0000u);
    expectLines(hintFor(&shop, identifyWeapons), {name, requirement, {"Identify:  10", 0xFFFF6666}});
    expectLines(hintFor(&shop, 4), {name, requirement, {"Not this one", 0xFFFF6666}});
    expectLines(hintFor(nullptr, identifyWeapons), {name, requirement});
    gui.SetCursorModeDirectly(0);

    // Hidden while trading, the panel forgets the shop and blocks the game's input again when shown alone.
    ASSERT_TRUE(inventory->Show());
    inventory->SetTradeWindow(&shop);
    EXPECT_FALSE(inventory->BlocksGameInput());
    inventory->Hide();
    EXPECT_EQ(inventory->TradeWindow(), nullptr);
    ASSERT_TRUE(inventory->Show());
    EXPECT_TRUE(inventory->BlocksGameInput());
}

// The hi-tech panel closes on a left click anywhere and on a right click outside it, refuses every drop, and
// hints a requirement the hero misses in red.
TEST_F(HeroPanelsDrawTest, TheHiTechPanelClosesOnClicksRefusesDropsAndHintsRequirements) {
    LoadHero(
        "(hiTech (screenSize 64 64) (screenPos 32 32) (size 32 32)"
        " (field HITECHPLACE (name q1) (pos 0 16) (size 16 16) (acceptClass ALL) (cells 1 1 1)))\n");
    auto* panel = dynamic_cast<HiTechWindow*>(hero->GetPanel("hiTech"));
    ASSERT_NE(panel, nullptr);
    GuiHiTechPlace* slot = dynamic_cast<GuiHiTechPlace*>(PlaceOf(*panel, "q1"));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->notifies, 0);
    EXPECT_EQ(slot->owner, hero.get());
    struct Case {
        const char* what;
        int x, y;
        Uint8 button;
        bool open;
    } cases[] = {
        {"a right click inside", 56, 24, SDL_BUTTON_RIGHT, true},
        {"a right click outside", 8, 56, SDL_BUTTON_RIGHT, false},
        {"a left click outside", 8, 56, SDL_BUTTON_LEFT, false},
        {"a left click on the quick slot", 40, 8, SDL_BUTTON_LEFT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(panel->Show());
        Click(c.x, c.y, c.button);
        EXPECT_EQ(panel->IsVisible(), c.open);
        panel->Hide();
    }

    ItemView* kit = NewItem("kit.item", "(itemType MEDKIT)");
    ASSERT_TRUE(panel->Show());
    ASSERT_TRUE(gui.LiftItem(kit, 40, 8));
    Click(40, 8);
    EXPECT_EQ(PictureOf(kit)->Window(), &gui.DragWindow()) << "no drop into the panel";
    EXPECT_TRUE(slot->pictures.empty());
    EXPECT_EQ(panel->CheckItemDrop(slot, PictureOf(kit)), 2);
    delete kit;

    localTable.Add("c.STRENGTH", "Strength");
    localTable.Add("c._req", "%s %d");
    for (const auto& [need, colour] : {std::pair{99, 0xFFFFAAAAu}, {16, 0xFFC0D6F5u}}) {
        ItemView* gadget =
            NewItem("gadget.hiTech", "(itemType HITECH_HEAL) (require STRENGTH " + std::to_string(need) + ")");
        hero->Stats().SetCurPoints(0, 20);
        hint.SetText("", 0, false);
        EXPECT_TRUE(panel->ShowItemInfo(PictureOf(gadget), false));
        ASSERT_FALSE(hint.Paragraphs().empty());
        EXPECT_EQ(hint.Paragraphs().back().text, "Strength " + std::to_string(need));
        EXPECT_EQ(hint.Paragraphs().back().colour, colour);
        delete gadget;
    }
    EXPECT_FALSE(panel->ShowItemInfo(nullptr, false));
}

// The owner dies while its inventory is open and a picture hangs at the mouse: the panel closes, cannot be
// shown again, the frames go on and the picture can still be dropped elsewhere; the hero then goes with its
// panels while the manager still lists them.
TEST_F(HeroPanelsDrawTest, AnOwnerDyingWithItsPanelOpen) {
    LoadHero(kInventory);
    auto* inventory = dynamic_cast<InventoryWindow*>(hero->InventoryPanel());
    ItemView* sword = NewItem("sword.weapon", "(itemType WEAPON_HIT_SWORD1)");
    ASSERT_TRUE(hero->TakeItem(sword));
    ASSERT_TRUE(inventory->Show());
    Click(56, 56);
    ASSERT_EQ(PictureOf(sword)->Window(), &gui.DragWindow());
    hero->Die();
    EXPECT_FALSE(inventory->IsVisible());
    EXPECT_FALSE(inventory->Show());
    Click(8, 8);
    EXPECT_EQ(PictureOf(sword)->Window(), &gui.DragWindow()) << "no place of a hidden panel takes it";
    ItemView* lost = sword;
    gui.DragWindow().RemoveObject(PictureOf(lost));
    delete lost;
    hero.reset();
    EXPECT_EQ(gui.FindWindow("inv"), nullptr);
    Frame();
}

// A hero's items saved in chosen cells come back into the same cells of a hero loaded from the same
// definition, with the same equipment.
TEST_F(HeroPanelsDrawTest, SavedItemsComeBackInTheirCells) {
    LoadHero(kInventory);
    auto* inventory = dynamic_cast<InventoryWindow*>(hero->InventoryPanel());
    ItemView* sword = NewItem("sword.weapon", "(itemType WEAPON_HIT_SWORD1)");
    ItemView* kit = NewItem("kit.item", "(itemType MEDKIT)");
    ItemView* axe = NewItem("axe.weapon", "(itemType WEAPON_HIT_AXE)");
    ASSERT_EQ(PlaceOf(*inventory, "hand")->PlaceItem(PictureOf(sword)), 1);
    ASSERT_EQ(PlaceOf(*inventory, "pMain")->PutAt(PictureOf(kit), 2, 0), 1);
    ASSERT_EQ(PlaceOf(*inventory, "pMain")->PutAt(PictureOf(axe), 1, 0), 1);
    ASSERT_EQ(hero->Equipment().EquippedWeapon(), sword);
    HeroRecord record;
    hero->SaveState(record);
    hero.reset();

    LoadHero(kInventory);
    hero->RestoreState(record);
    inventory = dynamic_cast<InventoryWindow*>(hero->InventoryPanel());
    const auto at = [&](const char* place, int col) {
        const GuiPlace::Cell* cell = PlaceOf(*inventory, place)->CellAt(col, 0);
        return cell && cell->pPicture && cell->pPicture->pItem ? std::string(cell->pPicture->pItem->name) : "";
    };
    EXPECT_EQ(at("hand", 0), "sword");
    EXPECT_EQ(at("pMain", 0), "");
    EXPECT_EQ(at("pMain", 1), "axe");
    EXPECT_EQ(at("pMain", 2), "kit");
    ASSERT_NE(hero->Equipment().EquippedWeapon(), nullptr);
    EXPECT_EQ(std::string(hero->Equipment().EquippedWeapon()->name), "sword");
    EXPECT_NE(hero->Equipment().FindAttached(hero->Equipment().EquippedWeapon()), nullptr);
}
