// A trader's shop window in a real location, stocked by the item generator from a fixture table, traded with
// by a hero through synthetic clicks: the stock entries' counts, restocking that pays nobody, buying with
// the right button or through the buy dialog, selling by a drop (refused, placed, or sold and destroyed by
// a full shop), a sale without a buyer paying nobody, the hint's requirement and price lines (none in a
// cursor mode), hiding the shop ending the trade and its links, and a bought item still at the mouse going
// into the pack when the trade closes.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "actors/ActorState.h"
#include "actors/Npc.h"
#include "foundation/Random.h"
#include "gui_game/GuiPanels.h"
#include "gui_game/HeroPanels.h"
#include "gui_game/ItemServiceDialogs.h"
#include "gui_game/ShopWindow.h"
#include "gui_kit/GuiMemo.h"
#include "items/HiTech.h"
#include "items/ItemGenerator.h"
#include "location/Location.h"
#include "objects/GoList.h"
#include "support/ItemWindowFixture.h"

namespace {

class ShopWindowTest : public ItemWindowTest {
protected:
    void SetUp() override {
        ItemWindowTest::SetUp();
        // The buy dialog's rows in texts the test font draws.
        UseTestFont();
        localTable.Add("c.buy", "%d");
        localTable.Add("c.cancel", "%");
        ScratchDirectory::Write("data/gui/sizeable.gui", "(name sizeable) (screenSize 256 256) (renderLevel 5)");
        ASSERT_NE(gui.CreateWindow("data\\gui\\sizeable.gui", "GuiSizeable", true), nullptr);
        // The goods: red kits, green swords, blue batteries; the generator makes kits for 40.
        delete NewItem("kit.item", "(itemType MEDKIT)");
        delete NewItem("sword.weapon", "(itemType WEAPON_HIT_SWORD1)", "green");
        delete NewItem("cell.item", "(itemType BATTERY)", "blue");
        ScratchDirectory::Write("data/gen.txt",
                                "(child MEDKIT (file \"data\\items\\kit.item\") (price 40))\n"
                                "(child WEAPON (file \"data\\items\\sword.weapon\") (price 40))\n");
        itemGenerator.LoadDefinitions("data\\gen.txt");
        randomTable.SetValues({0.5f});
        ScratchDirectory::Write("data/h.hero",
                                "(inventory (field PLACE (name pMain) (acceptClass ALL) (inventory 1)"
                                " (cells 8 1 1 1 1 1 1 1 1 1)))\n");
        location = std::make_unique<Location>();
        SetCurrentLocation(location.get());
        hero = new Hero();
        ASSERT_TRUE(hero->Load("data\\h.hero", false));
        location->Objects()->Add(hero, -1);
        hero->OnLocationStart();
        // The shelf: two cells at the top left that take kits; two kits and no sword on each restock.
        trader = NewTrader("t",
                           "(shop (name shop) (screenSize 64 64) (size 64 64)"
                           " (field PLACE (name shelf) (pos 0 16) (size 32 16) (acceptClass MEDKIT) (cells 2 1 1 1))"
                           " (items 2 1 MEDKIT) (items 0 0 WEAPON))\n");
        ASSERT_NE(trader, nullptr);
        shop = dynamic_cast<ShopWindow*>(trader->ShopPanel());
        ASSERT_NE(shop, nullptr);
        trader->RegisterPanels();
        shop->Resize(kSize, kSize, true);
        shelf = PlaceOf(*shop, "shelf");
        ASSERT_NE(shelf, nullptr);
        gui.SetHintMemo(&hint);
    }
    void TearDown() override {
        gui.SetHintMemo(nullptr);
        gui.Clear();
        SetCurrentLocation(nullptr);
        location.reset();
        itemGenerator.Clear();
        randomTable.Free();
        ItemWindowTest::TearDown();
    }
    // A trader loaded from the shop written to data/<name>.npc, placed in the location; null if it does not load.
    Npc* NewTrader(const std::string& name, const std::string& shopText) {
        ScratchDirectory::Write("data/" + name + ".npc", shopText);
        auto* npc = new Npc();
        if (!npc->Load(("data\\" + name + ".npc").c_str(), false)) {
            delete npc;
            return nullptr;
        }
        location->Objects()->Add(npc, -1);
        return npc;
    }
    // n batteries in a new stack after the first, spent one: a payment takes them from any stack.
    void GiveBatteries(int32_t n) {
        hero->Equipment().SetBatteries(0);
        ItemView* cells = LoadItemFile("data\\items\\cell.item");
        cells->SetQuantity(n);
        ASSERT_TRUE(hero->TakeItem(cells));
    }
    int32_t Batteries() const { return hero->Equipment().CountBatteries(); }
    bool Carries(const ItemView* item) const {
        const auto& pack = hero->Equipment().Backpack();
        return std::find(pack.begin(), pack.end(), item) != pack.end();
    }
    // The centre of the shelf's cell (0 or 1) on the screen.
    static int CellX(int cell) { return 8 + 16 * cell; }
    static constexpr int kShelfY = 8;

    std::unique_ptr<Location> location;
    Hero* hero = nullptr;
    Npc* trader = nullptr;
    ShopWindow* shop = nullptr;
    GuiPlace* shelf = nullptr;
    GuiMemo hint;
};

TEST_F(ShopWindowTest, StockEntriesFillTheShelvesAndRestockingPaysNobody) {
    ASSERT_EQ(shop->Stock().size(), 2u);
    EXPECT_EQ(shop->Stock()[0].minCount, 2);
    EXPECT_EQ(shop->Stock()[0].maxCount, 2) << "the maximum raised to the minimum";
    EXPECT_EQ(shop->Stock()[1].maxCount, 0);
    GiveBatteries(100);
    ASSERT_TRUE(trader->OpenShop(hero));
    for (int round = 0; round < 2; ++round) {
        trader->OnLocationStart();
        ASSERT_EQ(shelf->pictures.size(), 2u) << "two kits, no sword, each restock anew";
        for (GuiDynamic* picture : shelf->pictures) {
            ASSERT_NE(picture->pItem, nullptr);
            EXPECT_EQ(picture->pItem->Owner(), nullptr) << "goods are nobody's";
            EXPECT_TRUE(picture->pItem->ItemType() & kItemMedkit);
        }
        EXPECT_EQ(Batteries(), 100) << "an open trade's restock pays nobody";
    }
    Step({});
    DrawManager();
    EXPECT_EQ(Pixel(CellX(0), kShelfY), 0xFF0000u);
    EXPECT_EQ(Pixel(CellX(1), kShelfY), 0xFF0000u);
    // The scripts' clearing pays nobody either.
    trader->RemoveItemsFromShop();
    EXPECT_TRUE(shelf->pictures.empty());
    EXPECT_EQ(Batteries(), 100);
}

// A gadget on sale comes fully charged, whatever its roll left it.
TEST_F(ShopWindowTest, AGadgetOnSaleIsFullyCharged) {
    delete NewItem("ward.hiTech", "(itemType HITECH_SHIELD)", "blue");
    itemGenerator.Clear();
    ScratchDirectory::Write(
        "data/gen2.txt",
        "(child HITECH_SHIELD (file \"data\\items\\ward.hiTech\") (property HITECH 3 3) (price 40))\n");
    itemGenerator.LoadDefinitions("data\\gen2.txt");
    Npc* seller = NewTrader("g",
                            "(shop (name gadgets) (screenSize 64 64) (size 64 64)"
                            " (field PLACE (name shelf) (pos 0 16) (size 32 16) (acceptClass HITECH) (cells 2 1 1 1))"
                            " (items 1 1 HITECH))\n");
    ASSERT_NE(seller, nullptr);
    auto* window = dynamic_cast<ShopWindow*>(seller->ShopPanel());
    ASSERT_NE(window, nullptr);
    window->Restock();
    GuiPlace* place = PlaceOf(*window, "shelf");
    ASSERT_NE(place, nullptr);
    ASSERT_EQ(place->pictures.size(), 1u);
    auto* gadget = dynamic_cast<HiTech*>(place->pictures.front()->pItem);
    ASSERT_NE(gadget, nullptr);
    EXPECT_EQ(gadget->maxCharges, 3);
    EXPECT_EQ(gadget->charges, 3) << "rolled with one charge, sold with all three";
}

TEST_F(ShopWindowTest, BuyingWithTheRightButtonOrTheDialogCostsThePrice) {
    ASSERT_TRUE(trader->OpenShop(hero));
    trader->OnLocationStart();
    struct Case {
        const char* what;
        int32_t extra;  // batteries beyond the price
        bool dialog;    // the left button and the dialog's "now" row
        bool bought;
        bool fullPack = false;  // swords in every free cell of the pack
    };
    const Case cases[] = {
        {"one battery short", -1, false, false},
        {"the right button with the price", 0, false, true},
        {"the dialog with more than the price", 10, true, true},
        // The right button lifts the picture to the mouse first, then the pack takes it: a full pack leaves
        // it hanging there, bought and paid for, for the player to put down.
        {"the right button with a full pack", 2, false, true, true},
    };
    for (const Case& c : cases) {
        shop->Restock();
        GuiDynamic* goods = shelf->pictures.front();
        ItemView* item = goods->pItem;
        const int32_t price = dynamic_cast<Item*>(item)->GetPrice();
        ASSERT_GT(price, 0);
        GiveBatteries(price + c.extra);
        for (int i = 0; c.fullPack && i < 16; ++i) {
            ItemView* sword = LoadItemFile("data\\items\\sword.weapon");
            if (hero->TakeItem(sword)) continue;
            delete sword;
            break;
        }
        const int cell = shelf->CellAt(0, 0)->pPicture == goods ? 0 : 1;
        const int32_t before = Batteries();
        Click(CellX(cell), kShelfY, c.dialog ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT);
        if (c.fullPack) {
            EXPECT_EQ(goods->Window(), &gui.DragWindow()) << c.what << ": the bought item hangs at the mouse";
            EXPECT_EQ(Batteries(), before - price) << c.what << ": paid";
            EXPECT_FALSE(Carries(item)) << c.what;
            EXPECT_EQ(goods->pPlace, nullptr) << c.what;
            continue;
        }
        if (c.dialog) {
            GuiRowDialog* dialog = nullptr;
            for (GuiWindow* window : gui.VisibleWindows())
                if (window->IsKind(kGuiWindowBuy)) dialog = dynamic_cast<GuiRowDialog*>(window);
            ASSERT_NE(dialog, nullptr) << c.what;
            EXPECT_EQ(dialog->Rows()[2].object->text, std::to_string(price));
            EXPECT_EQ(dialog->Rows()[2].object->fontColor, 0xFFAABBFFu) << "a price the buyer pays: blue";
            const GuiObject* now = dialog->Rows()[3].object;
            Click((now->ScreenRect().left + now->ScreenRect().right) / 2,
                  (now->ScreenRect().top + now->ScreenRect().bottom) / 2);
            EXPECT_EQ(goods->Window(), &gui.DragWindow()) << c.what << ": the bought item hangs at the mouse";
            // Dropped into the hero's pack.
            gui.DragWindow().RemoveObject(goods);
            ASSERT_TRUE(hero->TakeItem(item));
        }
        EXPECT_EQ(Batteries(), c.bought ? c.extra : price + c.extra) << c.what;
        EXPECT_EQ(Carries(item), c.bought) << c.what;
        EXPECT_EQ(goods->pPlace == shelf, !c.bought) << c.what;
    }
}

// An item bought through the dialog hangs at the mouse; the trade closed before it is put down, it goes into
// the buyer's pack rather than waiting for the next click on the ground to throw it there. A full pack leaves
// it at the mouse.
TEST_F(ShopWindowTest, ClosingTheTradePutsTheBoughtItemAtTheMouseIntoThePack) {
    struct Case {
        const char* what;
        bool fill;  // swords in every free cell of the pack
        bool packed;
    };
    const Case cases[] = {{"a pack with room", false, true}, {"a full pack", true, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(trader->OpenShop(hero));
        shop->Restock();
        GuiDynamic* goods = shelf->pictures.front();
        ItemView* item = goods->pItem;
        const int32_t price = dynamic_cast<Item*>(item)->GetPrice();
        GiveBatteries(price + 5);
        for (int i = 0; c.fill && i < 16; ++i) {
            ItemView* sword = LoadItemFile("data\\items\\sword.weapon");
            if (hero->TakeItem(sword)) continue;
            delete sword;
            break;
        }
        const int cell = shelf->CellAt(0, 0)->pPicture == goods ? 0 : 1;
        Click(CellX(cell), kShelfY);
        GuiRowDialog* dialog = nullptr;
        for (GuiWindow* window : gui.VisibleWindows())
            if (window->IsKind(kGuiWindowBuy)) dialog = dynamic_cast<GuiRowDialog*>(window);
        ASSERT_NE(dialog, nullptr) << c.what;
        const GuiObject* now = dialog->Rows()[3].object;
        Click((now->ScreenRect().left + now->ScreenRect().right) / 2,
              (now->ScreenRect().top + now->ScreenRect().bottom) / 2);
        ASSERT_EQ(goods->Window(), &gui.DragWindow()) << c.what;
        // The pack closes, and the shop with it.
        gui.ShowWindow(shop, false);
        EXPECT_EQ(Batteries(), 5) << c.what << ": paid once";
        EXPECT_EQ(Carries(item), c.packed) << c.what;
        EXPECT_EQ(goods->Window() == &gui.DragWindow(), !c.packed) << c.what;
        EXPECT_EQ(gui.DraggingItem(), !c.packed) << c.what;
    }
}

TEST_F(ShopWindowTest, SellingPaysTheCurrentPriceAndAFullShopDestroysTheItem) {
    ASSERT_TRUE(trader->OpenShop(hero));
    GiveBatteries(0);
    struct Case {
        const char* what;
        const char* file;
        int32_t price;
        bool placed;
        int32_t batteriesAfter;
        bool refused;  // the picture stays at the mouse
    };
    // Sell values are a quarter of the price, rounded up.
    const Case cases[] = {
        {"a kit the shelf takes", "data\\items\\kit.item", 100, true, 25, false},
        {"a sword no shelf takes: refused", "data\\items\\sword.weapon", 100, false, 25, true},
        {"the second kit fills the shelf", "data\\items\\kit.item", 40, true, 35, false},
        {"a third kit: bought, no room, destroyed", "data\\items\\kit.item", 80, false, 55, false},
    };
    for (const Case& c : cases) {
        auto* item = dynamic_cast<Item*>(LoadItemFile(c.file));
        item->basePrice = item->fullPrice = c.price;
        item->SetUnidentified(false);
        ASSERT_TRUE(hero->TakeItem(item)) << c.what;
        GuiDynamic* picture = PictureOf(item);
        ASSERT_TRUE(gui.DragWindow().PickUpFromPlace(picture));
        const size_t before = shelf->pictures.size();
        Click(CellX(static_cast<int>(before) % 2), kShelfY);
        EXPECT_EQ(Batteries(), c.batteriesAfter) << c.what;
        EXPECT_EQ(shelf->pictures.size(), before + (c.placed ? 1 : 0)) << c.what;
        EXPECT_FALSE(Carries(item)) << c.what << ": lifted out of the pack";
        if (c.refused) {
            EXPECT_EQ(picture->Window(), &gui.DragWindow()) << c.what << ": a refused picture stays at the mouse";
            gui.DragWindow().RemoveObject(picture);
            ASSERT_TRUE(hero->TakeItem(item));
        }
    }
    EXPECT_FALSE(gui.DraggingItem());

    // Hidden, the shop has no buyer: a sale pays nobody.
    trader->RemoveItemsFromShop();
    gui.ShowWindow(shop, false);
    EXPECT_EQ(shop->Buyer(), nullptr);
    auto* kit = dynamic_cast<Item*>(LoadItemFile("data\\items\\kit.item"));
    kit->basePrice = kit->fullPrice = 100;
    ASSERT_TRUE(hero->TakeItem(kit));
    ASSERT_TRUE(gui.DragWindow().PickUpFromPlace(PictureOf(kit)));
    EXPECT_TRUE(shop->PutItem(shelf, PictureOf(kit), nullptr));
    EXPECT_EQ(Batteries(), 55);
}

TEST_F(ShopWindowTest, BatteriesSoldJoinTheShopsPileAndArePaidFor) {
    Npc* banker = NewTrader("t2",
                            "(shop (name shop) (screenSize 64 64) (size 64 64)"
                            " (field MULTIPLACE (name pile) (pos 0 16) (size 16 16) (acceptClass BATTERY)"
                            " (cells 1 1 1)))\n");
    ASSERT_NE(banker, nullptr);
    auto* bank = dynamic_cast<ShopWindow*>(banker->ShopPanel());
    ASSERT_NE(bank, nullptr);
    banker->RegisterPanels();
    ASSERT_TRUE(banker->OpenShop(hero));
    GuiPlace* pile = PlaceOf(*bank, "pile");
    GiveBatteries(0);
    // Two stacks sold one after the other: the second joins the first on the pile and is gone.
    for (int32_t quantity : {8, 4}) {
        auto* cells = dynamic_cast<Item*>(LoadItemFile("data\\items\\cell.item"));
        cells->basePrice = cells->fullPrice = 40;
        cells->SetUnidentified(false);
        cells->SetQuantity(quantity);
        ASSERT_TRUE(hero->TakeItem(cells));
        ASSERT_TRUE(gui.DragWindow().PickUpFromPlace(PictureOf(cells)));
        if (quantity == 8) {
            EXPECT_TRUE(bank->PutItem(pile, PictureOf(cells), nullptr));
            continue;
        }
        // The second dropped by a click on the pile: the frame of the drop already hints the pile under the
        // mouse.
        Step({synthetic::Motion(8, 8)});
        hint.Clear();
        Step({synthetic::Button(true, SDL_BUTTON_LEFT, 8, 8)});
        EXPECT_FALSE(gui.DraggingItem());
        EXPECT_FALSE(hint.Paragraphs().empty()) << "the hint in the frame of the drop";
        Step({synthetic::Button(false, SDL_BUTTON_LEFT, 8, 8)});
    }
    EXPECT_EQ(Batteries(), 20) << "a quarter of 40, twice";
    ASSERT_EQ(pile->pictures.size(), 1u);
    EXPECT_EQ(pile->pictures.front()->pItem->Quantity(), 12);
    EXPECT_FALSE(gui.DraggingItem());
}

TEST_F(ShopWindowTest, TheHintShowsRequirementAndPriceButNoPriceInACursorMode) {
    ScratchDirectory::Write("data/items/heavy.item",
                            "(itemType MEDKIT) (require STRENGTH 99)\n" + PictureList("heavy", "white"));
    auto* heavy = dynamic_cast<Item*>(LoadItemFile("data\\items\\heavy.item"));
    heavy->basePrice = heavy->fullPrice = 30;
    heavy->SetUnidentified(false);
    ASSERT_EQ(shelf->PlaceItem(PictureOf(heavy)), 1);
    ASSERT_TRUE(trader->OpenShop(hero));
    localTable.Add("c.buyValue", "Price");
    localTable.Add("c.STRENGTH", "S");
    localTable.Add("c._req", "%s %d");
    struct Case {
        const char* what;
        int32_t batteries;
        uint32_t mode;
        uint32_t priceColour;  // 0: no price line
    };
    const Case cases[] = {
        {"the price paid", 30, 0, 0xFFFFF4D8},
        {"one battery short", 29, 0, 0xFFFF6666},
        {"in repair mode", 30, 1, 0},
        {"in identify mode", 30, 4, 0},
    };
    for (const Case& c : cases) {
        GiveBatteries(c.batteries);
        gui.SetCursorModeDirectly(c.mode);
        hint.Clear();
        ASSERT_TRUE(shop->ShowItemInfo(PictureOf(heavy), false)) << c.what;
        const auto& lines = hint.Paragraphs();
        const auto requirement = std::find_if(lines.begin(), lines.end(),
                                              [](const GuiMemo::Paragraph& p) { return p.colour == 0xFFFFAAAA; });
        EXPECT_NE(requirement, lines.end()) << c.what << ": a requirement the buyer fails, in red";
        const auto price = std::find_if(lines.begin(), lines.end(),
                                        [](const GuiMemo::Paragraph& p) { return p.text == "Price:  30"; });
        EXPECT_EQ(price != lines.end(), c.priceColour != 0) << c.what;
        if (price != lines.end()) {
            EXPECT_EQ(price->colour, c.priceColour) << c.what;
        }
    }
    gui.SetCursorModeDirectly(0);
    // The picture is tinted for the buyer, who cannot use it.
    Step({});
    EXPECT_EQ(PictureOf(heavy)->tint, 0xFF8888u);
    DrawManager();
    EXPECT_EQ(Pixel(CellX(0), kShelfY), 0xFF8888u);
}

TEST_F(ShopWindowTest, HidingTheShopEndsTheTradeAndItsLinks) {
    ItemContainerWindow inventory;
    inventory.SetName("inventory");
    gui.RegisterWindow(&inventory, false);
    gui.ShowWindow(&inventory, true);
    gui.ShowWindow(shop, true);
    shop->OpenTrade(&inventory, hero);
    EXPECT_EQ(shop->Buyer(), hero);
    // Hiding the inventory hides the shop with it.
    gui.ShowWindow(&inventory, false);
    EXPECT_FALSE(shop->IsVisible());
    EXPECT_EQ(shop->Buyer(), nullptr);
    EXPECT_TRUE(shop->Links().empty());
    EXPECT_TRUE(inventory.Links().empty()) << "hiding unlinks the shop";
    // Shown again alone, the inventory no longer takes the shop along.
    gui.ShowWindow(&inventory, true);
    EXPECT_FALSE(shop->IsVisible());
    gui.RemoveWindow(&inventory);
}

// The trade's shop deleted without being hidden first (the GUI cleared, then the trader gone with its shop):
// the pack no longer names it, blocks the game's input again, and its hint has no sale line.
TEST_F(ShopWindowTest, APackOutlivesItsShopDeletedWithoutHiding) {
    localTable.Add("c.sellValue", "Sell");
    localTable.Add("c.cantSellHere", "No sale");
    ASSERT_TRUE(trader->OpenShop(hero));
    auto* pack = dynamic_cast<InventoryWindow*>(hero->InventoryPanel());
    ASSERT_NE(pack, nullptr);
    ASSERT_EQ(pack->TradeWindow(), shop);
    EXPECT_FALSE(pack->BlocksGameInput());
    gui.Clear();
    location->Objects()->Remove(trader, true);
    trader = nullptr;
    shop = nullptr;
    shelf = nullptr;
    EXPECT_EQ(pack->TradeWindow(), nullptr);
    EXPECT_TRUE(pack->BlocksGameInput());
    ItemView* kit = LoadItemFile("data\\items\\kit.item");
    dynamic_cast<Item*>(kit)->SetDisplayName("Kit");
    ASSERT_TRUE(hero->TakeItem(kit));
    gui.SetHintMemo(&hint);
    hint.Clear();
    EXPECT_TRUE(pack->ShowItemInfo(PictureOf(kit), false));
    ASSERT_FALSE(hint.Paragraphs().empty());
    for (const GuiMemo::Paragraph& line : hint.Paragraphs()) {
        EXPECT_EQ(line.text.find("Sell"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("No sale"), std::string::npos) << line.text;
    }
}

}  // namespace
