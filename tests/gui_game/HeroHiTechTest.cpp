// The hero's side of hi-tech use with real panels: selection (an item on the ground is taken first),
// starting a gadget after stopping those it excludes, paying running gadgets per frame with the energy alarm
// once and nothing under the "super items" cheat, the damage filter in start order with the shield layer,
// the quick slots kept in step with the inventory places, and the selection and running gadgets in D_HER.
// The items are hi-tech items of the test's own that log what the hero asks of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "actors/ActorsHooks.h"
#include "foundation/AppState.h"
#include "foundation/FrameClock.h"
#include "foundation/KeyMap.h"
#include "foundation/Keyboard.h"
#include "foundation/Mouse.h"
#include "foundation/Parcon.h"
#include "gui/GuiManager.h"
#include "gui_game/GuiHiTech.h"
#include "gui_game/GuiPanels.h"
#include "gui_game/HudRules.h"
#include "gui_game/ItemPlaces.h"
#include "gui_kit/GuiInputFrame.h"
#include "item_types/ItemTypes.h"
#include "items/HiTech.h"
#include "items/Items.h"
#include "location/Location.h"
#include "support/PanelHooks.h"
#include "support/ScratchDirectory.h"
#include "support/SoundManagerSetup.h"
#include "support/SyntheticInput.h"

namespace {

std::vector<std::string> gadgetLog;

// A hi-tech item whose gadget runs as the test sets it and logs each call.
class LoggedHiTech : public Item, public HiTechView {
public:
    LoggedHiTech(const char* tag, uint32_t type, uint32_t stopOnStart = 0)
        : tag(tag), type(type), stopOnStart(stopOnStart) {
        kind |= kKindHiTech;
    }
    ~LoggedHiTech() override { delete quick; }

    void Log(const std::string& what) const { gadgetLog.push_back(what + " " + tag); }
    Hero* Carrier() const { return dynamic_cast<Hero*>(Owner()); }

    HiTechView* AsHiTech() override { return this; }
    ItemView& AsItem() override { return *this; }
    bool CanStartGadget(const Vector3&, bool, GameObject*, GameObject*) override { return canStart; }
    bool StartGadget(const Vector3&, bool, GameObject*, GameObject*) override {
        Log("start");
        running = true;
        if (Hero* hero = Carrier()) hero->AddRunningHiTech(this);
        return true;
    }
    void StopGadget(bool withEffects) override {
        if (!running) return;
        running = false;
        Log(withEffects ? "stop" : "halt");
        if (Hero* hero = Carrier(); hero && withEffects) hero->RemoveRunningHiTech(this);
    }
    bool RunGadget(float) override {
        ++steps;
        return runsOn;
    }
    float EnergyCost(float seconds) const override { return requireEnergy * seconds; }
    bool IsEnergyLow(float energy, float) const override { return energy < lowAt; }
    float FilterDamage(float amount, uint32_t) override {
        Log("filter");
        return amount * passes;
    }
    void OnSelected() override { Log("selected"); }
    void OnDeselected() override { Log("deselected"); }
    void OnRunStart() override {}
    void OnRunStop() override {}
    bool HasGadget() const override { return true; }
    uint32_t GadgetType() const override { return type; }
    uint32_t GadgetStopOnStart() const override { return stopOnStart; }
    bool IsGadgetIdle() const override { return !running; }
    bool GadgetStopsOnReuse() const override { return stopsOnReuse; }
    void ResumeRunning() override {
        running = true;
        Log("resume");
    }
    ItemPictureView* QuickSlotPicture() const override { return quick; }

    std::string tag;
    uint32_t type, stopOnStart;
    bool canStart = true, running = false, runsOn = true, stopsOnReuse = false;
    float requireEnergy = 0, lowAt = -1, passes = 1;
    int steps = 0;
    ItemPictureView* quick = nullptr;  // owned
};

// The hero's inventory with two hi-tech places and the main place, and the hi-tech panel's two quick slots:
// the first with "on" and "off" pictures, the second with an inactive shortcut key.
const char* const kPanels =
    "(inventory (field HITECHPLACE (name p0) (acceptClass HITECH) (cells 1 1 1))"
    " (field HITECHPLACE (name p1) (acceptClass HITECH) (cells 1 1 1))"
    " (field PLACE (name pMain) (acceptClass ALL) (inventory 1) (cells 2 1 1 1)))\n"
    "(hiTech (field HITECHPLACE (name q0) (acceptClass HITECH) (cells 1 1 1) (on) (off))"
    " (field HITECHPLACE (name q1) (acceptClass HITECH) (cells 1 1 1) (shortcutKey INACTIVE f2)))";

class HeroHiTechTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::FillPanelHooks();
        gadgetLog.clear();
        ScratchDirectory::Write("data/items/gadget.hiTech", "(itemType HITECH_SHIELD) (guiObject (name g))\n");
    }
    void TearDown() override {
        location.Objects()->Clear();
        guiViewHooks = GuiViewHooks();
        guiPanelHooks = GuiPanelHooks();
        cheatSuperItems = 0;
    }

    // A hero in the location, traced by its camera, with the panels given.
    Hero* MakeHero(const std::string& panels = "") {
        ScratchDirectory::Write("data/h.hero", "(freePoints 0)\n" + panels);
        auto* hero = new Hero();
        hero->location = &location;
        EXPECT_TRUE(hero->Load("data\\h.hero", false));
        location.Objects()->Add(hero, -1);
        location.Camera().tracedId = hero->id.Value();
        return hero;
    }
    // An item read from its definition (so it has its picture), carried in the backpack when a hero is given.
    static LoggedHiTech* Gadget(const char* tag, uint32_t type, uint32_t stopOnStart = 0, Hero* carrier = nullptr) {
        auto* item = new LoggedHiTech(tag, type, stopOnStart);
        item->Load("data\\items\\gadget.hiTech", false);
        if (item->Picture()) {
            item->quick = item->Picture()->Copy();
            item->quick->LinkItem(item);
        }
        if (carrier) carrier->Equipment().AddItem(item);
        return item;
    }
    static void Start(Hero& hero, LoggedHiTech& item) {
        ASSERT_TRUE(hero.UseHiTech(&item, {}, false, nullptr, nullptr));
    }

    ScratchDirectory scratch;
    Location location;
};

TEST_F(HeroHiTechTest, UsingAGadgetStopsTheRunningOnesItExcludesFirst) {
    Hero* hero = MakeHero();
    LoggedHiTech* shield = Gadget("shield", 0x2, 0, hero);
    LoggedHiTech* cloak = Gadget("cloak", 0x4, 0, hero);
    LoggedHiTech* jump = Gadget("jump", 0x8, 0x2 | 0x10, hero);
    Start(*hero, *shield);
    Start(*hero, *cloak);
    gadgetLog.clear();
    Start(*hero, *jump);
    EXPECT_EQ(gadgetLog, (std::vector<std::string>{"stop shield", "start jump"}));
    EXPECT_EQ(hero->RunningHiTech(), (std::vector<HiTechView*>{cloak, jump}));

    // A gadget that may not start stops nothing.
    Start(*hero, *shield);
    jump->stopOnStart = 0x2;
    jump->canStart = false;
    gadgetLog.clear();
    EXPECT_FALSE(hero->UseHiTech(jump, {}, false, nullptr, nullptr));
    EXPECT_TRUE(gadgetLog.empty());

    // A gadget whose list covers its own kind is stopped first when used again while it runs, then started.
    LoggedHiTech* lamp = Gadget("lamp", 0x20, 0x20, hero);
    Start(*hero, *lamp);
    gadgetLog.clear();
    Start(*hero, *lamp);
    EXPECT_EQ(gadgetLog, (std::vector<std::string>{"stop lamp", "start lamp"}));
    EXPECT_EQ(hero->RunningHiTech().back(), lamp);
}

// The location's right click: the selected item starts, or a busy gadget that stops on reuse stops.
TEST_F(HeroHiTechTest, TheRightClickUsesOrStopsTheSelectedGadget) {
    struct Case {
        bool busy, stopsOnReuse;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {false, true, {"start item"}},
        {true, true, {"stop item"}},
        {true, false, {"start item"}},
    };
    for (const Case& c : cases) {
        Hero* hero = MakeHero();
        LoggedHiTech* item = Gadget("item", 0x2, 0, hero);
        item->stopsOnReuse = c.stopsOnReuse;
        hero->UseSelectedHiTech({}, true, nullptr);
        EXPECT_TRUE(gadgetLog.empty()) << "nothing selected";
        ASSERT_TRUE(hero->SelectHiTech(item));
        if (c.busy) Start(*hero, *item);
        gadgetLog.clear();
        hero->UseSelectedHiTech({}, true, nullptr);
        EXPECT_EQ(gadgetLog, c.log) << c.busy << c.stopsOnReuse;
        location.Objects()->Clear();
        gadgetLog.clear();
    }
}

TEST_F(HeroHiTechTest, RunningGadgetsArePaidEachFrame) {
    struct Case {
        const char* what;
        float energy;
        bool cheat;
        bool runsOn;
        float energyAfter;
        bool stillRunning;
    };
    const Case cases[] = {
        {"paid", 5, false, true, 4.5f, true},
        {"too little energy", 0.3f, false, true, 0.3f, false},
        {"the cheat pays", 0.3f, true, true, 0.3f, true},
        {"the step ends it", 5, false, false, 4.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hero* hero = MakeHero();
        LoggedHiTech* shield = Gadget("shield", 0x2, 0, hero);
        shield->requireEnergy = 10;
        shield->runsOn = c.runsOn;
        Start(*hero, *shield);
        hero->Stats().SetEnergy(c.energy);
        ASSERT_FLOAT_EQ(hero->Stats().Energy(), c.energy);
        cheatSuperItems = c.cheat ? 1 : 0;
        hero->PayRunningHiTech(0.05f);
        EXPECT_FLOAT_EQ(hero->Stats().Energy(), c.energyAfter);
        EXPECT_EQ(shield->running, c.stillRunning);
        EXPECT_EQ(hero->RunningHiTech().size(), c.stillRunning ? 1u : 0u);
        cheatSuperItems = 0;
        location.Objects()->Clear();
    }
}

TEST_F(HeroHiTechTest, GadgetsArePaidAfterTheHerosOwnUpdate) {
    // The update first brings the maxima up to date (knowledge 15 to 20: energy 50 to 70, the energy kept at
    // its share), then pays the gadget its 0.5 for the frame from what the new maximum gives.
    const double savedFrameTime = frameClock.actFrameTime;
    frameClock.actFrameTime = 0.05;
    Hero* hero = MakeHero();
    hero->RecalcStats();
    LoggedHiTech* shield = Gadget("shield", 0x2, 0, hero);
    shield->requireEnergy = 10;
    Start(*hero, *shield);
    ASSERT_FLOAT_EQ(hero->Stats().ActEnergyMax(), 50);
    hero->Stats().SetEnergy(10);
    ASSERT_TRUE(hero->Stats().AddPoints(kCharKnowledge, 5));
    hero->Update();
    frameClock.actFrameTime = savedFrameTime;
    EXPECT_FLOAT_EQ(hero->Stats().ActEnergyMax(), 70);
    EXPECT_FLOAT_EQ(hero->Stats().Energy(), 10 * 70 / 50.0f - 0.5f);
    EXPECT_EQ(shield->steps, 1);
}

TEST_F(HeroHiTechTest, TheEnergyAlarmSoundsOnceWhileItPlays) {
    ASSERT_TRUE(soundfix::StartTestSoundManager());
    ScratchDirectory::Write("data/sounds/gui/alarm_energy.wav",
                            soundfix::WavBytes(soundfix::WavSpec{}, soundfix::Tone(440, 22050, 0.5)));
    Hero* hero = MakeHero();
    LoggedHiTech* first = Gadget("first", 0x2, 0, hero);
    LoggedHiTech* second = Gadget("second", 0x4, 0, hero);
    first->requireEnergy = second->requireEnergy = 10;
    Start(*hero, *first);
    hero->Stats().SetEnergy(0.3f);
    hero->PayRunningHiTech(0.05f);
    const int alarm = hero->Stats().EnergyAlarmChannel();
    EXPECT_NE(alarm, 0);
    EXPECT_TRUE(soundManager->IsChannelPlaying(alarm));
    Start(*hero, *second);
    hero->PayRunningHiTech(0.05f);
    EXPECT_FALSE(second->running);
    EXPECT_EQ(hero->Stats().EnergyAlarmChannel(), alarm) << "the playing alarm is not started again";
    location.Objects()->Clear();
    soundfix::StopTestSoundManager();
}

TEST_F(HeroHiTechTest, DamagePassesTheRunningGadgetsInOrderUntilNothingIsLeft) {
    struct Case {
        float firstPasses, secondPasses;
        std::vector<std::string> asked;
        float left;
    };
    const Case cases[] = {
        {0, 1, {"filter first"}, 0},
        {0.5f, 0.5f, {"filter first", "filter second"}, 5},
    };
    for (const Case& c : cases) {
        Hero* hero = MakeHero();
        LoggedHiTech* first = Gadget("first", 0x2, 0, hero);
        LoggedHiTech* second = Gadget("second", 0x4, 0, hero);
        first->passes = c.firstPasses;
        second->passes = c.secondPasses;
        Start(*hero, *first);
        Start(*hero, *second);
        gadgetLog.clear();
        EXPECT_FLOAT_EQ(hero->FilterDamageThroughHiTech(20, kEnergyEn2), c.left);
        EXPECT_EQ(gadgetLog, c.asked);
        // Through the hero's damage: a full absorb leaves the life as it was.
        const float life = hero->Vitals().Hp();
        hero->Damage(20, nullptr, nullptr, kEnergyEn2, 0, true);
        EXPECT_FLOAT_EQ(hero->Vitals().Hp(), std::max(0.0f, life - c.left)) << c.firstPasses;
        location.Objects()->Clear();
    }
}

TEST_F(HeroHiTechTest, SelectionTakesAGroundItemFirstAndDetachingDeselects) {
    Hero* bare = MakeHero();
    LoggedHiTech* lying = Gadget("lying", 0x2);
    EXPECT_FALSE(bare->SelectHiTech(lying)) << "no inventory panel: it cannot be taken";
    EXPECT_EQ(bare->SelectedHiTech(), nullptr);
    delete lying;

    Hero* hero = MakeHero("(inventory (field HITECHPLACE (name pGadget) (acceptClass HITECH) (cells 1 1 1)))");
    LoggedHiTech* first = Gadget("first", 0x2);
    LoggedHiTech* second = Gadget("second", 0x4, 0, hero);
    gadgetLog.clear();
    ASSERT_TRUE(hero->SelectHiTech(first));
    EXPECT_EQ(first->Owner(), hero) << "taken first";
    EXPECT_EQ(hero->SelectedHiTech(), first);
    ASSERT_TRUE(hero->SelectHiTech(second));
    EXPECT_EQ(gadgetLog, (std::vector<std::string>{"selected first", "deselected first", "selected second"}));
    // The first lies in its inventory place, on the hero: taking it off deselects it.
    ASSERT_NE(hero->Equipment().FindAttached(first), nullptr);
    ASSERT_TRUE(hero->SelectHiTech(first));
    gadgetLog.clear();
    ASSERT_TRUE(hero->Equipment().DetachItem(first));
    EXPECT_EQ(hero->SelectedHiTech(), nullptr);
    EXPECT_EQ(gadgetLog, (std::vector<std::string>{"deselected first"}));
    hero->Equipment().AddItem(first);

    // A selected item that leaves the hero and is destroyed is no longer selected, and never touched.
    ASSERT_TRUE(hero->SelectHiTech(second));
    ASSERT_TRUE(hero->Equipment().RemoveFromBackpack(second));
    delete second;
    EXPECT_EQ(hero->SelectedHiTech(), nullptr);
    hero->UseSelectedHiTech({}, true, nullptr);
    hero->DeselectHiTech(nullptr);
}

// A gadget picked up lands in an inventory hi-tech place, which tells the hero: its quick-slot picture goes
// into the slot of the same index. Taken out of the place, its gadget stops and the slot empties.
TEST_F(HeroHiTechTest, QuickSlotsFollowTheInventoryPlaces) {
    Hero* hero = MakeHero(kPanels);
    ASSERT_EQ(hero->HiTechPlaces().size(), 2u) << "the inventory's hi-tech places, pMain not among them";
    ASSERT_EQ(hero->HiTechSlots().size(), 2u);
    auto* place0 = dynamic_cast<GuiHiTechPlace*>(hero->HiTechPlaces()[0]);
    auto* slot0 = dynamic_cast<GuiHiTechPlace*>(hero->HiTechSlots()[0]);
    auto* slot1 = dynamic_cast<GuiHiTechPlace*>(hero->HiTechSlots()[1]);
    ASSERT_TRUE(place0 && slot0 && slot1);
    EXPECT_EQ(place0->notifies, 1);
    EXPECT_EQ(slot0->notifies, 0);
    EXPECT_EQ(slot0->owner, hero);

    LoggedHiTech* gadget = Gadget("gadget", 0x2);
    ASSERT_NE(gadget->quick, nullptr);
    ASSERT_TRUE(hero->TakeItem(gadget));
    ASSERT_EQ(place0->pictures.size(), 1u);
    ASSERT_EQ(slot0->pictures.size(), 1u);
    EXPECT_EQ(slot0->pictures[0], gadget->quick);
    EXPECT_TRUE(slot1->pictures.empty());
    const auto records =
        std::count_if(hero->Equipment().AttachedItems().begin(), hero->Equipment().AttachedItems().end(),
                      [gadget](const auto& record) { return record->item == gadget; });
    EXPECT_EQ(records, 1) << "the quick slot shows the item, it does not attach it again";

    Start(*hero, *gadget);
    gadget->Picture()->Detach();
    EXPECT_TRUE(slot0->pictures.empty()) << "the slot of the same index is cleared";
    EXPECT_FALSE(gadget->running);
    EXPECT_TRUE(hero->RunningHiTech().empty());
    hero->Equipment().AddItem(gadget);
}

// The quick slots' presses, key and highlight, and the "on" picture of a running gadget.
TEST_F(HeroHiTechTest, QuickSlotPressesKeysAndHighlight) {
    Hero* hero = MakeHero(kPanels);
    auto* slot0 = dynamic_cast<GuiHiTechPlace*>(hero->HiTechSlots()[0]);
    auto* slot1 = dynamic_cast<GuiHiTechPlace*>(hero->HiTechSlots()[1]);
    LoggedHiTech* first = Gadget("first", 0x2);
    LoggedHiTech* second = Gadget("second", 0x4);
    ASSERT_TRUE(hero->TakeItem(first));
    ASSERT_TRUE(hero->TakeItem(second));
    ASSERT_EQ(slot1->FirstItem(), second);

    EXPECT_EQ(slot0->CellColour(true), GuiHiTechPlace::kOverColour);
    slot0->LeftPress();
    EXPECT_EQ(hero->SelectedHiTech(), first);
    EXPECT_EQ(slot0->CellColour(false), GuiHiTechPlace::kSelectedColour);
    EXPECT_EQ(slot0->CellColour(true), GuiHiTechPlace::kSelectedOverColour);

    slot0->RightPress(0x1044000C);
    EXPECT_EQ(hero->SelectedHiTech(), first) << "nothing while a cursor mode is on";
    slot0->RightPress(0);
    EXPECT_EQ(hero->SelectedHiTech(), nullptr) << "the selected one's place deselects";
    slot1->RightPress(0);
    EXPECT_EQ(hero->SelectedHiTech(), second);
    // Through the object's press notifications: only a press over the slot counts.
    slot1->OnRightPress(false);
    EXPECT_EQ(hero->SelectedHiTech(), second);
    slot1->OnRightPress(true);
    EXPECT_EQ(hero->SelectedHiTech(), nullptr);
    slot1->OnLeftPress(true);
    EXPECT_EQ(hero->SelectedHiTech(), second);

    // Slot 1's key was read inactive; switched on, striking it selects its gadget.
    slot0->LeftPress();
    keyboard.Reset();
    synthetic::Press(SDL_SCANCODE_F2);
    keyboard.Update();
    EXPECT_FALSE(HandleHiTechKeys(hero, GuiInputFrame::Devices()));
    slot1->shortcut.active = true;
    EXPECT_TRUE(HandleHiTechKeys(hero, GuiInputFrame::Devices()));
    EXPECT_EQ(hero->SelectedHiTech(), second);
    // The key of an emptied slot selects none.
    slot0->LeftPress();
    GuiDynamic* shown = slot1->pictures.front();
    slot1->RemoveItem(shown);
    ASSERT_EQ(hero->SelectedHiTech(), first);
    EXPECT_TRUE(HandleHiTechKeys(hero, GuiInputFrame::Devices()));
    EXPECT_EQ(hero->SelectedHiTech(), nullptr);
    ASSERT_EQ(slot1->PlaceItem(shown), 1);
    keyboard.Reset();
    // The keys are those of the frame given: a key struck on the engine's keyboard alone is not heard, one
    // struck in the frame's is.
    Keyboard frameKeys;
    synthetic::Press(SDL_SCANCODE_F2);
    keyboard.Update();
    EXPECT_FALSE(HandleHiTechKeys(hero, GuiInputFrame(mouse, frameKeys)));
    keyboard.Reset();
    synthetic::Press(SDL_SCANCODE_F2, frameKeys);
    frameKeys.Update();
    EXPECT_TRUE(HandleHiTechKeys(hero, GuiInputFrame(mouse, frameKeys)));
    EXPECT_EQ(hero->SelectedHiTech(), second);
    frameKeys.Reset();

    // The slot with "on" and "off" pictures: on while the gadget runs, everything hidden once it stops.
    Start(*hero, *first);
    slot0->OnGadgetRunning(true);
    EXPECT_EQ(slot0->onAlpha, 255);
    EXPECT_EQ(slot0->offAlpha, 0);
    slot0->OnGadgetRunning(false);
    EXPECT_EQ(slot0->onAlpha, 0);
    EXPECT_EQ(slot0->offAlpha, 0);
    slot1->OnGadgetRunning(true);
    EXPECT_EQ(slot1->onAlpha, 0) << "no \"on\" picture: nothing changes";
}

// The hero owns its panels from before they load: an item a panel's file puts into a place is the hero's,
// and a quick slot the hi-tech panel makes later joins the hero's slots.
TEST_F(HeroHiTechTest, PanelsOwnedBeforeLoadingGiveTheHeroTheirItemsAndLaterSlots) {
    Hero* hero = MakeHero(
        "(inventory (field HITECHPLACE (name p0) (acceptClass HITECH) (cells 1 1 1)"
        " (item \"data\\items\\gadget.hiTech\")))\n"
        "(hiTech (field HITECHPLACE (name q0) (acceptClass HITECH) (cells 1 1 1)))");
    ASSERT_EQ(hero->HiTechPlaces().size(), 1u);
    auto* place = dynamic_cast<GuiHiTechPlace*>(hero->HiTechPlaces()[0]);
    ASSERT_NE(place, nullptr);
    ASSERT_EQ(place->pictures.size(), 1u) << "the file's item in its place";
    ItemView* item = place->pictures[0]->pItem;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Owner(), hero) << "the item joined the panel's owner";

    ASSERT_EQ(hero->HiTechSlots().size(), 1u);
    auto* panel = dynamic_cast<GuiWindow*>(hero->GetPanel("hiTech"));
    ASSERT_NE(panel, nullptr);
    ScratchDirectory::Write("data/slot.txt", "(name q1) (acceptClass HITECH) (cells 1 1 1)\n");
    Parcon slotKeys;
    ASSERT_TRUE(slotKeys.Parse("data\\slot.txt", false));
    ParconCursor cursor(slotKeys.root);
    GuiObject* made = panel->CreateObject(cursor, "HITECHPLACE");
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(hero->HiTechSlots().size(), 2u) << "the slot made at run time reaches the hero";
    EXPECT_EQ(hero->HiTechSlots()[1], dynamic_cast<GuiHiTechPlace*>(made));
    EXPECT_EQ(dynamic_cast<GuiHiTechPlace*>(made)->owner, hero);
}

// A quick slot's "shortcutKey" words read in any case: the inactive mark, a key map action or key names.
TEST_F(HeroHiTechTest, QuickSlotShortcutWordsInAnyCase) {
    ScratchDirectory::Write("data/keys.txt", "(shortCutKeys (use_gadget f7 f8))\n");
    Parcon keys;
    ASSERT_TRUE(keys.Parse("data\\keys.txt", false));
    keyMap.LoadConfig(keys.root);
    struct Case {
        const char* words;
        bool active;
        std::vector<int32_t> keys;
    } cases[] = {
        {"INACTIVE f2", false, {Keyboard::KeyCode("f2")}},
        {"inactive f2", false, {Keyboard::KeyCode("f2")}},
        {"Inactive local_key use_gadget", false, {Keyboard::KeyCode("f7"), Keyboard::KeyCode("f8")}},
        {"LOCAL_KEY use_gadget", true, {Keyboard::KeyCode("f7"), Keyboard::KeyCode("f8")}},
        {"f3 f4", true, {Keyboard::KeyCode("f3"), Keyboard::KeyCode("f4")}},
    };
    for (const Case& c : cases) {
        Hero* hero = MakeHero(std::string("(hiTech (field HITECHPLACE (name q) (acceptClass HITECH) (cells 1 1 1)"
                                          " (shortcutKey ") +
                              c.words + ")))");
        ASSERT_EQ(hero->HiTechSlots().size(), 1u) << c.words;
        auto* slot = dynamic_cast<GuiHiTechPlace*>(hero->HiTechSlots()[0]);
        ASSERT_NE(slot, nullptr) << c.words;
        EXPECT_EQ(slot->shortcut.active, c.active) << c.words;
        EXPECT_EQ(slot->shortcut.Keys(), c.keys) << c.words;
    }
    keyMap.Clear();
}

// The running-gadget panel: its slots show the places of the first running gadgets, refill when one stops,
// take the mouse only over filled slots and stop a gadget on a press.
TEST_F(HeroHiTechTest, TheRunningPanelShowsTheFirstRunningGadgets) {
    Hero* hero = MakeHero(kPanels);
    LoggedHiTech* gadgets[] = {Gadget("a", 0x2), Gadget("b", 0x4), Gadget("c", 0x8)};
    for (LoggedHiTech* gadget : gadgets) ASSERT_TRUE(hero->TakeItem(gadget));
    ScratchDirectory::Write("data/gui/running.gui",
                            "(screenSize 64 64) (size 64 64)"
                            " (place (name r0) (pos 0 16) (size 16 16))"
                            " (place (name r1) (pos 0 32) (size 16 16))");
    HiTechRunning panel;
    panel.LoadFile("data\\gui\\running.gui");
    panel.Resize(64, 64, true);
    // No device here: the screen's height is 0, so the window's shape is given where the slots lie.
    panel.SetPoints({{0, 0}, {0, -64}, {64, -64}, {64, 0}});
    panel.Resize(64, 64, true);
    ASSERT_EQ(panel.Slots().size(), 2u);
    const auto sourceOf = [](LoggedHiTech* gadget) { return dynamic_cast<GuiDynamic*>(gadget->Picture())->pPlace; };
    const auto mouseOver = [&](int y) {
        mouse.x = 8;
        mouse.y = y;
        return panel.IsMouseOver(GuiInputFrame::Devices());
    };

    ASSERT_TRUE(panel.SetOwner(hero));
    EXPECT_EQ(panel.Slots()[0]->pSource, nullptr) << "nothing runs";
    EXPECT_FALSE(mouseOver(8)) << "clicks go through an empty panel";
    for (LoggedHiTech* gadget : gadgets) Start(*hero, *gadget);
    ASSERT_TRUE(panel.SetOwner(hero));
    EXPECT_EQ(panel.Slots()[0]->pSource, sourceOf(gadgets[0]));
    EXPECT_EQ(panel.Slots()[1]->pSource, sourceOf(gadgets[1])) << "three running, two slots";
    EXPECT_TRUE(mouseOver(8));
    EXPECT_TRUE(mouseOver(24));
    EXPECT_FALSE(mouseOver(40)) << "below the filled slots the clicks go through";
    EXPECT_FALSE(panel.SetOwner(gadgets[0])) << "only a hero owns the panel";
    EXPECT_EQ(panel.CheckItemDrop(nullptr, nullptr), 2);

    // A press on the second slot stops its gadget; the next frame's refresh moves the third up.
    gadgetLog.clear();
    panel.Slots()[1]->OnLeftPress(false);
    EXPECT_TRUE(gadgetLog.empty()) << "a press elsewhere";
    panel.Slots()[1]->OnRightPress(true);
    EXPECT_EQ(gadgetLog, (std::vector<std::string>{"stop b"}));
    ASSERT_TRUE(panel.SetOwner(hero));
    EXPECT_EQ(panel.Slots()[1]->pSource, sourceOf(gadgets[2]));
    ASSERT_TRUE(panel.SetOwner(nullptr));
    EXPECT_EQ(panel.Slots()[0]->pSource, nullptr) << "no hero: every slot empties";
}

TEST(GuiCursorModeTest, SetOnlyFromAnUnlockedModeAndClearedOtherwise) {
    struct Case {
        uint32_t current, mode;
        bool set;
        uint32_t after;
    };
    const Case cases[] = {
        {0, 0x1044000C, true, 0x1044000C},
        {0, 0, true, 0},
        {0x1044000C, 4, false, 0},
        {GuiManager::kCursorModeLocked, 4, true, 0},
    };
    for (const Case& c : cases) {
        GuiManager manager;
        if (c.current) manager.SetCursorMode(c.current, true, false);
        manager.SetCursorMode(c.mode, c.set, true);
        EXPECT_EQ(manager.CursorMode(), c.after) << c.current << " " << c.mode;
    }
}

TEST_F(HeroHiTechTest, TheSelectionAndTheRunningGadgetsAreSavedByTheirItemsHandles) {
    Hero* hero = MakeHero();
    LoggedHiTech* shield = Gadget("shield", 0x2, 0, hero);
    LoggedHiTech* decoy = Gadget("decoy", 0x1, 0, hero);  // the hologram gadget
    LoggedHiTech* cloak = Gadget("cloak", 0x4, 0, hero);
    ASSERT_TRUE(hero->SelectHiTech(cloak));
    Start(*hero, *shield);
    Start(*hero, *decoy);
    std::unique_ptr<StateRecord> base(hero->NewStateRecord());
    auto* record = dynamic_cast<HeroRecord*>(base.get());
    ASSERT_NE(record, nullptr);
    hero->SaveState(*record);
    EXPECT_EQ(record->selectedHiTech, SavedItemHandle(*hero, cloak));
    EXPECT_EQ(record->selectedHiTech, 3) << "the third item saved";
    EXPECT_EQ(record->hiTechRun, (std::vector<int32_t>{1, 2}));

    // Handles that match no item the restore made select and start nothing.
    record->attItems.clear();
    record->invItems.clear();
    Hero* again = MakeHero();
    Gadget("shield2", 0x2, 0, again);
    gadgetLog.clear();
    again->RestoreState(*record);
    EXPECT_EQ(again->SelectedHiTech(), nullptr);
    EXPECT_TRUE(again->RunningHiTech().empty());
    EXPECT_TRUE(gadgetLog.empty());
}

}  // namespace

namespace {

// A carried item comes back into the place of the hero's panel its picture sat in, at its saved cells; one whose
// panel, place or cells are gone is carried all the same. Saved again, it names the same cells.
TEST_F(HeroHiTechTest, ARestoredItemGoesBackIntoThePanelPlaceItSatIn) {
    struct Case {
        const char* panel;
        const char* place;
        int column;  // the saved cell
        bool placed;
    };
    for (const Case& c :
         {Case{"inv", "p1", 0, true}, Case{"inv", "pMain", 1, true}, Case{"inv", "pMain", 0, true},
          Case{"inv", "pMain", 5, false}, Case{"inv", "nowhere", 0, false}, Case{"shop", "p1", 0, false}}) {
        SCOPED_TRACE(std::string(c.panel) + " " + c.place + " " + std::to_string(c.column));
        // The panel named as the hero answers it, so that its pictures name it when saved.
        std::string panels = kPanels;
        panels.insert(std::string("(inventory").size(), " (name inv)");
        Hero* hero = MakeHero(panels);
        HeroRecord record;
        InventoryEntry entry(kKindItem | kKindHiTech);
        entry.file = "data\\items\\gadget.hiTech";
        entry.itemData.charges = 2;
        entry.itemData.maxCharges = 3;
        entry.savedId = 1;
        entry.guiPlace.guiName = c.panel;
        entry.guiPlace.placeName = c.place;
        const int32_t cells[4] = {c.column, 0, c.column, 0};
        std::copy(std::begin(cells), std::end(cells), entry.guiPlace.placePos);
        record.invItems.push_back(entry);
        hero->RestoreState(record);
        ItemView* item = record.FindItem(1, kKindHiTech, false);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Owner(), hero);
        auto* place = dynamic_cast<GuiPlace*>(hero->InventoryPanel()->FindPlace(c.placed ? c.place : "p1"));
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->GetItem(0), c.placed ? item : nullptr);
        if (c.placed) {
            GuiPlaceLink saved;
            ASSERT_TRUE(CaptureGuiPlace(saved, place->pictures.at(0)));
            EXPECT_EQ(saved.guiName, "inv");
            EXPECT_EQ(saved.placeName, c.place);
            EXPECT_EQ(std::vector<int32_t>(saved.placePos, saved.placePos + 4),
                      (std::vector<int32_t>{c.column, 0, c.column, 0}));
        }
        auto* hiTech = dynamic_cast<HiTech*>(item);
        ASSERT_NE(hiTech, nullptr);
        EXPECT_EQ(hiTech->charges, 2) << "its values came back with it";
    }
}

}  // namespace
