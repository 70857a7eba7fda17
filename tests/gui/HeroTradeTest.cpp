// Trading with a shop and the service list, with a hero whose panels are read from its definition: buying
// for batteries (too few, no room), selling into a place that accepts the item or into a full shop; the
// services a trader lists.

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
#include "gui/HeroPanels.h"
#include "gui/ItemPlaces.h"
#include "items/Items.h"
#include "location/Location.h"
#include "objects/GoList.h"
#include "support/PanelHooks.h"
#include "support/ScratchDirectory.h"

namespace {

// Sets up a trade that is ready to run. The shelf has two cells and takes only medkits, the hero's
// "pMain" has three cells and takes everything, and the shop is already open to the hero. The
// tests count on these sizes to make the shelf or the pack full.
class HeroTradeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Loading the definitions and items below makes panels and pictures through global hooks,
        // so the hooks are filled first, and TearDown puts the defaults back for the next test.
        testsupport::FillPanelHooks();
        ScratchDirectory::Write("data/items/cell.item", "(itemType BATTERY) (guiObject (name c))\n");
        ScratchDirectory::Write("data/items/kit.item", "(itemType MEDKIT) (guiObject (name k))\n");
        ScratchDirectory::Write("data/items/sword.weapon", "(itemType WEAPON_HIT_SWORD1) (guiObject (name s))\n");
        ScratchDirectory::Write("data/t.npc",
                                "(heal 1) (shop (field PLACE (name shelf) (acceptClass MEDKIT) (cells 2 1 1 1)))\n");
        ScratchDirectory::Write(
            "data/h.hero",
            "(freePoints 0)\n"
            "(inventory (field PLACE (name pMain) (acceptClass ALL) (inventory 1) (cells 3 1 1 1 1)))\n");
        hero = std::make_unique<Hero>();
        ASSERT_TRUE(hero->Load("data\\h.hero", false));
        ASSERT_TRUE(trader.Load("data\\t.npc", false));
        shop = dynamic_cast<GuiPanel*>(trader.ShopPanel());
        inventory = dynamic_cast<InventoryWindow*>(hero->InventoryPanel());
        ASSERT_TRUE(shop && inventory);
        // This call registers the hero's panels and the next line the shop. OpenShop refuses
        // panels the GUI does not know, so it has to come last.
        hero->OnLocationStart();
        gui.RegisterWindow(shop);
        ASSERT_TRUE(trader.OpenShop(hero.get()));
    }
    void TearDown() override {
        gui.Clear();
        // Hiding the shop makes it forget its buyer, so this comes before the hero is deleted. The
        // trader is a member and outlives TearDown, which is why its shop must also leave the GUI
        // here.
        gui.ShowWindow(shop, false);
        gui.RemoveWindow(shop);
        hero.reset();
        guiViewHooks = GuiViewHooks();
        guiPanelHooks = GuiPanelHooks();
    }
    // A new item of the file at the price, identified.
    static ItemView* Priced(const char* file, int32_t price) {
        auto* item = dynamic_cast<Item*>(LoadItemFile(file));
        // Both prices get the same number, so a trade comes out the same whichever of them it
        // reads.
        item->basePrice = item->fullPrice = price;
        item->SetUnidentified(false);
        return item;
    }
    // The batteries arrive as one stack, so they take one cell of the pack whatever n is, even 0.
    // A failed assertion here leaves only this helper, not the test that called it.
    void GiveBatteries(int32_t n) {
        ItemView* cells = LoadItemFile("data\\items\\cell.item");
        cells->SetQuantity(n);
        ASSERT_TRUE(hero->TakeItem(cells));
    }
    GuiDynamic* OnShelf(ItemView* item) {
        auto* picture = dynamic_cast<GuiDynamic*>(item->pGuiObject);
        // PlaceItem returns 0 when the place refuses the picture. This is an EXPECT because an
        // ASSERT cannot be used in a function that returns a value.
        EXPECT_NE(shop->FindGuiPlace("shelf")->PlaceItem(picture), 0);
        return picture;
    }

    ScratchDirectory scratch;
    std::unique_ptr<Hero> hero;
    Npc trader;
    // Both pointers are borrowed: the shop panel belongs to the trader and the inventory to the
    // hero, so neither may be used once its owner is deleted.
    GuiPanel* shop = nullptr;
    InventoryWindow* inventory = nullptr;
};

TEST_F(HeroTradeTest, BuyingCostsThePriceInBatteriesAndNeedsRoom) {
    GiveBatteries(100);
    // The two kits fill the shelf. With 100 batteries, the price of 150 is refused and nothing
    // moves, while 60 is paid and leaves 40.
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
    // The sword takes the last of the three cells, after the batteries and the bought kit.
    ASSERT_TRUE(hero->TakeItem(filler));
    // The shelf has room for this kit only because the cheap one was sold. Its price of 10 is well
    // within the 40 batteries left, so the refusal can only come from the full pack.
    GuiDynamic* another = OnShelf(Priced("data\\items\\kit.item", 10));
    EXPECT_FALSE(shop->Buy(another));
    EXPECT_EQ(hero->Equipment().CountBatteries(), 40);
    EXPECT_EQ(another->pPlace, shop->FindGuiPlace("shelf"));

    shop->customer = nullptr;
    EXPECT_FALSE(shop->Buy(dear)) << "nobody shopping";
}

TEST_F(HeroTradeTest, SellingPaysTheCurrentPriceAndAFullShopDestroysTheItem) {
    GiveBatteries(0);
    // Sell returns false both when no shelf takes the item and when the item is bought but
    // destroyed. Only the battery count and the pack tell the two apart, so each case states all
    // three results.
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
    // The cases share one shop and one hero, so their order matters. The batteries run 0 + 25 =
    // 25, no change for the sword, + 10 = 35, + 20 = 55, and the third kit finds both cells of the
    // shelf taken.
    for (const Case& c : cases) {
        ItemView* item = Priced(c.file, c.price);
        // There is always room for this: at most the batteries and the unsold sword lie in the
        // three cells already.
        ASSERT_TRUE(hero->TakeItem(item)) << c.what;
        auto* picture = dynamic_cast<GuiDynamic*>(item->pGuiObject);
        EXPECT_EQ(shop->Sell(nullptr, picture), c.sold) << c.what;
        EXPECT_EQ(hero->Equipment().CountBatteries(), c.batteriesAfter) << c.what;
        // Pointers only: a destroyed item is gone.
        const bool inPack = std::find(hero->Equipment().invItems.begin(), hero->Equipment().invItems.end(), item) !=
                            hero->Equipment().invItems.end();
        EXPECT_EQ(inPack, c.kept) << c.what;
        // The item is read only after a successful sale, since after a failed one it may have been
        // deleted. The shop's goods have no owner.
        if (c.sold) {
            EXPECT_EQ(item->pOwner, nullptr) << c.what;
        }
    }
    EXPECT_EQ(shop->FindGuiPlace("shelf")->pictures.size(), 2u);
    EXPECT_EQ(inventory->FindGuiPlace("pMain")->pictures.size(), 2u) << "the batteries and the sword";
}

TEST_F(HeroTradeTest, TheServiceListOffersWhatTheSpeakerHas) {
    Location location;
    SetCurrentLocation(&location);
    // The location's list gets the hero, so the fixture gives up its pointer and the reset in
    // TearDown does nothing here.
    Hero* buyer = hero.release();
    location.Objects()->Add(buyer, -1);
    // A second trader made on the heap, because the test removes it from the location halfway,
    // which the fixture's own member could not go through.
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

    // The window is found by the name inside its file, and showing it fills the list for this pair
    // of speaker and hero.
    ShowActorList("actor_list", seller, buyer);
    EXPECT_TRUE(window->visible);
    ASSERT_EQ(services->Count(), 2) << "a shop and healing";
    // Trade comes first although the definition names "heal" before "shop", so the order of the
    // lines does not follow the file.
    EXPECT_EQ(services->Kind(0), GuiActorList::kTrade);
    EXPECT_EQ(services->Key(0), "c.trade");
    EXPECT_EQ(services->Kind(1), GuiActorList::kHeal);
    EXPECT_EQ(services->Selected(), 0);
    // Health is lowered first so that the healing has something to restore.
    buyer->Stats().SetHp(1);
    ASSERT_TRUE(services->Execute(1));
    EXPECT_FLOAT_EQ(buyer->Vitals().Hp(), buyer->Stats().actHpMax);
    ASSERT_TRUE(services->Execute(0));
    EXPECT_TRUE(sellerShop->visible) << "trade opens the shop beside the inventory";
    EXPECT_FALSE(services->Execute(2));

    // The trader gone before a line is chosen: nothing runs.
    auto* buyerInventory = dynamic_cast<InventoryWindow*>(buyer->InventoryPanel());
    ASSERT_NE(buyerInventory, nullptr);
    EXPECT_TRUE(buyerInventory->visible);
    // The shop is hidden before its owner goes. Neither the seller nor its shop may be touched
    // after the removal.
    gui.ShowWindow(sellerShop, false);
    location.Objects()->Remove(seller, true);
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
    // The location is a local of this test, so the global pointer to it must be cleared before it
    // goes out of scope.
    SetCurrentLocation(nullptr);
}

}  // namespace
