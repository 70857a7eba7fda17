// The quests of the location being played, watched through the shell's hooks: deaths reach the kill tasks
// and fail conditions of the watched quests (by kind, name, area and the last of a kind alive; a quest to be
// done elsewhere counts nothing here), items the hero takes into or gives up from its pack (or a script
// takes from it) reach the BRING tasks, and a settled quest calls its handler once and is watched no more;
// its glory message goes to the scripts' HudText.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "app/EngineHooks.h"
#include "foundation/Local.h"
#include "gameflow/Dialogs.h"
#include "gameflow/GameManager.h"
#include "gameflow/Quests.h"
#include "gui_game/HeroPanels.h"
#include "gui_game/ItemPlaces.h"
#include "items/Items.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location_objects/DevArea.h"
#include "support/PlacedObjectMakers.h"
#include "support/ScriptTestFixture.h"
#include "support/WalkGrid.h"

namespace {

class QuestWatchTest : public ScriptTest {
protected:
    void SetUp() override {
        InstallEngineHooks();
        RegisterFactoryClasses();
        ScriptTest::SetUp();
        walkgrid::Make(location, 12, 12);
        location.WalkArea().Build(true);
        SetCurrentLocation(&location);
        ASSERT_EQ(Run("function Won() won = (won or 0) + 1 end\nfunction Lost() lost = (lost or 0) + 1 end\n"), 0);
    }
    void TearDown() override {
        game.Progress().ClearVisited();
        quests.Clear();
        dialogs.Clear();
        location.Objects()->Clear();
        SetCurrentLocation(nullptr);
        ScriptTest::TearDown();
    }
    // A quest file written and added; entering the location (again) watches it.
    Quest& AddQuest(const std::string& keys) {
        const std::string n = std::to_string(quests.Count());
        ScratchDirectory::Write("data/quests/q" + n + ".qst",
                                "(from \"smith\") (onGlory \"Won\") (onFail \"Lost\")\n" + keys);
        Quest& quest = *quests.At(quests.Add(("data\\quests\\q" + n + ".qst").c_str()));
        game.AddVisitedFrom(&location, 0);
        return quest;
    }
    static bool Watched(const Quest& quest) {
        const std::vector<int32_t>& watched = game.Progress().WatchedQuests();
        return std::find(watched.begin(), watched.end(), quests.IndexOf(&quest)) != watched.end();
    }
    int Count(const char* global) {
        const std::string value = Global(global);
        return value == "nil" ? 0 : std::stoi(value);
    }

    ScratchDirectory scratch;
    walkgrid::SharedBuffers buffers;
    Location location;
};

TEST_F(QuestWatchTest, KillsSettleTheWatchedQuests) {
    struct Case {
        const char* what;
        const char* keys;
        std::vector<const char*> kills;  // in order, of boss, boss2, rat (enemies) and miller (an NPC)
        int settledAt;                   // the kill that settles the quest; -1: none does
        bool failed;
    };
    const Case cases[] = {
        {"a name of any case, not a longer one", "(task KILL ENEMY \"BOSS\")", {"boss2", "boss"}, 1, false},
        {"the kind must match", "(task KILL NPC \"boss\")", {"boss", "miller"}, -1, false},
        {"any of a kind", "(task KILL_ANY NPC)", {"rat", "miller"}, 1, false},
        {"all of a kind: the last one alive", "(task KILL_ALL ENEMY)", {"boss", "rat", "boss2"}, 2, false},
        {"every kill task", "(task KILL ENEMY \"boss\") (task KILL_ANY NPC)", {"boss", "rat", "miller"}, 2, false},
        {"a fail condition", "(task KILL ENEMY \"boss\") (fail KILL NPC \"miller\")", {"miller", "boss"}, 0, true},
        {"done elsewhere", "(whereDo \"mill\") (task KILL_ANY ENEMY)", {"boss", "rat"}, -1, false},
        {"in an area that is not here", "(task KILL_ANY ENEMY \"pit\")", {"boss"}, -1, false},
        {"no kill tasks", "(task BRING \"key\")", {"boss", "miller"}, -1, false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run("won = nil\nlost = nil\n"), 0);
        std::vector<Actor*> victims;
        auto add = [&](Actor* actor, const char* name) {
            actor->SetName(name);
            location.Objects()->Add(actor, -1);
            victims.push_back(actor);
        };
        for (const char* name : {"boss", "boss2", "rat"}) add(new Enemy(), name);
        add(new Npc(), "miller");
        Quest& quest = AddQuest(std::string("(active 1) ") + c.keys);
        ASSERT_TRUE(Watched(quest)) << c.what;

        for (size_t k = 0; k < c.kills.size(); ++k) {
            const auto victim = std::find_if(victims.begin(), victims.end(),
                                             [&](Actor* a) { return std::string(a->name) == c.kills[k]; });
            ASSERT_NE(victim, victims.end());
            (*victim)->Die();
            const bool settled = c.settledAt >= 0 && static_cast<int>(k) >= c.settledAt;
            EXPECT_EQ(Watched(quest), !settled) << c.what << ", after " << c.kills[k];
            EXPECT_EQ(quest.glory, settled && !c.failed) << c.what << ", after " << c.kills[k];
            EXPECT_EQ(quest.failed, settled && c.failed) << c.what << ", after " << c.kills[k];
        }
        // The handler ran once, at the kill that settled the quest.
        EXPECT_EQ(Count("won"), c.settledAt >= 0 && !c.failed ? 1 : 0) << c.what;
        EXPECT_EQ(Count("lost"), c.settledAt >= 0 && c.failed ? 1 : 0) << c.what;
        for (Actor* victim : victims) location.Objects()->Remove(victim, true);
        game.Progress().ClearVisited();
        quests.Clear();
    }
}

// The glory and fail handlers are called as the GUI's are: one that names no script function is forgotten
// without a word, and one that fails stops the scripts (the console's error state).
TEST_F(QuestWatchTest, TheGloryAndFailHandlersForgetAMissingFunctionAndAnErrorStopsTheScripts) {
    ASSERT_EQ(Run("function Broken() error(\"broken handler\") end\n"), 0);
    struct Case {
        const char* what;
        const char* keys;
        const char* victim;
        bool forgotten;    // the handler that ran no longer has a name
        bool scriptError;  // the console is in its error state
    };
    const Case cases[] = {
        {"glory, no such function", "(onGlory \"Nowhere\") (task KILL ENEMY \"boss\")", "boss", true, false},
        {"fail, no such function", "(onFail \"Nowhere\") (fail KILL NPC \"miller\")", "miller", true, false},
        {"glory, a failing function", "(onGlory \"Broken\") (task KILL ENEMY \"boss\")", "boss", false, true},
        {"fail, a failing function", "(onFail \"Broken\") (fail KILL NPC \"miller\")", "miller", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A console of the case's own: its error state is for good.
        Console own;
        own.Init(256, 16384);
        Console* kept = std::exchange(console, &own);
        Actor* victim = std::string(c.victim) == "boss" ? static_cast<Actor*>(new Enemy()) : new Npc();
        victim->SetName(c.victim);
        location.Objects()->Add(victim, -1);
        Quest& quest = AddQuest(std::string("(active 1) ") + c.keys);
        victim->Die();
        ASSERT_TRUE(quest.glory || quest.failed);
        const GuiHandler& ran = quest.glory ? quest.onGlory : quest.onFail;
        EXPECT_EQ(!ran.name.has_value(), c.forgotten);
        EXPECT_EQ(console->GetState() == Console::kScriptError, c.scriptError) << ConsoleText();
        if (!c.scriptError) {
            EXPECT_EQ(ConsoleText().find("nil value"), std::string::npos) << ConsoleText();
        }
        location.Objects()->Remove(victim, true);
        game.Progress().ClearVisited();
        quests.Clear();
        console = kept;
        own.Free();
    }
}

// A quest asking for an item and a kill: each evaluation weighs its own kind only, so either the kill or the
// item brings glory; glory the item brought goes with the item while the quest is watched, and any kill in the
// location ends the watching of a quest in glory, which then keeps it (an item-only quest too).
TEST_F(QuestWatchTest, AQuestOfAnItemAndAKillIsWonByEither) {
    constexpr const char* kBoth = "(task BRING \"key\") (task KILL ENEMY \"boss\")";
    constexpr const char* kItemOnly = "(task BRING \"key\")";
    struct Case {
        const char* what;
        const char* tasks;
        std::vector<const char*> steps;  // "kill" (the boss), "take", "drop" (the key)
        std::vector<bool> glory;         // after each step
        int won;                         // onGlory calls
    };
    const Case cases[] = {
        {"the kill, the item still missing", kBoth, {"kill"}, {true}, 1},
        {"the item, the boss still alive", kBoth, {"take"}, {true}, 1},
        {"the item given up again", kBoth, {"take", "drop"}, {true, false}, 1},
        {"the item given up after the kill",
         kBoth,
         {"take", "drop", "kill", "take", "drop"},
         {true, false, true, true, true},
         2},
        {"an item-only quest: the item again", kItemOnly, {"take", "drop", "take"}, {true, false, true}, 2},
        {"an item-only quest: a kill ends the watching", kItemOnly, {"take", "kill", "drop"}, {true, true, true}, 1},
    };
    auto* hero = new Actor();
    hero->SetName("hero");
    location.Objects()->Add(hero, -1);
    location.Camera().tracedId = hero->id.Value();
    for (const Case& c : cases) {
        ASSERT_EQ(Run("won = nil\n"), 0);
        auto* boss = new Enemy();
        boss->SetName("boss");
        location.Objects()->Add(boss, -1);
        Quest& quest = AddQuest(std::string("(active 1) ") + c.tasks);
        for (size_t k = 0; k < c.steps.size(); ++k) {
            const std::string step = c.steps[k];
            if (step == "kill") {
                boss->Die();
            } else if (step == "take") {
                auto* key = new Item();
                key->SetName("key");
                hero->Equipment().AddItem(key);
                game.Progress().OnItemTaken("key");
            } else {
                hero->Equipment().RemoveItemByName("key");
                game.Progress().OnItemTaken("key");
            }
            EXPECT_EQ(quest.glory, c.glory[k]) << c.what << ", step " << k << " " << step;
        }
        EXPECT_EQ(Count("won"), c.won) << c.what;
        hero->Equipment().RemoveItemByName("key");
        location.Objects()->Remove(boss, true);
        game.Progress().ClearVisited();
        quests.Clear();
    }
}

// AddQuest's file name pattern is handed one integer: a pattern asking for anything else loads nothing and
// says so on the console, without stopping the script.
TEST_F(QuestWatchTest, AnAddQuestPatternForOtherThanOneIntegerLoadsNothing) {
    ScratchDirectory::Write("data/quests/n1.qst", "(from \"smith\")");
    ASSERT_EQ(Run("AddQuest(\"data\\\\quests\\\\n%s.qst\", 1, 1)\nafter = 1\n"), 0);
    EXPECT_EQ(quests.Count(), 0);
    EXPECT_EQ(Global("after"), "1");
    EXPECT_NE(ConsoleText().find("takes one integer"), std::string::npos) << ConsoleText();
    ASSERT_EQ(Run("AddQuest(\"data\\\\quests\\\\n%d.qst\", 1, 1)\n"), 0);
    EXPECT_EQ(quests.Count(), 1);
}

TEST_F(QuestWatchTest, AnAreaCountsTheKillsInsideIt) {
    // The pit spans squares 1 to 5; boss and rat stand in it, boss2 outside.
    DevArea* pit = placed::AddArea(location, {walkgrid::Centre(location, 1, 1), walkgrid::Centre(location, 5, 1),
                                              walkgrid::Centre(location, 5, 5), walkgrid::Centre(location, 1, 5)});
    pit->SetName("pit");
    ScratchDirectory::Write("act/pit.txt", "(objects ENEMY)\n");
    pit->SetActionFile("act\\pit.txt");
    ASSERT_NE(pit->pTrigger, nullptr);
    std::vector<Enemy*> enemies;
    for (const auto& [name, column] : {std::pair{"boss", 2}, std::pair{"rat", 3}, std::pair{"boss2", 9}}) {
        auto* enemy = new Enemy();
        enemy->SetName(name);
        const Vector3 at = walkgrid::Centre(location, column, column);
        enemy->Pose().SetPositionAlone(at);
        location.Objects()->Add(enemy, -1);
        location.Filing().AddGameObjectToBuckets(enemy, at.x, at.z, at.x, at.z);
        enemies.push_back(enemy);
    }
    pit->OnModelUpdate();
    ASSERT_TRUE(pit->ContainsObject(enemies[0]->id.Value()));
    ASSERT_FALSE(pit->ContainsObject(enemies[2]->id.Value()));

    localTable.Add("quest.pit", "The pit is quiet");
    ASSERT_EQ(Run("function HudText(text, time, colour, x, key) hud = text .. '/' .. key end\n"), 0);
    Quest& any = AddQuest("(active 1) (task KILL_ANY ENEMY \"PIT\") (gloryMsg \"quest.pit\")");
    Quest& all = AddQuest("(active 1) (task KILL_ALL ENEMY \"pit\") (gloryMsg \"quest.untold\")");
    Quest& named = AddQuest("(active 1) (task KILL ENEMY \"boss2\" \"pit\")");
    enemies[2]->Die();
    EXPECT_FALSE(any.glory || all.glory || named.glory) << "boss2 died outside";
    enemies[0]->Die();
    EXPECT_TRUE(any.glory);
    EXPECT_EQ(Global("hud"), "The pit is quiet/quest.pit") << "the glory message";
    EXPECT_FALSE(all.glory) << "the rat is alive in the pit";
    ASSERT_EQ(Run("hud = nil\n"), 0);
    enemies[1]->Die();
    EXPECT_TRUE(all.glory) << "none of the kind is left alive inside";
    EXPECT_EQ(Global("hud"), "nil") << "a message the language lacks is not shown";
    EXPECT_FALSE(named.glory);
    EXPECT_EQ(Count("won"), 2);
}

TEST_F(QuestWatchTest, ItemsInTheHerosPackBringGloryAndTakeItAway) {
    ScratchDirectory::Write("data/items/key.item", "(name \"key\") (itemType MEDKIT) (guiObject (name k))\n");
    ScratchDirectory::Write("data/items/coin.item", "(name \"coin\") (itemType MEDKIT) (guiObject (name c))\n");
    ScratchDirectory::Write("data/items/skull.item", "(name \"skull\") (itemType MEDKIT) (guiObject (name s))\n");
    ScratchDirectory::Write(
        "data/h.hero", "(inventory (field PLACE (name pMain) (acceptClass ALL) (inventory 1) (cells 4 1 1 1 1 1)))\n");
    auto* hero = new Hero();
    ASSERT_TRUE(hero->Load("data\\h.hero", false));
    location.Objects()->Add(hero, -1);
    hero->location = &location;
    location.Camera().tracedId = hero->id.Value();
    auto* inventory = dynamic_cast<InventoryWindow*>(hero->InventoryPanel());
    ASSERT_NE(inventory, nullptr);
    GuiPlace* pack = inventory->FindGuiPlace("pMain");

    Quest& fetch = AddQuest("(active 1) (task BRING \"key\") (task BRING \"Coin\")\n");
    Quest& cursed = AddQuest("(active 1) (task BRING \"gem\") (fail BRING \"skull\")\n");
    Quest& lost = AddQuest("(active 1) (task BRING \"gem\")\n");
    ScratchDirectory::Write("data/dialogs/hint.dlg",
                            "(from \"smith\") (active 1) (txt \"hint.txt\") (quest \"data\\quests\\q0.qst\")\n");
    Dialog& hint = *dialogs.Load("data\\dialogs\\hint.dlg", false);
    ASSERT_EQ(Run("FailQuest(\"data\\\\quests\\\\q2.qst\")\nlost = nil\n"), 0);
    ASSERT_TRUE(lost.failed);

    ItemView* key = LoadItemFile("data\\items\\key.item");
    ItemView* coin = LoadItemFile("data\\items\\coin.item");
    ItemView* skull = LoadItemFile("data\\items\\skull.item");
    ASSERT_TRUE(key && coin && skull);
    ASSERT_TRUE(hero->TakeItem(key));
    EXPECT_FALSE(fetch.glory) << "the coin is missing";
    ASSERT_TRUE(hero->TakeItem(coin));
    EXPECT_TRUE(fetch.glory);
    EXPECT_EQ(Count("won"), 1);
    EXPECT_TRUE(hint.deactivated) << "the dialog follows its quest";

    // The key given up clears the glory, taken again it comes back with the handler.
    auto* keyPicture = dynamic_cast<GuiDynamic*>(key->Picture());
    pack->RemoveItem(keyPicture);
    EXPECT_FALSE(fetch.glory);
    EXPECT_FALSE(hint.deactivated);
    EXPECT_EQ(pack->PlaceItem(keyPicture), 1);
    EXPECT_TRUE(fetch.glory);
    EXPECT_EQ(Count("won"), 2);
    // A script taking the coin from the hero tells the quests too; a new coin wins the quest again.
    RegisterScriptClasses();
    ASSERT_EQ(Run("ok = go(" + std::to_string(hero->id.Value()) + ", 'removeItem', 'COIN')\n"), 0);
    EXPECT_EQ(Global("ok"), "1");
    EXPECT_FALSE(fetch.glory);
    ASSERT_TRUE(hero->TakeItem(LoadItemFile("data\\items\\coin.item")));
    EXPECT_TRUE(fetch.glory);
    EXPECT_EQ(Count("won"), 3);

    // A failure items decide follows them; one the script decided stays.
    ASSERT_TRUE(hero->TakeItem(skull));
    EXPECT_TRUE(cursed.failed);
    EXPECT_EQ(Count("lost"), 1);
    pack->RemoveItem(dynamic_cast<GuiDynamic*>(skull->Picture()));
    EXPECT_FALSE(cursed.failed);
    EXPECT_TRUE(lost.failed) << "no item fails it, so none can undo it";

    // An item moving in an actor's pack that is not the hero's tells nobody.
    location.Camera().tracedId = -1;
    pack->RemoveItem(keyPicture);
    EXPECT_TRUE(fetch.glory);
    // The editor making it the hero again has every BRING task looked at.
    location.Camera().tracedId = hero->id.Value();
    locationFrameHooks.heroChanged(location, nullptr, hero);
    EXPECT_FALSE(fetch.glory);
    EXPECT_EQ(Count("won"), 3);
    // What was given up goes back to the pack, which the hero takes with it.
    EXPECT_EQ(pack->PlaceItem(keyPicture), 1);
    EXPECT_EQ(pack->PlaceItem(dynamic_cast<GuiDynamic*>(skull->Picture())), 1);
}

}  // namespace
