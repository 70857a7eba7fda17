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
#include "gameflow/Quests.h"
#include "gui/GuiManager.h"
#include "gui/GuiMemo.h"
#include "items/Items.h"
#include "location/Location.h"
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
        hero->walkerRadius = 2;
        hero->PlaceOnArea(walkgrid::Centre(location, 2, 2), false);
        smith = new Npc();
        smith->SetName("smith");
        goList->Add(smith, -1);
        smith->walkerRadius = 2;
        smith->PlaceOnArea(hero->position + Vector3{10, 0, 0}, false);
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
        if (!view->visible) return "";
        const auto* memo = dynamic_cast<const GuiMemo*>(view->FindObject("memo", kGuiKindMemo));
        return memo && !memo->Paragraphs().empty() ? memo->Paragraphs()[0].text : "";
    }
    // The window's own close.
    bool Close() const { return gui.ShowWindow(view, false); }

    walkgrid::SharedBuffers buffers;
    Location location;
    Actor* hero = nullptr;
    Npc* smith = nullptr;
    GuiWindow* view = nullptr;
};

TEST_F(TalkShellTest, AConversationRunsThroughTheShellsHooks) {
    ScratchDirectory::Write("data/quests/key.qst",
                            "(from \"smith\") (active 1) (taskTxt \"key_task.txt\") (gloryTxt \"key_glory.txt\")\n"
                            "(task BRING \"key\")\n");
    ScratchDirectory::Write("data/dialogs/a_hint.dlg",
                            "(from \"smith\") (active 1) (txt \"hint.txt\") (quest \"data\\quests\\key.qst\")\n");
    ScratchDirectory::Write("data/dialogs/b_weather.dlg", "(from \"Smith\") (active 1) (txt \"weather.txt\")\n");
    ASSERT_EQ(Run("AddQuest(\"data\\\\quests\\\\key.qst\")\nAddDialogs(\"data\\\\dialogs\\\\*.dlg\")\n"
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
    EXPECT_FALSE(view->visible);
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
    EXPECT_TRUE(dialogs.At(0)->deactivated);
    Close();
    EXPECT_FALSE(view->visible) << "both dialogs read or withdrawn";

    // A window closing after the speaker is gone talks to nobody.
    ASSERT_EQ(Run("ActivateDialog(\"data\\\\dialogs\\\\b_weather.dlg\")\n"), 0);
    hero->Errand().ApproachAndTalk(smith, false);
    EXPECT_EQ(Shown(), "weather.txt");
    location.Objects()->Remove(smith, true);
    smith = nullptr;
    EXPECT_TRUE(Close());
    EXPECT_FALSE(view->visible);
}

TEST_F(TalkShellTest, UpdateObjectsReadsAndSetsTheSwitch) {
    ASSERT_EQ(Run("a = UpdateObjects()\nb = UpdateObjects(0)\nc = UpdateObjects()\nd = UpdateObjects(2)\n"), 0);
    ExpectGlobals({{"a", "1"}, {"b", "nil"}, {"c", "nil"}, {"d", "1"}});
    EXPECT_EQ(updateObjectsFlag, 1);
}

}  // namespace
