// The seeds of the GUI file fuzz target: files with every window keyword and every key of the kinds built
// so far, each loading into a window without an error. Later kinds add their keys here.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/Parcon.h"
#include "gui/GuiWindow.h"
#include "support/FuzzSeeds.h"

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
        // Odd values the engine must survive: no screen size, huge and negative numbers, empty lists.
        "(size 1e30 -5) (screenPos -2147483648 2147483647) (points (1e38 1e38) (nan 0) (0 inf))\n"
        "(field OBJECT (pos 1e38 -1e38) (size nan 1e30) (img (size 1e9 1e9) (alpha 300) (def)))\n"
        "(field LABEL (fontSize 1e30) (fontOffset -1e30) (text))\n"
        "(margin) (field) (field label) (field MEMO (name m)) ()\n",
    };
    return seeds;
}

TEST(GuiFileFuzzSeeds, SeedsLoadIntoWindows) {
    const std::vector<std::string>& seeds = Seeds();
    for (size_t i = 0; i + 1 < seeds.size(); ++i) {
        const std::map<std::string, std::string> files{{"seed.gui", seeds[i]}};
        Parcon parcon(MemoryFileOpener(&files));
        ASSERT_TRUE(parcon.Parse("seed.gui", true));
        GuiWindow window;
        window.Load(ParconCursor(parcon.root));
        window.Resize(1024, 768, true);
        EXPECT_EQ(window.Objects().size(), i == 0 ? 0u : 6u) << i;
        EXPECT_EQ(window.dockEdge, i == 0 ? 8u : 0u) << i;
    }
    WriteFuzzSeeds("GuiFileFuzz", seeds);
}

}  // namespace
