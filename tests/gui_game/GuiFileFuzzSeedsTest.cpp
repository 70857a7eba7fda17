// The seeds of the GUI file fuzz target: files with every window keyword, every key of the kinds built so far
// and of the window classes, each loading into a window of its class without an error. Later kinds add their
// keys here.

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "actors/ActorsHooks.h"
#include "foundation/Parcon.h"
#include "gui/GuiSizeable.h"
#include "gui/GuiWindow.h"
#include "gui_game/GuiGameKinds.h"
#include "gui_game/ItemPlaces.h"
#include "items/Items.h"
#include "support/FuzzSeeds.h"
#include "support/ScratchDirectory.h"

namespace {

const std::vector<std::string>& Seeds() {
    static const std::vector<std::string> seeds = {
        // Every window keyword.
        "(name menu) (screenSize 1024 768) (screenPos 100 50) (size 400 300) (renderLevel 2)\n"
        "(onChangeVis OnMenu) (margin B 40) (fontOffset 1.5) (fontSize 0.8) (fontColor 1 0.5 0.25 1)\n"
        "(renderOnSaving 0) (alwaysUpdate 1) (alwaysVisible 1) (activeHiTech 1) (clearImgsOnClose 1)\n"
        "(points (0 0) (0 300) (400 300) (400 0))\n"
        "(img (name back) (pos 0 300) (size 400 300) (alpha 255) (color 1 1 1 0.5) (noFilter 1)\n"
        "  (rotateSpeed 0) (move 2 3)\n"
        "  (def (screenSize 1024 768) (fileName data\\gui\\back) (coords 0 0 256 192))\n"
        "  (def (screenSize 800 600) (fileName local back_small)))\n",
        // Every object, label and button key, an object inside an object and a parent by name.
        "(screenSize 800 600) (size 800 600)\n"
        "(field OBJECT (name frame) (pos 10 590) (size 780 580) (onChangeOver Over) (onOver Over) (default 1)\n"
        "  (hint frame.hint) (lifeObject) (energyObject) (conditionObject) (levelObject) (enemyComputeObject)\n"
        "  (bateryObject) (img (name a) (size 8 8) (alpha 128) (def (screenSize 800 600) (fileName x)))\n"
        "  (field LABEL (name inner) (pos 20 40) (size 100 20) (text inner.text)))\n"
        "(field LABEL (name title) (parent frame) (pos 10 30) (size 200 20) (text menu.title) (fontOffset 1)\n"
        "  (fontSize 1.2) (fontColor 1 1 0 1) (fontShadow 0) (align right)\n"
        "  (imgIn (align RIGHT) (margin 2) (marginEdge 4) (size 16 16) (alpha 255) (def (fileName icon))))\n"
        "(field BUTTON (name ok) (pos 300 560) (size 80 24) (text ok) (align center) (onClick Ok) (onDown D)\n"
        "  (onUp U) (onRClick RC) (onRDown RD) (onRUp RU) (shortcutKey enter esc) (onShortcutKey K)\n"
        "  (kindModal ok) (inactiveOnMoving 1)\n"
        "  (imgIn (align TOP) (marginEdge 3) (size 10 10) (def (screenSize 800 600) (fileName up))))\n"
        "(field BUTTON (name no) (shortcutKey INACTIVE LOCAL_KEY inventory) (kindModal cancel))\n"
        "(field BUTTON (name any) (shortcutKey ANY_KEY) (imgIn (align BOTTOM)))\n",
        // Every key of the switch and sound buttons, lists with tags and their scroll bars, tabs, memos and edits.
        "(screenSize 800 600) (size 800 600) (fontColor 1 1 1 1)\n"
        "(field BUTTON_EX (name inv) (pos 0 40) (size 40 40) (switch 1) (cursorMode repair)\n"
        "  (cursorModeItem+ WEAPON ARMOUR) (cursorModeItem- ARMOUR) (controlGUI inventory) (newLevelObject)\n"
        "  (img (name on_over) (size 40 40) (def (fileName on))))\n"
        "(field BUTTON_SOUND (name bSound) (pos 40 40) (size 40 40) (switch 0) (cursorMode identify))\n"
        "(field MEMO (name memo) (pos 0 300) (size 300 200) (alignH center) (alignV bottom) (fontColor 1 0 0)\n"
        "  (fontSize 1.5) (fontOffset 1) (lineSpace 2) (fontShadow 1) (default) (text \"one|two  three\")\n"
        "  (scrollBar (type VERTICAL) (pos 300 300) (size 20 200) (posA 300 280) (sizeA 20 160)\n"
        "    (button_up (pos 300 100) (size 20 20)) (button_down (pos 300 300) (size 20 20))\n"
        "    (indicator (pos 300 150) (size 20 20)) (val 0.5) (valMin 0) (valMax 1) (scrollStart 0.25)\n"
        "    (scrollInterval 0.1)))\n"
        "(field MEMO (name page) (size 300 100) (file data\\texts\\none.txt))\n"
        "(field LIST (name list) (pos 400 300) (size 300 200) (alignTags center) (itemsSpace 2) (itemPos 10)\n"
        "  (itemPos 40) (tagLeft (size 10 10) (img (name on_sel_red) (def (fileName tag))))\n"
        "  (tagRight (size 10 10)) (memoTmp (size 300 20) (alignH left)) (field LABEL (name fixed) (size 300 20))\n"
        "  (field BUTTON (name second) (size 300 20)))\n"
        "(field SCROLL_BAR (name bar) (type HORIZONTAL) (owner list) (posA 0 0) (sizeA 100 10)\n"
        "  (indicator (size 10 10)))\n"
        "(field TAB_CONTROL (name tabs) (activeTab 1) (canChangeIfMoving 0)\n"
        "  (tab (name t0) (size 50 20) (fontColorSelect 1 1 0 1) (fontColorInactive 0.5 0.5 0.5 1))\n"
        "  (tab (name t1) (size 50 20)))\n"
        "(field EDIT (name e) (pos 0 560) (size 200 20) (text user) (fontOffset 1) (fontSize 1)\n"
        "  (fontColor 1 1 1 1) (fontColorActive 1 1 0 1) (fontShadow 1))\n",
        // Every key of the frame window and the row dialog (a row dialog reads both).
        "(name frame) (screenSize 1024 768) (frameSize 8) (bkgColor 0 0 0 0.5) (itemSpace 2) (stMarginSize 4)\n"
        "(fr_lt (size 8 8) (def (fileName lt))) (fr_lb (def (fileName lb))) (fr_rt) (fr_rb) (fr_l) (fr_r)\n"
        "(fr_t (def (fileName t))) (fr_b) (ps 100 100 300 200) (frameSize 4) (ps 0 0 1 1)\n",
        // The text view's key.
        "(name text_view) (screenSize 1024 768) (size 500 300) (control CLICK) (control full) (control other)\n"
        "(field MEMO (name caption) (size 500 30)) (field MEMO (name memo) (size 500 250))\n"
        "(field BUTTON_SOUND (name bSound))\n",
        // Every key of the item places and pictures: cells of odd counts and missing values, mirrors naming
        // themselves, nothing or a non-place, pictures put into places by name with counts.
        "(name inventory) (screenSize 64 64) (size 64 64)\n"
        "(field LABEL (name count))\n"
        "(field PLACE (name bag) (pos 0 32) (size 32 32) (cells 2 2 1 1 0 1) (acceptClass ALL) (exceptClass MEDKIT)\n"
        "  (preferMirror WEAPON) (inventory 1) (placeType LEFT_BOTTOM ROW) (shortCutKeyVis F1) (item data\\none)\n"
        "  (item data\\items\\fuzz.item 3) (item data\\items\\wide.item) (item data\\items\\fuzz.item -5))\n"
        "(field PLACE (name hand) (pos 40 16) (size 16 16) (cells 1 1 1) (acceptClass WEAPON ARMOUR) (mirror bag))\n"
        "(field PLACE (name self) (cells 200 -3) (mirror self) (mirror count) (placeType))\n"
        "(field MULTIPLACE (name stack) (pos 0 64) (size 16 16) (cells 1 1 1) (acceptClass ALL) (label count)\n"
        "  (item data\\items\\fuzz.item 2) (item data\\items\\fuzz.item))\n"
        "(field PLACE_MIRROR (name view) (pos 48 64) (size 16 16) (hiTechMirror))\n"
        "(field DYNAMIC (name sword) (size 16 16) (dClass WEAPON_HIT_SWORD1) (mirror 1) (place hand))\n"
        "(field DYNAMIC (name coin) (size 8 8) (dClass BATTERY) (autoPlace RIGHT_TOP COLUMN) (place bag 2000000000))\n"
        "(field DYNAMIC (name lost) (size 1e30 nan) (autoPlace) (place nowhere 3) (place count 2) (place self))\n",
        // Odd values the engine must survive: no screen size, huge and negative numbers, empty lists.
        "(size 1e30 -5) (screenPos -2147483648 2147483647) (points (1e38 1e38) (nan 0) (0 inf))\n"
        "(field OBJECT (pos 1e38 -1e38) (size nan 1e30) (img (size 1e9 1e9) (alpha 300) (def)))\n"
        "(field LABEL (fontSize 1e30) (fontOffset -1e30) (text))\n"
        "(margin) (field) (field label) (field MEMO (name m)) ()\n"
        "(field LIST (itemsSpace 1e30) (itemPos -2147483648) (alignTags) (tagLeft) (memoTmp (size nan nan)))\n"
        "(field SCROLL_BAR (type VERTICAL) (owner nobody) (valMin 5) (valMax -5) (scrollInterval 0) (sizeA -9 -9))\n"
        "(field MEMO (lineSpace -1e30) (fontSize 0) (text \"||\") (scrollBar (size 1 1)))\n"
        "(field EDIT (fontSize nan)) (field TAB_CONTROL (activeTab -7) (tab) (tab (name x)))\n"
        "(ps nan nan 1e30 -1e30) (frameSize 2147483647)\n",
    };
    return seeds;
}

TEST(GuiFileFuzzSeeds, SeedsLoadIntoWindows) {
    const std::vector<std::string>& seeds = Seeds();
    // The objects each seed makes (a tab or a scroll bar is an object of its own; item pictures are not
    // objects) and its class; the last seed is odd on purpose.
    struct Expect {
        size_t objects;
        uint32_t dockEdge;
    } expected[] = {{0, 8}, {6, 0}, {13, 0}, {0, 0}, {3, 0}, {6, 0}};
    ASSERT_EQ(std::size(expected) + 1, seeds.size());
    // The items the places' "item" key names, as the fuzz target writes them.
    ScratchDirectory scratch;
    ScratchDirectory::Write("data/items/fuzz.item", "(itemType BATTERY) (guiObject (name fi) (size 16 16))");
    ScratchDirectory::Write("data/items/wide.item", "(itemType WEAPON) (guiObject (name wi) (size 40 16))");
    RegisterItemClasses();
    // The game's kinds (places, pictures) and item class words, as at start-up.
    RegisterGuiGameKinds();
    guiViewHooks.newItemPicture = NewItemPicture;
    for (size_t i = 0; i + 1 < seeds.size(); ++i) {
        const std::map<std::string, std::string> files{{"seed.gui", seeds[i]}};
        Parcon parcon(MemoryFileOpener(&files));
        ASSERT_TRUE(parcon.Parse("seed.gui", true));
        std::unique_ptr<GuiWindow> window;
        if (i == 3)
            window = std::make_unique<GuiRowDialog>();
        else if (i == 4)
            window = std::make_unique<GuiTextView>();
        else
            window = std::make_unique<GuiWindow>();
        window->Load(ParconCursor(parcon.root));
        window->Resize(1024, 768, true);
        EXPECT_EQ(window->Objects().size(), expected[i].objects) << i;
        EXPECT_EQ(window->DockEdge(), expected[i].dockEdge) << i;
    }
    guiViewHooks = GuiViewHooks();
    WriteFuzzSeeds("GuiFileFuzz", seeds);
}

}  // namespace
