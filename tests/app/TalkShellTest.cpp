// Talk as the running game wires it: the shell's hooks lead an actor's talk to the quests and dialogs the
// scripts added, their texts show in the message window and closing it has the speaker talk on; a quest
// handed in takes every item it asked for and its dialog is withdrawn.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/Actors.h"
#include "actors/ActorsHooks.h"
#include "app/EngineHooks.h"
#include "base/CaseFold.h"
#include "gameflow/Dialogs.h"
#include "gameflow/GameFrame.h"
#include "gameflow/GameManager.h"
#include "gameflow/Quests.h"
#include "gui/GuiHooks.h"
#include "gui/GuiManager.h"
#include "gui_game/GuiQuestLists.h"
#include "gui_game/GuiWarnings.h"
#include "gui_game/HudRules.h"
#include "gui_kit/GuiMemo.h"
#include "items/ItemGenerator.h"
#include "items/Items.h"
#include "location/Location.h"
#include "objects/GoList.h"
#include "support/ScriptTestFixture.h"
#include "support/WalkGrid.h"

namespace {

class TalkShellTest : public ScriptTest {
protected:
    void SetUp() override {
        InstallEngineHooks();
        ScriptTest::SetUp();
        walkgrid::Make(location, 12, 12);
        location.WalkArea().Build(true);
        SetCurrentLocation(&location);
        hero = new Actor();
        hero->SetName("hero");
        goList->Add(hero, -1);
        hero->Footing().SetWalkerRadius(2);
        hero->PlaceOnArea(walkgrid::Centre(location, 2, 2), false);
        smith = new Npc();
        smith->SetName("smith");
        goList->Add(smith, -1);
        smith->Footing().SetWalkerRadius(2);
        smith->PlaceOnArea(hero->GetPosition() + Vector3{10, 0, 0}, false);
        // The message window, and each text file holding its own name.
        ScratchDirectory::Write("data/gui/text_view.gui",
                                "(name text_view) (screenSize 64 64) (size 64 64)"
                                " (field MEMO (name memo) (pos 0 64) (size 64 64)) (field MEMO (name caption))");
        view = gui.CreateWindow("data\\gui\\text_view.gui", nullptr, false);
        for (const char* text : {"key_task.txt", "key_glory.txt", "hint.txt", "weather.txt"}) {
            std::string path = localTable.MakePath(text);
            for (char& c : path)
                if (c == '\\') c = '/';
            ScratchDirectory::Write(path, text);
        }
    }
    void TearDown() override {
        itemGenerator.Clear();
        gui.Clear();
        quests.Clear();
        dialogs.Clear();
        location.Objects()->Clear();
        SetCurrentLocation(nullptr);
        ScriptTest::TearDown();
    }
    void GiveKey() {
        auto* key = new Item();
        key->SetName("key");
        hero->Equipment().AddItem(key);
    }
    // The text the message window shows ("" when it is hidden).
    std::string Shown() const {
        if (!view->IsVisible()) return "";
        const auto* memo = dynamic_cast<const GuiMemo*>(view->FindObject("memo", kGuiKindMemo));
        return memo && !memo->Paragraphs().empty() ? memo->Paragraphs()[0].text : "";
    }
    // The window's own close.
    bool Close() const { return gui.ShowWindow(view, false); }
    // The item generator makes "gift" items; the reward list that asks for one.
    static std::string LoadGifts() {
        RegisterFactoryClasses();
        ScratchDirectory::Write("data/items/gift.item", "(name \"gift\") (itemType MEDKIT) (guiObject (name g))\n");
        ScratchDirectory::Write("data/gen.txt",
                                "(child MEDKIT (file \"data\\items\\gift.item\") (probability 1) "
                                "(occur 0 1) (durablity 10) (price 10))\n");
        itemGenerator.Clear();
        itemGenerator.LoadDefinitions("data\\gen.txt");
        return "(item (type MEDKIT) (file \"data\\items\\gift.item\"))";
    }
    // The gifts made so far: each joins the location's objects, taken or dropped.
    int Gifts() {
        int count = 0;
        for (int i = 0; i < GoList::kMaxObjects; ++i) {
            const auto* item = dynamic_cast<const Item*>(location.Objects()->Slot(i).object);
            count += item && EqualNoCase(item->name, "gift") ? 1 : 0;
        }
        return count;
    }

    walkgrid::SharedBuffers buffers;
    Location location;
    Actor* hero = nullptr;
    Npc* smith = nullptr;
    GuiWindow* view = nullptr;
};

TEST_F(TalkShellTest, AConversationRunsThroughTheShellsHooks) {
    ScratchDirectory::Write("data/quests/key.qst",
                            "(from \"smith\") (active 1) (taskTxt \"key_task.txt\") (gloryTxt \"key_glory.txt\")\n"
                            "(task BRING \"key\") (onComplete \"Done\")\n");
    ScratchDirectory::Write("data/dialogs/a_hint.dlg",
                            "(from \"smith\") (active 1) (txt \"hint.txt\") (quest \"data\\quests\\key.qst\")\n");
    ScratchDirectory::Write("data/dialogs/b_weather.dlg", "(from \"Smith\") (active 1) (txt \"weather.txt\")\n");
    ASSERT_EQ(Run("function Done() done = 1 end\n"
                  "AddQuest(\"data\\\\quests\\\\key.qst\")\nAddDialogs(\"data\\\\dialogs\\\\*.dlg\")\n"
                  "q = ListQuests()\nd = ListDialogs()\nn = getn(d)\n"),
              0);
    ExpectGlobals({{"n", "2"}});
    ASSERT_EQ(quests.Count(), 1);
    Quest& quest = *quests.At(0);

    // Each window closing has the speaker say what it has next: the quest's task, the hint its taking
    // opened, the weather; then nothing is left to say.
    hero->Errand().ApproachAndTalk(smith, false);
    const std::vector<std::string> expected = {"key_task.txt", "hint.txt", "weather.txt"};
    for (const std::string& text : expected) {
        EXPECT_EQ(Shown(), text);
        Close();
    }
    EXPECT_FALSE(view->IsVisible());
    EXPECT_TRUE(quest.taken);
    EXPECT_FALSE(quest.complete);

    // Won by the script: handing it in takes both keys and completes it, which withdraws the hint.
    GiveKey();
    GiveKey();
    ASSERT_EQ(Run("GloryQuest(\"DATA\\\\QUESTS\\\\KEY.QST\")\n"), 0);
    EXPECT_TRUE(quest.glory);
    hero->Errand().ApproachAndTalk(smith, false);
    EXPECT_EQ(Shown(), "key_glory.txt");
    EXPECT_EQ(hero->Equipment().FindItemByName("key"), nullptr) << "every key goes";
    EXPECT_TRUE(quest.complete);
    EXPECT_EQ(Global("done"), "nil") << "onComplete is kept, never called";
    EXPECT_TRUE(dialogs.At(0)->deactivated);
    Close();
    EXPECT_FALSE(view->IsVisible()) << "both dialogs read or withdrawn";

    // A window closing after the speaker is gone talks to nobody.
    ASSERT_EQ(Run("ActivateDialog(\"data\\\\dialogs\\\\b_weather.dlg\")\n"), 0);
    hero->Errand().ApproachAndTalk(smith, false);
    EXPECT_EQ(Shown(), "weather.txt");
    location.Objects()->Remove(smith, true);
    smith = nullptr;
    EXPECT_TRUE(Close());
    EXPECT_FALSE(view->IsVisible());
}

// The talk alert on the HUD names who has a quest to give and who has a word not yet said, and looks again
// whenever talk changes that: a task taken, a text read. Words already read do not keep it up.
TEST_F(TalkShellTest, TheTalkAlertFollowsWhoStillHasSomethingToSay) {
    ScratchDirectory::Write("data/quests/key.qst",
                            "(from \"smith\") (active 1) (taskTxt \"key_task.txt\") (gloryTxt \"key_glory.txt\")\n"
                            "(task BRING \"key\")\n");
    ScratchDirectory::Write("data/dialogs/b_weather.dlg", "(from \"smith\") (active 1) (txt \"weather.txt\")\n");
    ScratchDirectory::Write("data/gui/talk.gui",
                            "(name talk) (screenSize 64 64) (size 64 64)"
                            " (quest LABEL (name q) (pos 0 16) (size 16 16))"
                            " (dialog LABEL (name d) (pos 16 16) (size 16 16))");
    ASSERT_EQ(Run("AddQuest(\"data\\\\quests\\\\key.qst\")\nAddDialogs(\"data\\\\dialogs\\\\*.dlg\")\n"
                  "AddGUI(\"data\\\\gui\\\\talk.gui\", \"TalkAlert\")\n"),
              0);
    auto* alert = dynamic_cast<TalkAlert*>(gui.FindWindow("talk"));
    ASSERT_TRUE(alert && alert->questAlert && alert->dialogAlert);
    goList->RefreshTalkTopics();
    gui.ShowWindow(alert, true);
    // What the HUD shows after a frame: the two marks, each named for the one who has it ("-" when hidden).
    const auto marks = [&] {
        UpdateHud(gui, nullptr);
        const auto mark = [](const GuiObject* o) { return o->IsVisible() ? o->Hint() : std::string("-"); };
        return mark(alert->questAlert) + " " + mark(alert->dialogAlert);
    };
    EXPECT_EQ(marks(), "smith smith") << "a task to give and a word to say";

    hero->Errand().ApproachAndTalk(smith, false);
    ASSERT_EQ(Shown(), "key_task.txt");
    Close();
    EXPECT_EQ(marks(), "- smith") << "the task taken: only the word is left";
    ASSERT_EQ(Shown(), "weather.txt");
    Close();
    EXPECT_EQ(marks(), "- -") << "every word read: nothing is left to say";
    EXPECT_TRUE(smith->TalkState().HasDialogs()) << "the read words are still his to show again";

    // A word made new by the scripts brings the mark back at the next frame.
    ASSERT_EQ(Run("ActivateDialog(\"data\\\\dialogs\\\\b_weather.dlg\")\n"), 0);
    EXPECT_EQ(marks(), "- smith");
}

// The reward of a quest comes with its glory text, once, to a known initiator; that of a dialog with its first
// reading to a known initiator, and not when the GUI's list shows it again. Each is made as the window closes.
TEST_F(TalkShellTest, RewardsComeOnceToTheOneWhoTalked) {
    const std::string reward = LoadGifts();
    // Someone with nothing to say, so that a closing window ends the conversation.
    auto* porter = new Npc();
    porter->SetName("porter");
    goList->Add(porter, -1);
    const auto gifts = [this] { return Gifts(); };

    struct QuestCase {
        const char* what;
        int index;
        bool complete, withInitiator;
        int gifts;
    };
    const QuestCase questCases[] = {
        {"the glory text", 1, false, true, 1},      {"the task text", 0, false, true, 0},
        {"the failure text", 2, false, true, 0},    {"handed in before", 1, true, true, 0},
        {"no initiator known", 1, false, false, 0},
    };
    for (const QuestCase& c : questCases) {
        ScratchDirectory::Write("data/quests/gift.qst",
                                "(from \"smith\") (taskTxt \"key_task.txt\") (gloryTxt "
                                "\"key_glory.txt\") (failTxt \"hint.txt\") " +
                                    reward);
        Quest& quest = *quests.At(quests.Add("data\\quests\\gift.qst"));
        quest.complete = c.complete;
        const int before = gifts();
        ASSERT_TRUE(quests.ShowText(&quest, porter, c.withInitiator ? hero : nullptr, c.index)) << c.what;
        EXPECT_EQ(gifts(), before) << c.what << ": nothing before the window closes";
        Close();
        EXPECT_EQ(gifts() - before, c.gifts) << c.what;
        quests.Clear();
    }

    // Handed in by talking: the glory text brings the gift, and talking again brings no other.
    ScratchDirectory::Write("data/quests/gift.qst",
                            "(from \"smith\") (active 1) (gloryTxt \"key_glory.txt\") " + reward);
    Quest& won = *quests.At(quests.Add("data\\quests\\gift.qst"));
    won.taken = won.glory = true;
    int before = gifts();
    for (int talk = 0; talk < 2; ++talk) {
        hero->Errand().ApproachAndTalk(smith, false);
        while (view->IsVisible()) Close();
    }
    EXPECT_TRUE(won.complete);
    EXPECT_EQ(gifts() - before, 1);
    quests.Clear();

    struct DialogCase {
        const char* what;
        bool readBefore, withInitiator, chosenOnTheList;
        int gifts;
    };
    const DialogCase dialogCases[] = {
        {"the first reading", false, true, false, 1},
        {"read before", true, true, false, 0},
        {"no initiator known", false, false, false, 0},
        {"read again from the list", true, false, true, 0},
    };
    for (const DialogCase& c : dialogCases) {
        ScratchDirectory::Write("data/dialogs/gift.dlg", "(from \"smith\") (active 1) (txt \"hint.txt\") " + reward);
        Dialog& dialog = *dialogs.Load("data\\dialogs\\gift.dlg", false);
        dialog.read = c.readBefore;
        before = gifts();
        if (c.chosenOnTheList)
            guiHooks.chooseDialog(&dialog);
        else
            ASSERT_TRUE(dialogs.ShowText(&dialog, porter, c.withInitiator ? hero : nullptr)) << c.what;
        EXPECT_EQ(Shown(), "hint.txt") << c.what;
        Close();
        EXPECT_EQ(gifts() - before, c.gifts) << c.what;
        EXPECT_TRUE(dialog.read) << c.what;
        dialogs.Clear();
    }
}

// A conversation's window closed after one side died: a dead speaker says nothing more, and nobody talks to
// a dead initiator or hands it a reward; a living initiator still gets the reward of what it read.
TEST_F(TalkShellTest, AWindowClosedAfterADeathEndsTheConversation) {
    ScratchDirectory::Write("data/dialogs/a.dlg", "(from \"smith\") (active 1) (txt \"hint.txt\") " + LoadGifts());
    ScratchDirectory::Write("data/dialogs/b.dlg", "(from \"smith\") (active 1) (txt \"weather.txt\")\n");
    struct Case {
        const char* what;
        bool speakerDies, initiatorDies;
        const char* shownNext;  // after the first window closes
        int gifts;
    };
    const Case cases[] = {
        {"both alive", false, false, "weather.txt", 1},
        {"the speaker died", true, false, "", 1},
        {"the initiator died", false, true, "", 0},
    };
    for (const Case& c : cases) {
        // A speaker and an initiator of their own, both alive.
        auto* speaker = new Npc();
        speaker->SetName("smith");
        goList->Add(speaker, -1);
        speaker->Footing().SetWalkerRadius(2);
        speaker->PlaceOnArea(walkgrid::Centre(location, 8, 8), false);
        auto* initiator = new Actor();
        goList->Add(initiator, -1);
        initiator->Footing().SetWalkerRadius(2);
        initiator->PlaceOnArea(speaker->GetPosition() - Vector3{10, 0, 0}, false);
        dialogs.AddDialogs("data\\dialogs\\*.dlg");
        initiator->Errand().ApproachAndTalk(speaker, false);
        ASSERT_EQ(Shown(), "hint.txt") << c.what;
        if (c.speakerDies) speaker->Die();
        if (c.initiatorDies) initiator->Die();
        const int before = Gifts();
        Close();
        EXPECT_EQ(Shown(), c.shownNext) << c.what;
        EXPECT_EQ(Gifts() - before, c.gifts) << c.what;
        while (view->IsVisible()) Close();
        dialogs.Clear();
    }
}

// A handed-in quest a script opens again, wins or fails loses the done colour of its line on the task list.
TEST_F(TalkShellTest, AQuestOpenedAgainByAScriptLosesItsDoneColour) {
    ScratchDirectory::Write("data/gui/tasks.gui",
                            "(name tasks) (screenSize 64 64) (size 64 64)"
                            " (field TASK_LIST (name tasks) (pos 0 64) (size 64 64)"
                            " (memoTmp (size 54 10)))");
    ASSERT_NE(gui.CreateWindow("data\\gui\\tasks.gui", nullptr, false), nullptr);
    auto* list = dynamic_cast<GuiTaskList*>(gui.FindObject("tasks", "tasks", kGuiKindTaskList));
    ASSERT_NE(list, nullptr);
    ScratchDirectory::Write("data/quests/q.qst", "(from \"smith\") (active 1)");
    Quest& quest = *quests.At(quests.Add("data\\quests\\q.qst"));
    for (const char* function : {"ActivateQuest", "GloryQuest", "FailQuest"}) {
        quest.SetTaken(true, false);
        quest.SetComplete(true, false);
        GuiTaskList::Line* line = list->FindQuest(&quest);
        ASSERT_NE(line, nullptr) << function;
        EXPECT_TRUE(line->hasState && line->state == "red") << function;
        ASSERT_EQ(Run(std::string(function) + "(\"data\\\\quests\\\\q.qst\")\n"), 0) << function;
        EXPECT_FALSE(quest.complete) << function;
        EXPECT_FALSE(line->hasState) << function;
    }
}

TEST_F(TalkShellTest, UpdateObjectsReadsAndSetsTheSwitch) {
    ASSERT_EQ(Run("a = UpdateObjects()\nb = UpdateObjects(0)\nc = UpdateObjects()\nd = UpdateObjects(2)\n"), 0);
    ExpectGlobals({{"a", "1"}, {"b", "nil"}, {"c", "nil"}, {"d", "1"}});
    EXPECT_EQ(updateObjectsFlag, 1);
}

}  // namespace
