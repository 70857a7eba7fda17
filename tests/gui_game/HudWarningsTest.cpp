// The HUD windows and objects that follow the hero: the worn-item warning (its tint, blinking and rows), the
// talk alert's names, and the HUD's fills and counts; the pictures drawn by the real device.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actors/Actors.h"
#include "gui/GuiManager.h"
#include "gui_game/GuiWarnings.h"
#include "gui_game/HudRules.h"
#include "gui_kit/GuiInputFrame.h"
#include "gui_kit/GuiLabel.h"
#include "items/Items.h"
#include "location/Location.h"
#include "support/GuiFixture.h"
#include "support/PanelHooks.h"

namespace {

// Adds a location of its own to the GUI manager fixture. Tests put heroes and NPCs into it, then
// drive the windows by direct update calls with a chosen hero and time, so no result depends on a
// real clock.
class HudWarningsTest : public GuiManagerTest {
protected:
    void SetUp() override {
        GuiManagerTest::SetUp();
        testsupport::FillPanelHooks();
    }
    // The actors go first, while the hooks and the GUI manager are still in place; the base
    // fixture is torn down last.
    void TearDown() override {
        location.Objects()->Clear();
        // Only a test that made this location current has something to restore. The pointer must
        // not outlive the fixture's member.
        if (CurrentLocation() == &location) SetCurrentLocation(previous);
        guiPanelHooks = GuiPanelHooks();
        GuiManagerTest::TearDown();
    }
    // The location's list holds the returned hero, so callers must not delete it. The load is
    // checked with EXPECT because ASSERT cannot be used in a function that returns a value.
    Hero* MakeHero() {
        ScratchDirectory::Write("data/h.hero", "(freePoints 0)\n");
        auto* hero = new Hero();
        hero->location = &location;
        EXPECT_TRUE(hero->Load("data\\h.hero", false));
        location.Objects()->Add(hero, -1);
        return hero;
    }
    // A worn item of the type with the durability, attached to the hero.
    static Item* Wear(Hero& hero, uint32_t type, float durability) {
        auto* item = new Item();
        item->SetItemType(type);
        item->SetMaxDurability(10);
        item->SetDurability(durability);
        hero.Equipment().AddItem(item);
        hero.Equipment().AttachItem(item);
        return item;
    }
    // A picture of the colour picture "white" named so, 16 x 16 at the window's top left; moved down by its
    // height, so that a row's offset is its top.
    static std::string Picture(const char* name) {
        return "(img (name " + std::string(name) +
               ") (size 16 16) (pos 0 16) (move 0 16) (alpha 255) (def (fileName data\\gui\\white) (screenSize 64 "
               "64)))";
    }

    Location location;
    // Read when the fixture is constructed, before a test can change the current location.
    Location* previous = CurrentLocation();
};

}  // namespace

// Durability is rounded before it is judged. With a maximum of 10, 4.4 and 4.5 count as 4 and
// warn, while 4.6 counts as 5 and shows nothing; 0.4 counts as 0, which is broken and alternates
// between two colours.
TEST_F(HudWarningsTest, WornItemsShowTintedBlinkingAndInRows) {
    ScratchDirectory::Write("data/gui/defective.gui", "(name defective) (screenSize 64 64) (size 64 64) " +
                                                          Picture("weapon") + Picture("ARMOUR") + Picture("helmet"));
    // The second argument selects the window's class, which the cast below relies on; the name in
    // the file is a different one.
    GuiWindow* made = gui.CreateWindow("data\\gui\\defective.gui", "DefectiveItems", false);
    auto* window = dynamic_cast<DefectiveItems*>(made);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(gui.DefectiveItemsWindow(), made);
    ASSERT_TRUE(window->weaponPic && window->armourPic && window->helmetPic);
    // The file has no shield picture, so the pointer stays null and the updates below have to work
    // without it.
    EXPECT_EQ(window->shieldPic, nullptr);
    gui.ShowWindow(window, true);
    Hero* hero = MakeHero();
    Item* sword = Wear(*hero, 0x40000, 4.4f);  // a weapon

    struct Case {
        float durability;
        double seconds;
        uint8_t alpha;
        uint32_t colour;
    } cases[] = {
        {4.4f, 0.2, DefectiveItems::kWornAlpha, DefectiveItems::kWornColour},
        {4.5f, 0.2, DefectiveItems::kWornAlpha, DefectiveItems::kWornColour},  // a half rounds down
        {4.6f, 0.2, 0, 0},
        {0.4f, 1.3, 255, DefectiveItems::kWornColour},
        {0.4f, 1.7, 255, DefectiveItems::kBrokenColour},
    };
    for (const Case& c : cases) {
        sword->SetDurability(c.durability);
        window->UpdateFor(hero, c.seconds);
        EXPECT_EQ(window->weaponPic->alpha, c.alpha) << c.durability << " " << c.seconds;
        // A hidden picture's colour does not matter, so the 0 in that case is not compared.
        if (c.alpha == 0) continue;
        // Only the low 24 bits are compared, because opacity is checked separately through alpha.
        EXPECT_EQ(window->weaponPic->color & 0xFFFFFF, c.colour & 0xFFFFFF) << c.durability;
    }
    // Drawn: the broken sword's picture in red in the first row, the worn armour's 44 units further down.
    Wear(*hero, 0xC00000, 2);  // body armour: the armour class with its subtype
    // The sword still has 0.4 from the last case, so at 1.7 seconds it is drawn in the broken
    // colour. The armour, at 2 of 10, is merely worn.
    window->UpdateFor(hero, 1.7);
    EXPECT_FLOAT_EQ(window->weaponPic->pos.y, 0);
    EXPECT_FLOAT_EQ(window->armourPic->pos.y, DefectiveItems::kRowStep);
    // Nothing is worn on the head, so the helmet picture stays hidden.
    EXPECT_EQ(window->helmetPic->alpha, 0);
    DrawManager();
    EXPECT_EQ(Pixel(8, 8), 0xFF4444u);
    EXPECT_EQ(Pixel(8, 30), 0u) << "the armour row lies at 44..59";
    const uint32_t armour = Pixel(8, 50);
    // The picture is blended over black, so its red channel is 221 * 205 / 255, about 177; the
    // tolerance of 2 leaves room for rounding.
    EXPECT_NEAR(static_cast<int>((armour >> 16) & 0xFF), 0xDD * 0xCD / 255, 2);
    window->UpdateFor(nullptr, 0);
    EXPECT_EQ(window->weaponPic->alpha, 0) << "no hero: nothing shown";
}

// The alert gathers names from the actors of the current location, not from the hero, which is why
// the update below works with a null hero.
TEST_F(HudWarningsTest, TheTalkAlertNamesUpToFiveActorsWithQuests) {
    ScratchDirectory::Write("data/gui/talk.gui",
                            "(name talk) (screenSize 64 64) (size 64 64)"
                            " (quest LABEL (name q) (pos 0 16) (size 16 16))"
                            " (dialog LABEL (name d) (pos 16 16) (size 16 16))");
    auto* alert = dynamic_cast<TalkAlert*>(gui.CreateWindow("data\\gui\\talk.gui", "TalkAlert", false));
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(alert->questAlert && alert->dialogAlert);
    gui.ShowWindow(alert, true);
    EXPECT_FALSE(alert->questAlert->IsVisible()) << "no location: none";
    EXPECT_FALSE(alert->dialogAlert->IsVisible());

    SetCurrentLocation(&location);
    // Seven actors have a quest topic, two more than the hint takes, so npc5 and npc6 must be
    // missing from it.
    for (int i = 0; i < 7; ++i) {
        auto* npc = new Npc();
        npc->SetDisplayName(("npc" + std::to_string(i)).c_str());
        npc->TalkState().AddTopic(ActorTalk::kQuestsNow, i);
        location.Objects()->Add(npc, -1);
    }
    // This only marks the refresh as pending; the next UpdateHud carries it out and clears the
    // mark.
    gui.RefreshTalkAlertSoon();
    UpdateHud(gui, nullptr);
    EXPECT_FALSE(gui.TalkAlertPending());
    EXPECT_TRUE(alert->questAlert->IsVisible());
    EXPECT_EQ(alert->questAlert->Hint(), "npc0|npc1|npc2|npc3|npc4");
    EXPECT_FALSE(alert->dialogAlert->IsVisible());
    // The point (8, 8) lies in the quest label, which covers x 0 to 15. Moving x to 24 puts the
    // mouse over the dialog label, which is hidden.
    mouse.x = 8;
    mouse.y = 8;
    EXPECT_TRUE(alert->IsMouseOver(GuiInputFrame::Devices()));
    mouse.x = 24;
    EXPECT_FALSE(alert->IsMouseOver(GuiInputFrame::Devices()))
        << "over the hidden dialog indicator the clicks go through";
}

TEST_F(HudWarningsTest, HudObjectsFollowTheHero) {
    // The same lifeObject flag works in two ways: an object with a picture shows life as a crop,
    // while a label shows the number of medkits.
    AddWindow("hud",
              "(size 64 64)"
              " (field OBJECT (name lifeBar) (pos 0 16) (size 16 16) (lifeObject) " +
                  Picture("fill") +
                  ")"
                  " (field LABEL (name kits) (lifeObject))"
                  " (field LABEL (name cells) (bateryObject))"
                  " (field OBJECT (name cond) (conditionObject) " +
                  Picture("fill") + ")");
    Hero* hero = MakeHero();
    hero->Vitals().SetMaxHp(200);
    hero->Vitals().SetHp(50);
    hero->Stats().SetCondition(5);
    hero->Stats().SetConditionMax(100);
    for (int i = 0; i < 2; ++i) {
        auto* kit = new Item();
        kit->SetItemType(0x4000000);
        hero->Equipment().AddItem(kit);
    }
    auto* cells = new Item();
    cells->SetItemType(0x20000);
    // One item with a quantity of 30 must read "30": the label counts units, not items.
    cells->StoreQuantity(30);
    hero->Equipment().AddItem(cells);

    UpdateHud(gui, hero);
    GuiWindow* hud = gui.FindWindow("hud");
    const auto* bar = hud->FindObject("lifeBar", 0);
    EXPECT_FLOAT_EQ(bar->Images().At(0)->crop.y, 0.25f) << "life 50 of 200";
    EXPECT_EQ(static_cast<GuiLabel*>(hud->FindObject("kits", 0))->text, "2");
    EXPECT_EQ(static_cast<GuiLabel*>(hud->FindObject("cells", 0))->text, "30");
    const auto* cond = hud->FindObject("cond", 0);
    // Condition 5 of 100 gives 0.05, cropped along x where life is cropped along y. Being under
    // 0.1, it also turns the picture red.
    EXPECT_FLOAT_EQ(cond->Images().At(0)->crop.x, 0.05f);
    EXPECT_EQ(cond->Images().At(0)->color, 0xFFCC0000u) << "at 0.1 or below";

    UpdateHud(gui, nullptr);
    EXPECT_FLOAT_EQ(bar->Images().At(0)->crop.y, 0.0f) << "no hero: every ratio 0";
    EXPECT_EQ(static_cast<GuiLabel*>(hud->FindObject("kits", 0))->text, "0");
}

// The medkit count is how many times a medkit can be used: every kit of a stack counts, in the pack and worn.
TEST_F(HudWarningsTest, TheMedkitCountIsTheKitsALifeCanBeHealedWith) {
    AddWindow("hud", "(size 64 64) (field LABEL (name kits) (lifeObject))");
    struct Case {
        // The quantity of each kit item given to the hero; the expected uses are their sum, so {3,
        // 2, 1} gives 6.
        std::vector<int32_t> stacks;
        int uses;
    };
    const Case cases[] = {{{}, 0}, {{1}, 1}, {{2}, 2}, {{2, 1}, 3}, {{3, 2, 1}, 6}};
    for (const Case& c : cases) {
        Hero* hero = MakeHero();
        hero->Vitals().SetMaxHp(100);
        for (const int32_t quantity : c.stacks) {
            auto* kit = new Item();
            kit->SetItemType(0x4000000);
            kit->StoreQuantity(quantity);
            hero->Equipment().AddItem(kit);
        }
        UpdateHud(gui, hero);
        EXPECT_EQ(static_cast<GuiLabel*>(gui.FindWindow("hud")->FindObject("kits", 0))->text, std::to_string(c.uses))
            << c.stacks.size() << " stacks";
        int used = 0;
        // Life is set back to 10 of 100 before every attempt, so each kit finds a wounded hero.
        // The loop ends at the first refusal: stacks {2, 1} allow three uses and the fourth
        // attempt fails.
        for (hero->Vitals().SetHp(10); hero->Stats().UseMedKit(); hero->Vitals().SetHp(10)) ++used;
        EXPECT_EQ(used, c.uses) << c.stacks.size() << " stacks";
        // The hero of this case is removed before the next one is made, while the HUD window is
        // kept for all cases.
        location.Objects()->Clear();
    }
}
