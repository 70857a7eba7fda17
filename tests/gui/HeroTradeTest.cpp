// Trading with a shop, the characteristics panel's lines and the service list, with a hero whose panels are
// read from its definition: buying for batteries (too few, no room), selling into a place that accepts the
// item or into a full shop; the lines' texts and colours from the hero's values; the services a trader lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "actors/ActorsHooks.h"
#include "gui/GuiActorList.h"
#include "gui/GuiManager.h"
#include "gui/GuiPanels.h"
#include "gui/ItemPlaces.h"
#include "items/Items.h"
#include "location/Location.h"
#include "objects/GoList.h"
#include "support/PanelHooks.h"
#include "support/ScratchDirectory.h"

namespace {

class HeroTradeTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::FillPanelHooks();
        ScratchDirectory::Write("data/items/cell.item", "(itemType BATTERY) (guiObject (name c))\n");
        ScratchDirectory::Write("data/items/kit.item", "(itemType MEDKIT) (guiObject (name k))\n");
        ScratchDirectory::Write("data/items/sword.weapon", "(itemType WEAPON_HIT_SWORD1) (guiObject (name s))\n");
        ScratchDirectory::Write("data/t.npc",
                                "(heal 1) (shop (field PLACE (name shelf) (acceptClass MEDKIT) (cells 2 1 1 1)))\n");
        ScratchDirectory::Write(
            "data/h.hero",
            "(freePoints 0)\n"
            "(inventory (field PLACE (name pMain) (acceptClass ALL) (inventory 1) (cells 3 1 1 1 1)))\n"
            "(characteristics (labLevelVal) (labExpNextVal) (labFreePoints) (labPoints STRENGTH BASE)\n"
            " (labPoints STRENGTH NOW) (labPoints NOSUCH BASE) (labResistVal en1) (labResistVal en2)\n"
            " (labResistVal en3) (labFightVal) (labDamageVal) (labLifeVal NOW)\n"
            " (fontColorBase 1 1 1 1) (fontColorNow 0 1 0 1) (fontColorInactive 0.5 0.5 0.5 1))\n");
        hero = std::make_unique<Hero>();
        ASSERT_TRUE(hero->Load("data\\h.hero", false));
        ASSERT_TRUE(trader.Load("data\\t.npc", false));
        shop = dynamic_cast<GuiPanel*>(trader.ShopPanel());
        inventory = dynamic_cast<GuiPanel*>(hero->InventoryPanel());
        ASSERT_TRUE(shop && inventory);
        hero->OnLocationStart();
        gui.RegisterWindow(shop);
        ASSERT_TRUE(trader.OpenShop(hero.get()));
    }
    void TearDown() override {
        gui.Clear();
        gui.ShowWindow(shop, false);
        gui.RemoveWindow(shop);
        hero.reset();
        guiViewHooks = GuiViewHooks();
        guiPanelHooks = GuiPanelHooks();
    }
    // A new item of the file at the price, identified.
    static ItemView* Priced(const char* file, int32_t price) {
        auto* item = dynamic_cast<Item*>(LoadItemFile(file));
        item->basePrice = item->fullPrice = price;
        item->SetUnidentified(false);
        return item;
    }
    void GiveBatteries(int32_t n) {
        ItemView* cells = LoadItemFile("data\\items\\cell.item");
        cells->SetQuantity(n);
        ASSERT_TRUE(hero->TakeItem(cells));
    }
    GuiDynamic* OnShelf(ItemView* item) {
        auto* picture = dynamic_cast<GuiDynamic*>(item->pGuiObject);
        EXPECT_NE(shop->FindGuiPlace("shelf")->PlaceItem(picture), 0);
        return picture;
    }
    GuiLabel* Label(const char* name) const {
        GuiPanel* panel = nullptr;
        for (GuiPanel* shown : gui.VisiblePanels())
            if (shown->kind == "characteristics") panel = shown;
        return panel ? panel->FindLabel(name) : nullptr;
    }

    ScratchDirectory scratch;
    std::unique_ptr<Hero> hero;
    Npc trader;
    GuiPanel* shop = nullptr;
    GuiPanel* inventory = nullptr;
};

TEST_F(HeroTradeTest, BuyingCostsThePriceInBatteriesAndNeedsRoom) {
    GiveBatteries(100);
    GuiDynamic* dear = OnShelf(Priced("data\\items\\kit.item", 150));
    GuiDynamic* cheap = OnShelf(Priced("data\\items\\kit.item", 60));
    EXPECT_FALSE(shop->Buy(dear)) << "too few batteries";
    EXPECT_EQ(hero->Equipment().CountBatteries(), 100);
    EXPECT_EQ(dear->pPlace, shop->FindGuiPlace("shelf"));
    ASSERT_TRUE(shop->Buy(cheap));
    EXPECT_EQ(hero->Equipment().CountBatteries(), 40);
    EXPECT_EQ(cheap->pItem->pOwner, hero.get());
    EXPECT_EQ(cheap->pPlace, inventory->FindGuiPlace("pMain"));

    // A pack with no room: the shop keeps the item and the hero the batteries.
    ItemView* filler = LoadItemFile("data\\items\\sword.weapon");
    ASSERT_TRUE(hero->TakeItem(filler));
    GuiDynamic* another = OnShelf(Priced("data\\items\\kit.item", 10));
    EXPECT_FALSE(shop->Buy(another));
    EXPECT_EQ(hero->Equipment().CountBatteries(), 40);
    EXPECT_EQ(another->pPlace, shop->FindGuiPlace("shelf"));

    shop->customer = nullptr;
    EXPECT_FALSE(shop->Buy(dear)) << "nobody shopping";
}

TEST_F(HeroTradeTest, SellingPaysTheCurrentPriceAndAFullShopDestroysTheItem) {
    GiveBatteries(0);
    struct Case {
        const char* what;
        const char* file;
        int32_t price;
        bool sold;
        int32_t batteriesAfter;
        bool kept;  // still in the hero's pack
    };
    // Sell values are a quarter of the price, rounded up.
    const Case cases[] = {
        {"a kit the shelf takes", "data\\items\\kit.item", 100, true, 25, false},
        {"a sword no shelf takes", "data\\items\\sword.weapon", 100, false, 25, true},
        {"the second kit fills the shelf", "data\\items\\kit.item", 40, true, 35, false},
        {"a third kit: bought, no room, destroyed", "data\\items\\kit.item", 80, false, 55, false},
    };
    for (const Case& c : cases) {
        ItemView* item = Priced(c.file, c.price);
        ASSERT_TRUE(hero->TakeItem(item)) << c.what;
        auto* picture = dynamic_cast<GuiDynamic*>(item->pGuiObject);
        EXPECT_EQ(shop->Sell(nullptr, picture), c.sold) << c.what;
        EXPECT_EQ(hero->Equipment().CountBatteries(), c.batteriesAfter) << c.what;
        // Pointers only: a destroyed item is gone.
        const bool inPack = std::find(hero->Equipment().invItems.begin(), hero->Equipment().invItems.end(), item) !=
                            hero->Equipment().invItems.end();
        EXPECT_EQ(inPack, c.kept) << c.what;
        if (c.sold) {
            EXPECT_EQ(item->pOwner, nullptr) << c.what;
        }
    }
    EXPECT_EQ(shop->FindGuiPlace("shelf")->pictures.size(), 2u);
    EXPECT_EQ(inventory->FindGuiPlace("pMain")->pictures.size(), 2u) << "the batteries and the sword";
}

TEST_F(HeroTradeTest, TheCharacteristicsLinesShowTheHerosValues) {
    auto* panel = dynamic_cast<GuiPanel*>(hero->CharacteristicsPanel());
    ASSERT_TRUE(panel && panel->lines);
    const CharacteristicsLines& lines = *panel->lines;
    ASSERT_TRUE(lines.charLabels[0][0] && lines.charLabels[0][1] && lines.resist[2] && lines.damage && lines.life[1]);
    EXPECT_EQ(lines.life[0], nullptr) << "a line the list does not name stays out";
    const uint32_t white = 0xFFFFFFFF, green = 0xFF00FF00, grey = lines.fontColorInactive;
    ASSERT_NE(grey, 0u);

    // What showing the panel writes, for the hero's values.
    struct Case {
        int32_t base, now;
        float resist;
        float fight;
        int32_t freePoints;
        const char* strength;
        uint32_t strengthColour;
        const char* resistText;
        uint32_t resistColour;
        const char* fightText;
        uint32_t freeColour;
    };
    const Case cases[] = {
        {20, 20, 74.9f, 12.5f, 0, "20", white, "74 %", white, "12", grey},
        {20, 23, 75.0f, 12.51f, 3, "23", green, "max", white, "13", white},
        {15, 15, 0.0f, 1.0f, 1, "15", white, "0 %", grey, "1", white},
    };
    for (const Case& c : cases) {
        gui.ShowWindow(panel, false);
        hero->Stats().points[0] = c.base;
        hero->Stats().curPoints[0] = c.now;
        hero->Stats().resist[0] = c.resist;
        hero->Stats().fightSkill = c.fight;
        hero->freePoints = c.freePoints;
        ASSERT_TRUE(panel->Show());
        EXPECT_EQ(lines.charLabels[0][0]->text, std::to_string(c.base));
        EXPECT_EQ(lines.charLabels[0][1]->text, c.strength);
        EXPECT_EQ(lines.charLabels[0][1]->fontColor, c.strengthColour) << c.strength;
        EXPECT_EQ(lines.resist[0]->text, c.resistText);
        EXPECT_EQ(lines.resist[0]->fontColor, c.resistColour) << c.resistText;
        EXPECT_EQ(lines.fight->text, c.fightText);
        EXPECT_EQ(lines.freePoints->fontColor, c.freeColour) << c.freePoints;
        EXPECT_EQ(lines.pointButtonsEnabled, c.freePoints > 0);
    }

    // The damage line: the weapon's range plus the bonus, or the bonus alone for a weapon the hero cannot use.
    ScratchDirectory::Write("data/items/axe.weapon",
                            "(itemType WEAPON_HIT_MACE) (damageMin 4) (damageMax 9) (guiObject (name a))\n");
    ScratchDirectory::Write(
        "data/items/maul.weapon",
        "(itemType WEAPON_HIT_MACE) (damageMin 4) (damageMax 9) (require STRENGTH 99) (guiObject (name m))\n");
    for (const auto& [file, text] :
         {std::pair{"data\\items\\axe.weapon", "6 - 11"}, {"data\\items\\maul.weapon", "2"}}) {
        ItemView* weapon = LoadItemFile(file);
        hero->Equipment().EquipWeapon(weapon);
        hero->Stats().damageBonus = 2.5f;
        panel->RefreshLine("damage");
        EXPECT_EQ(lines.damage->text, text) << file;
        hero->Equipment().UnequipWeapon(weapon);
        delete weapon;
    }

    // The add-point button spends a free point on its characteristic, and only while one is left.
    hero->freePoints = 1;
    const int32_t strength = hero->Stats().points[0];
    EXPECT_TRUE(CharacteristicsLines::SpendPoint(hero.get(), 0));
    EXPECT_FALSE(CharacteristicsLines::SpendPoint(hero.get(), 0));
    EXPECT_EQ(hero->Stats().points[0], strength + 1);
    EXPECT_EQ(hero->freePoints, 0);
}

TEST_F(HeroTradeTest, TheServiceListOffersWhatTheSpeakerHas) {
    Location location;
    SetCurrentLocation(&location);
    Hero* buyer = hero.release();
    location.Objects()->Add(buyer, -1);
    auto* seller = new Npc();
    ASSERT_TRUE(seller->Load("data\\t.npc", false));
    location.Objects()->Add(seller, -1);
    auto* sellerShop = dynamic_cast<GuiPanel*>(seller->ShopPanel());
    gui.RegisterWindow(sellerShop);

    // The service window: a caption and the list, whose lines are copies of its template.
    ScratchDirectory::Write("data/gui/actor_list.gui",
                            "(name actor_list) (screenSize 64 64) (field MEMO (name caption) (size 60 8))\n"
                            "(field ACTOR_LIST (name list) (pos 0 60) (size 60 50) (memoTmp (size 60 10)))\n");
    GuiWindow* window = gui.CreateWindow("data\\gui\\actor_list.gui", nullptr, false);
    ASSERT_NE(window, nullptr);
    auto* services = dynamic_cast<GuiActorList*>(window->FindObject("list", kGuiKindActorList));
    ASSERT_NE(services, nullptr);

    ShowActorList("actor_list", seller, buyer);
    EXPECT_TRUE(window->visible);
    ASSERT_EQ(services->Count(), 2) << "a shop and healing";
    EXPECT_EQ(services->Kind(0), GuiActorList::kTrade);
    EXPECT_EQ(services->Key(0), "c.trade");
    EXPECT_EQ(services->Kind(1), GuiActorList::kHeal);
    EXPECT_EQ(services->Selected(), 0);
    buyer->Stats().SetHp(1);
    ASSERT_TRUE(services->Execute(1));
    EXPECT_FLOAT_EQ(buyer->Vitals().Hp(), buyer->Stats().actHpMax);
    ASSERT_TRUE(services->Execute(0));
    EXPECT_TRUE(sellerShop->visible) << "trade opens the shop beside the inventory";
    EXPECT_FALSE(services->Execute(2));

    // The trader gone before a line is chosen: nothing runs, and the inventory no longer names its shop.
    auto* buyerInventory = dynamic_cast<GuiPanel*>(buyer->InventoryPanel());
    ASSERT_NE(buyerInventory, nullptr);
    EXPECT_EQ(buyerInventory->tradePartner, sellerShop);
    gui.ShowWindow(sellerShop, false);
    location.Objects()->Remove(seller, true);
    EXPECT_EQ(buyerInventory->tradePartner, nullptr);
    EXPECT_FALSE(services->Execute(0));
    EXPECT_FALSE(services->Execute(1)) << "no healing from a trader who is gone";
    gui.ShowWindow(window, false);
    EXPECT_EQ(services->Count(), 0) << "the window's close empties the list";

    // Nothing to offer: no window.
    auto* idle = new Npc();
    location.Objects()->Add(idle, -1);
    EXPECT_EQ(gui.ShowActorList("actor_list", idle, buyer), nullptr);
    EXPECT_FALSE(window->visible);
    EXPECT_EQ(services->Count(), 0);
    location.Objects()->Clear();
    SetCurrentLocation(nullptr);
}

}  // namespace
