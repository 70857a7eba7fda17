// The item scanner with the GUI's panels: it needs a live hero with an inventory panel, shows the panel when
// hidden and then sets the identifying cursor mode; with the panel open it only sets the mode; a panel the
// GUI manager refuses to show leaves the mode as it was.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "actors/ActorsHooks.h"
#include "actors/Hero.h"
#include "gui/GuiManager.h"
#include "gui_game/GuiPanels.h"
#include "items/Gadgets.h"
#include "items/Items.h"

namespace {

struct CursorCall {
    uint32_t mode;
    bool set, notify;
};
std::vector<CursorCall> cursorCalls;

class HiTechScannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        cursorCalls.clear();
        // The cursor modes themselves are the GUI manager's; here the calls are what counts.
        guiPanelHooks.setCursorMode = [](uint32_t mode, bool set, bool notify) {
            cursorCalls.push_back({mode, set, notify});
        };
        hero.Vitals().SetHp(100);
        item = new HiTech();
        item->SetGadget(CreateHiTechGadget("SCANER_ITEM"));
        item->SetMaxCharges(5);
        item->SetCharges(5);
        hero.Equipment().AddItem(item);
    }
    void TearDown() override {
        if (inventory) gui.RemoveWindow(inventory);
        guiPanelHooks = GuiPanelHooks();
    }
    // The hero's inventory panel, registered with the GUI manager when asked.
    GuiPanel* GiveInventory(bool registered) {
        inventory = new GuiPanel("inventory");
        hero.SetInventoryPanel(inventory);
        if (registered) gui.RegisterWindow(inventory);
        return inventory;
    }

    Hero hero;
    HiTech* item = nullptr;
    GuiPanel* inventory = nullptr;
};

}  // namespace

TEST_F(HiTechScannerTest, AHeroWithoutInventoryOrAnotherCarrierCannotScan) {
    EXPECT_FALSE(item->CanStartGadget({}, false, nullptr, nullptr));
    Actor other;
    other.Vitals().SetHp(100);
    other.Equipment().AddItem(item);
    GiveInventory(true);
    EXPECT_FALSE(item->CanStartGadget({}, false, nullptr, nullptr)) << "only a hero scans";
    hero.Equipment().AddItem(item);
    EXPECT_TRUE(item->CanStartGadget({}, false, nullptr, nullptr));
    hero.Vitals().SetHp(0);
    EXPECT_FALSE(item->CanStartGadget({}, false, nullptr, nullptr));
    EXPECT_TRUE(cursorCalls.empty());
}

TEST_F(HiTechScannerTest, TheInventoryOpensWithTheIdentifyingCursor) {
    struct Case {
        bool registered, openBefore;
        bool shownAfter, cursorSet;
    } cases[] = {
        {true, false, true, true},     // shown, then the mode
        {true, true, true, true},      // already open: only the mode
        {false, false, false, false},  // the manager refuses: the mode stays
    };
    for (const Case& c : cases) {
        cursorCalls.clear();
        GuiPanel* panel = GiveInventory(c.registered);
        if (c.openBefore) {
            ASSERT_TRUE(gui.ShowWindow(panel, true));
        }
        ASSERT_TRUE(item->CanStartGadget({}, false, nullptr, nullptr));
        ASSERT_TRUE(item->StartGadget({}, false, nullptr, nullptr));
        EXPECT_EQ(panel->IsShown(), c.shownAfter);
        ASSERT_EQ(cursorCalls.size(), c.cursorSet ? 1u : 0u);
        if (c.cursorSet) {
            EXPECT_EQ(cursorCalls[0].mode, 0x1044000Cu) << "identify, and the classes weapon, armour and biochip";
            EXPECT_TRUE(cursorCalls[0].set);
            EXPECT_TRUE(cursorCalls[0].notify);
        }
        EXPECT_EQ(item->Gadget()->state, HiTechGadget::kEnding) << "the scanner ends right after its run";
        item->StopGadget(true);
        gui.RemoveWindow(panel);
    }
    inventory = nullptr;
}
