// The characteristics panel's lines and the service list, with a hero whose panels are read from its
// definition: the lines' texts and colours from the hero's values; the services a trader lists, trade
// opening the trader's shop for the hero.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "actors/ActorsHooks.h"
#include "foundation/Local.h"
#include "gui/GuiActorList.h"
#include "gui/GuiManager.h"
#include "gui/GuiPanels.h"
#include "gui/ItemPlaces.h"
#include "gui/ShopWindow.h"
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
        hero->OnLocationStart();
    }
    void TearDown() override {
        gui.Clear();
        hero.reset();
        guiViewHooks = GuiViewHooks();
        guiPanelHooks = GuiPanelHooks();
    }
    GuiLabel* Label(const char* name) const {
        GuiPanel* panel = nullptr;
        for (GuiPanel* shown : gui.VisiblePanels())
            if (shown->kind == "characteristics") panel = shown;
        return panel ? panel->FindLabel(name) : nullptr;
    }

    ScratchDirectory scratch;
    std::unique_ptr<Hero> hero;
};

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
    auto* sellerShop = dynamic_cast<ShopWindow*>(seller->ShopPanel());
    ASSERT_NE(sellerShop, nullptr);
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

    EXPECT_EQ(sellerShop->Buyer(), buyer) << "the hero shops";
    // The trader gone before a line is chosen: nothing runs.
    gui.ShowWindow(sellerShop, false);
    EXPECT_EQ(sellerShop->Buyer(), nullptr);
    location.Objects()->Remove(seller, true);
    EXPECT_FALSE(services->Execute(0));
    EXPECT_FALSE(services->Execute(1)) << "no healing from a trader who is gone";
    gui.ShowWindow(window, false);
    EXPECT_EQ(services->Count(), 0) << "the window's close empties the list";

    // A shop window with buttons for the charge and identify cursors names those services in the trade line.
    ScratchDirectory::Write("data/c.npc",
                            "(shop (field BUTTON_EX (name c) (cursorMode charge))"
                            " (field BUTTON_EX (name i) (cursorMode identify)))\n");
    auto* charger = new Npc();
    ASSERT_TRUE(charger->Load("data\\c.npc", false));
    location.Objects()->Add(charger, -1);
    for (const auto& [localised, key] : {std::pair{false, "c.trade"}, {true, "c.tradeChargeIdent"}}) {
        localTable.Clear();
        if (localised) localTable.Add("c.tradeChargeIdent", "Trade, charge, identify");
        ShowActorList("actor_list", charger, buyer);
        ASSERT_EQ(services->Count(), 1);
        EXPECT_EQ(services->Key(0), key);
        gui.ShowWindow(window, false);
    }
    localTable.Clear();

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
