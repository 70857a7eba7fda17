// The service list, with a hero whose panels are read from its definition: the services a trader lists, trade
// opening the trader's shop for the hero.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "actors/ActorsHooks.h"
#include "foundation/Local.h"
#include "gui/GuiManager.h"
#include "gui_game/GuiActorList.h"
#include "gui_game/GuiPanels.h"
#include "gui_game/ItemPlaces.h"
#include "gui_game/ShopWindow.h"
#include "gui_kit/GuiMemo.h"
#include "items/Items.h"
#include "location/Location.h"
#include "objects/GoList.h"
#include "support/PanelHooks.h"
#include "support/ScratchDirectory.h"

namespace {

// Each test starts with a loaded hero that the fixture owns until the test releases it into a
// location. The hook tables and the GUI manager are globals, so TearDown puts them back for the
// next test.
class HeroTradeTest : public ::testing::Test {
protected:
    // The panel hooks are filled before the hero is loaded, since its inventory comes from the
    // definition written here.
    void SetUp() override {
        testsupport::FillPanelHooks();
        ScratchDirectory::Write("data/t.npc",
                                "(heal 1) (shop (field PLACE (name shelf) (acceptClass MEDKIT) (cells 2 1 1 1)))\n");
        ScratchDirectory::Write(
            "data/h.hero",
            "(freePoints 0)\n"
            "(inventory (field PLACE (name pMain) (acceptClass ALL) (inventory 1) (cells 3 1 1 1 1)))\n");
        hero = std::make_unique<Hero>();
        ASSERT_TRUE(hero->Load("data\\h.hero", false));
        hero->OnLocationStart();
    }
    // The GUI is cleared while a hero still held by the fixture, and so its panels, exists. If the
    // test released the hero, the reset has nothing to delete.
    void TearDown() override {
        gui.Clear();
        hero.reset();
        guiViewHooks = GuiViewHooks();
        guiPanelHooks = GuiPanelHooks();
    }

    ScratchDirectory scratch;
    std::unique_ptr<Hero> hero;
};

TEST_F(HeroTradeTest, TheServiceListOffersWhatTheSpeakerHas) {
    Location location;
    SetCurrentLocation(&location);
    // The fixture gives up ownership here; from now on the location's object list holds the hero.
    Hero* buyer = hero.release();
    location.Objects()->Add(buyer, -1);
    auto* seller = new Npc();
    ASSERT_TRUE(seller->Load("data\\t.npc", false));
    location.Objects()->Add(seller, -1);
    auto* sellerShop = dynamic_cast<ShopWindow*>(seller->ShopPanel());
    ASSERT_NE(sellerShop, nullptr);
    // The manager refuses to show a panel that is not registered with it, so this must come before
    // the trade line is executed.
    seller->RegisterPanels();

    // The service window: a caption and the list, whose lines are copies of its template.
    ScratchDirectory::Write("data/gui/actor_list.gui",
                            "(name actor_list) (screenSize 64 64) (field MEMO (name caption) (size 60 8))\n"
                            "(field ACTOR_LIST (name list) (pos 0 60) (size 60 50) (memoTmp (size 60 10)))\n");
    GuiWindow* window = gui.CreateWindow("data\\gui\\actor_list.gui", nullptr, false);
    ASSERT_NE(window, nullptr);
    auto* services = dynamic_cast<GuiActorList*>(window->FindObject("list", kGuiKindActorList));
    ASSERT_NE(services, nullptr);

    ShowActorList("actor_list", seller, buyer);
    EXPECT_TRUE(window->IsVisible());
    ASSERT_EQ(services->Count(), 2) << "a shop and healing";
    EXPECT_EQ(services->Kind(0), GuiActorList::kTrade);
    EXPECT_EQ(services->Key(0), "c.trade");
    EXPECT_EQ(services->Kind(1), GuiActorList::kHeal);
    EXPECT_EQ(services->Selected(), 0);
    // Life is lowered to 1 so that the healing has a visible effect, namely a rise to the hero's
    // actual maximum.
    buyer->Stats().SetHp(1);
    ASSERT_TRUE(services->Execute(1));
    EXPECT_FLOAT_EQ(buyer->Vitals().Hp(), buyer->Stats().ActHpMax());
    ASSERT_TRUE(services->Execute(0));
    EXPECT_TRUE(sellerShop->IsVisible()) << "trade opens the shop beside the inventory";
    // Two lines have the indices 0 and 1, so 2 is the first index out of range; it is refused and
    // runs nothing.
    EXPECT_FALSE(services->Execute(2));

    EXPECT_EQ(sellerShop->Buyer(), buyer) << "the hero shops";
    // The trader gone before a line is chosen: nothing runs.
    gui.ShowWindow(sellerShop, false);
    EXPECT_EQ(sellerShop->Buyer(), nullptr);
    location.Objects()->Remove(seller, true);
    EXPECT_FALSE(services->Execute(0));
    EXPECT_FALSE(services->Execute(1)) << "no healing from a trader who is gone";
    gui.ShowWindow(window, false);
    EXPECT_EQ(services->Count(), 0) << "the window's close empties the list";

    // The trade line names the services of the shop window's cursor-mode buttons, and only those: the NPC's
    // own repair and identify flags do not change it.
    struct Case {
        const char* npc;
        // Whether the longer keys have entries in localTable. The first two cases share one NPC:
        // without entries the key falls back to the plain "c.trade".
        bool localised;
        // The expected key, built from the button modes: charge adds "Charge" and identify adds
        // "Ident", giving "c.tradeChargeIdent".
        const char* key;
    } cases[] = {
        {"(shop (field BUTTON_EX (name c) (cursorMode charge)) (field BUTTON_EX (name i) (cursorMode identify)))",
         false, "c.trade"},
        {"(shop (field BUTTON_EX (name c) (cursorMode charge)) (field BUTTON_EX (name i) (cursorMode identify)))", true,
         "c.tradeChargeIdent"},
        {"(repair 1) (identify 1) (shop (field BUTTON_EX (name c) (cursorMode charge)))", true, "c.tradeCharge"},
        {"(repair 1) (identify 1) (shop (field PLACE (name shelf) (acceptClass ALL) (cells 1 1 1)))", true, "c.trade"},
    };
    for (const Case& c : cases) {
        ScratchDirectory::Write("data/c.npc", std::string(c.npc) + "\n");
        auto* trader = new Npc();
        ASSERT_TRUE(trader->Load("data\\c.npc", false)) << c.npc;
        location.Objects()->Add(trader, -1);
        // The table is global, so it is emptied on each pass; otherwise the entries of one case
        // would decide the key of the next.
        localTable.Clear();
        if (c.localised)
            for (const char* k :
                 {"c.tradeChargeIdent", "c.tradeCharge", "c.tradeRepairChargeIdent", "c.tradeRepairIdent"})
                localTable.Add(k, k);
        ShowActorList("actor_list", trader, buyer);
        // None of these traders heals, so trade is the only line; the repair and identify flags
        // add no lines of their own either.
        ASSERT_EQ(services->Count(), 1) << c.npc;
        EXPECT_EQ(services->Key(0), c.key) << c.npc;
        // The window is closed while its trader still exists, and the next pass then fills an
        // empty list.
        gui.ShowWindow(window, false);
        location.Objects()->Remove(trader, true);
    }
    localTable.Clear();

    // Nothing to offer: no window.
    auto* idle = new Npc();
    location.Objects()->Add(idle, -1);
    EXPECT_EQ(gui.ShowActorList("actor_list", idle, buyer), nullptr);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(services->Count(), 0);
    location.Objects()->Clear();
    // The location is a local variable, so the global pointer to it must be dropped before the
    // test returns.
    SetCurrentLocation(nullptr);
}

TEST_F(HeroTradeTest, TheServiceWindowsCaptionIsTheSpeakersDisplayNameOrNothing) {
    Location location;
    SetCurrentLocation(&location);
    Hero* buyer = hero.release();
    location.Objects()->Add(buyer, -1);
    auto* seller = new Npc();
    ASSERT_TRUE(seller->Load("data\\t.npc", false));
    location.Objects()->Add(seller, -1);
    seller->RegisterPanels();
    ScratchDirectory::Write("data/gui/actor_list.gui",
                            "(name actor_list) (screenSize 64 64) (field MEMO (name caption) (size 60 8))\n"
                            "(field ACTOR_LIST (name list) (pos 0 60) (size 60 50) (memoTmp (size 60 10)))\n");
    GuiWindow* window = gui.CreateWindow("data\\gui\\actor_list.gui", nullptr, false);
    ASSERT_NE(window, nullptr);
    auto* caption = dynamic_cast<GuiMemo*>(window->FindObject("caption", kGuiKindMemo));
    ASSERT_NE(caption, nullptr);
    struct Case {
        const char* displayName;  // the language's name of the speaker, or none
        const char* caption;
    } cases[] = {{nullptr, ""}, {"Old trader", "Old trader"}};
    for (const Case& c : cases) {
        localTable.Clear();
        // The display name is looked up under "obDyn." followed by the speaker's own name. Without
        // that entry the caption stays empty and does not fall back to the internal name.
        if (c.displayName) localTable.Add(("obDyn." + std::string(seller->name)).c_str(), c.displayName);
        ShowActorList("actor_list", seller, buyer);
        ASSERT_TRUE(window->IsVisible());
        // The memo keeps its text as lines, so they are joined into one string before the
        // comparison.
        std::string shown;
        for (const GuiMemo::Line& line : caption->Lines()) shown += GuiMemo::LineText(line);
        EXPECT_EQ(shown, c.caption);
        gui.ShowWindow(window, false);
    }
    localTable.Clear();
    location.Objects()->Clear();
    SetCurrentLocation(nullptr);
}

}  // namespace
