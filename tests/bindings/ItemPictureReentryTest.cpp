// Scripts run by a GUI handler while a real item's picture hangs at the mouse or lies under it: the hero's
// inventory hidden, the item taken by its owner, the hero removed by the location, the GUI cleared. The
// frames go on without touching what went, and the item is neither lost nor doubled: it stays at the mouse
// until dropped back into the pack, goes back to the hero when the drag window is emptied, or went with
// whoever deleted it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "bindings/GameBindings.h"
#include "gameflow/GameManager.h"
#include "gameflow/GuiCommands.h"
#include "gui/GuiHooks.h"
#include "gui_game/HeroPanels.h"
#include "location/Location.h"
#include "objects/GoList.h"
#include "script/ScriptHooks.h"
#include "script/ScriptHost.h"
#include "support/ItemWindowFixture.h"

namespace {

using synthetic::Key;
using synthetic::Motion;

// The pack's four cells along the top of the screen.
const char* const kHero =
    "(inventory (screenSize 64 64) (size 64 64)"
    " (field PLACE (name pMain) (pos 0 16) (size 64 16) (acceptClass ALL) (inventory 1) (cells 4 1 1 1 1 1)))\n";

class ItemPictureReentryTest : public ItemWindowTest {
protected:
    void SetUp() override {
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        ItemWindowTest::SetUp();
        // The game takes back the items left at the mouse, as the shell has it.
        savedGuiHooks = guiHooks;
        guiHooks.playerCommand = RunGuiPlayerCommand;
        RegisterScriptClasses();
        RegisterFactoryClasses();
        location = std::make_unique<Location>();
        location->CreateGrid(12, 12, 10, 10, 0.5f);
        location->WalkArea().Build(true);
        SetCurrentLocation(location.get());
        delete NewItem("kit.item", "(itemType MEDKIT)", "green");
        ScratchDirectory::Write("data/h.hero", kHero);
        // F1 runs the script function "act" through a button's shortcut.
        bar = AddWindow("bar",
                        "(size 8 8) (field BUTTON (name b) (pos 0 8) (size 8 8) (shortcutKey f1) (onShortcutKey act))");
        ASSERT_NE(bar, nullptr);
    }
    void TearDown() override {
        gui.Clear();
        guiHooks = savedGuiHooks;
        SetCurrentLocation(nullptr);
        location.reset();
        ItemWindowTest::TearDown();
        scriptHostHooks.functionGroups[kScriptGroupGame] = {};
    }

    // A hero in the location with its inventory shown and a kit in the pack's first cell.
    Hero* AddHero() {
        auto* hero = dynamic_cast<Hero*>(location->Objects()->CreateObject("data\\h.hero", nullptr, true));
        if (!hero) return nullptr;
        hero->OnLocationStart();
        kit = LoadItemFile("data\\items\\kit.item");
        EXPECT_TRUE(hero->TakeItem(kit));
        EXPECT_TRUE(hero->InventoryPanel()->Show());
        gui.ShowWindow(bar, true);
        return hero;
    }
    static InventoryWindow* Inventory(Hero* hero) { return dynamic_cast<InventoryWindow*>(hero->InventoryPanel()); }
    static int InPack(const Hero& hero, const ItemView* item) {
        const auto& pack = hero.Equipment().Backpack();
        return static_cast<int>(std::count(pack.begin(), pack.end(), item));
    }
    // F1 struck and let go: the handler runs.
    void StrikeF1() {
        Step({Key(true, SDL_SCANCODE_F1)});
        Step({Key(false, SDL_SCANCODE_F1)});
    }

    std::unique_ptr<Location> location;
    GuiWindow* bar = nullptr;
    ItemView* kit = nullptr;
    GuiHooks savedGuiHooks;
};

TEST_F(ItemPictureReentryTest, AHandlerChangingTheGuiOrTheItemWhileItsPictureIsAtOrUnderTheMouse) {
    enum class After { kAtTheMouse, kInThePack, kGone };
    struct Case {
        const char* what;
        bool dragged;        // the picture at the mouse; else under it in its cell
        const char* script;  // run by the handler; "hero" is the hero's id
        After after;         // where the kit is once the handler ran and frames went on
    };
    const Case cases[] = {
        {"the inventory hidden while dragged", true, "GUIVisible('inv', 0)", After::kAtTheMouse},
        {"the inventory hidden under the mouse", false, "GUIVisible('inv', 0)", After::kInThePack},
        {"the owner takes it while dragged: not its any more", true, "go(hero, 'removeItem', 'kit')",
         After::kAtTheMouse},
        {"the owner takes it from under the mouse", false, "go(hero, 'removeItem', 'kit')", After::kGone},
        {"the location removes the hero while dragged", true, "RemoveObject(hero)", After::kAtTheMouse},
        {"the location removes the hero under the mouse", false, "RemoveObject(hero)", After::kGone},
        {"the GUI cleared while dragged: back to the hero", true, "GUIClear()", After::kInThePack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hero* hero = AddHero();
        ASSERT_NE(hero, nullptr);
        const GameObjectId heroId = hero->id;
        ASSERT_EQ(
            Run("hero = " + std::to_string(heroId.Value()) + "\nfunction act() " + c.script + " end\n", "act.lua"), 0);
        ASSERT_EQ(PictureOf(kit)->pPlace, PlaceOf(*Inventory(hero), "pMain"));
        if (c.dragged) {
            Click(8, 8);
            ASSERT_EQ(PictureOf(kit)->Window(), &gui.DragWindow());
        } else {
            Step({Motion(8, 8)});
        }
        StrikeF1();
        // The location's update deletes what was removed; the frames go on and draw.
        location->Objects()->UpdateAll(false);
        Step({Motion(24, 8)});
        DrawManager();
        hero = dynamic_cast<Hero*>(location->Objects()->Get(heroId));

        switch (c.after) {
        case After::kAtTheMouse:
            ASSERT_NE(PictureOf(kit), nullptr);
            EXPECT_EQ(PictureOf(kit)->Window(), &gui.DragWindow());
            EXPECT_EQ(Pixel(24, 8), 0x00FF00u) << "drawn at the mouse";
            if (hero) {
                EXPECT_EQ(InPack(*hero, kit), 0);
                // Back into the pack once its inventory shows again.
                ASSERT_TRUE(hero->InventoryPanel()->Show());
                Click(40, 8);
                EXPECT_EQ(InPack(*hero, kit), 1);
                EXPECT_EQ(PictureOf(kit)->pPlace, PlaceOf(*Inventory(hero), "pMain"));
                EXPECT_FALSE(gui.DraggingItem());
            } else {
                // No one's: it stays at the mouse until put somewhere; the test frees it.
                EXPECT_EQ(kit->Owner(), nullptr);
                gui.DragWindow().RemoveObject(PictureOf(kit));
                delete kit;
            }
            break;
        case After::kInThePack:
            ASSERT_NE(hero, nullptr);
            EXPECT_EQ(InPack(*hero, kit), 1);
            EXPECT_FALSE(gui.DraggingItem());
            break;
        case After::kGone:
            EXPECT_FALSE(gui.DraggingItem());
            if (hero) {
                EXPECT_EQ(hero->Equipment().FindItemByName("kit"), nullptr);
            }
            break;
        }
        Step({Motion(8, 8)});
        Step({Motion(40, 40)});
        if (hero) location->Objects()->Remove(hero, true);
        gui.Clear();
        bar = AddWindow("bar",
                        "(size 8 8) (field BUTTON (name b) (pos 0 8) (size 8 8) (shortcutKey f1) (onShortcutKey act))");
    }
}

}  // namespace
