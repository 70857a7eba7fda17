// The talk lists drawn and chosen from: the "tasks" window's quest list following taken and complete quests
// with the giver's face and the done colour, a speaker's quest and dialog lists filled from the game's
// quests and dialogs, the speakers heard kept once each, lines chosen by synthetic clicks, and a choice whose
// window hides and refills the very list it was chosen from.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gameflow/Dialogs.h"
#include "gameflow/Quests.h"
#include "gameflow/Talk.h"
#include "graphics/ImageLibrary.h"
#include "gui/GuiHooks.h"
#include "gui_game/GuiQuestLists.h"
#include "gui_kit/GuiMemo.h"
#include "lua4/Lua4.h"
#include "support/GuiFixture.h"

namespace {

using synthetic::Button;
using synthetic::Motion;

// The tag pictures beside each line: blue normally, red in the done ("red") state.
std::string Tags() {
    std::string pictures;
    for (const char* name : {"off", "on", "off_sel", "on_sel", "off_red", "on_red", "off_sel_red", "on_sel_red"})
        pictures += std::string("(img (name ") + name +
                    ") (size 10 10) (pos 0 10) (alpha 255) (def (fileName data\\gui\\" +
                    (std::string(name).find("red") != std::string::npos ? "red" : "blue") + ") (screenSize 64 64)))\n";
    return "(tagRight (size 10 10)" + pictures + ")";
}

// A list of the kind over the window's top 50 rows whose lines are memos 54 x 10 with a face picture (128 x 128 on
// the faces' 1024 x 768 design screen: 8 x 8 here).
std::string List(const char* kind, const char* name, bool withTemplate = true) {
    return std::string("(field ") + kind + " (name " + name + ") (pos 0 50) (size 64 50) " + Tags() +
           (withTemplate ? "(memoTmp (size 54 10) (imgIn (size 128 128) (pos 0 128) (alpha 255)))" : "") + ")\n";
}

class TalkListsTest : public GuiManagerTest {
protected:
    void SetUp() override {
        GuiManagerTest::SetUp();
        UseTestFont();
        saved = guiHooks;
        guiHooks.fillSpeakerList = FillSpeakerList;
        guiHooks.chooseQuest = ChooseQuestLine;
        guiHooks.chooseDialog = ChooseDialogLine;
        WriteTexture("data/faces/smith.tga", 4, 4, [](int, int) { return 0xFF00FF00; });
        faceImages.AddImage("data\\faces\\smith");
        localTable.Add("q.one", "d");
        localTable.Add("q.two", "d d");
        textView = AddWindow("text_view",
                             "(size 64 64) (field MEMO (name caption) (pos 0 12) (size 64 12))"
                             "(field MEMO (name memo) (pos 0 50) (size 64 38))");
        tasksWindow = AddWindow("tasks", "(size 64 64)" + List("TASK_LIST", "tasks"));
        questsWindow = AddWindow("quests_list", "(size 64 64)" + List("TASK_LIST", "list"));
        dialogsWindow = AddWindow("dialogs_list", "(size 64 64)" + List("DIALOG_LIST", "list"));
        ASSERT_TRUE(textView && tasksWindow && questsWindow && dialogsWindow);
    }
    void TearDown() override {
        gui.Clear();
        quests.Clear();
        dialogs.Clear();
        faceImages.Free();
        guiHooks = saved;
        GuiManagerTest::TearDown();
    }
    static Quest& AddQuest(const char* file, const std::string& keys) {
        ScratchDirectory::Write(file, keys);
        return *quests.At(quests.Add(file));
    }
    static Dialog& AddDialog(const char* file, const std::string& keys) {
        ScratchDirectory::Write(file, keys);
        return *dialogs.Load(file, false);
    }
    template <class T>
    static T* ListOf(GuiWindow* window, const char* name, uint32_t kind) {
        return dynamic_cast<T*>(window->FindObject(name, kind));
    }
    static std::string LineText(const GuiList& list, int index) {
        const auto* memo = dynamic_cast<const GuiMemo*>(list.Entry(index)->object);
        return memo && !memo->Lines().empty() ? GuiMemo::LineText(memo->Lines()[0]) : "";
    }
    // A click on the line (rows 10 * index .. + 9 of a list at the window's top).
    void Choose(int index) {
        const int y = 10 * index + 5;
        ManagerFrame();
        ManagerFrame({Motion(20, y), Button(true, SDL_BUTTON_LEFT, 20, y)});
        ManagerFrame({Button(false, SDL_BUTTON_LEFT, 20, y)});
    }

    GuiHooks saved;
    GuiWindow *textView = nullptr, *tasksWindow = nullptr, *questsWindow = nullptr, *dialogsWindow = nullptr;
};

TEST_F(TalkListsTest, TheTaskListFollowsTakenQuestsWithTheGiversFaceAndShowsTheDoneColour) {
    Quest& quest = AddQuest("q1.txt", "(title \"q.one\") (from \"Smith\") (taskTxt \"t.txt\") (active 1)");
    Quest& unlisted = AddQuest("q2.txt", "(title \"q.two\") (from \"smith\") (showOnList 0) (active 1)");
    auto* tasks = ListOf<GuiTaskList>(tasksWindow, "tasks", kGuiKindTaskList);
    ASSERT_NE(tasks, nullptr);
    quest.SetTaken(true, false);
    quest.SetTaken(true, true);
    unlisted.SetTaken(true, false);
    ASSERT_EQ(tasks->Count(), 1) << "once, and not the quest kept off the list";
    EXPECT_EQ(LineText(*tasks, 0), "d") << "the localised title";
    gui.ShowWindow(tasksWindow, true);
    ManagerFrame();
    DrawManager();
    EXPECT_GT(CountPixels(0x00FF00, 0, 0, 8, 12), 32) << "the giver's face at the line's left";
    EXPECT_EQ(CountPixels(0x00FF00, 8, 0, 64, 64) + CountPixels(0x00FF00, 0, 12, 8, 64), 0) << "and nowhere else";
    EXPECT_EQ(CountPixels(0x0000FF, 54, 0, 64, 10), 100) << "a running quest's tag";

    // Complete: the done colour, and a choice shows nothing.
    quest.SetComplete(true, false);
    DrawManager();
    EXPECT_EQ(CountPixels(0xFF0000, 54, 0, 64, 10), 100);
    EXPECT_EQ(CountPixels(0x0000FF, 54, 0, 64, 10), 0);
    Choose(0);
    EXPECT_FALSE(textView->IsVisible()) << "a complete quest's line does nothing";
    quest.SetComplete(false, false);
    Choose(0);
    EXPECT_TRUE(textView->IsVisible()) << "a running quest shows its task text";
    gui.ShowWindow(textView, false);

    // Given up: the line goes; a line whose quest the game no longer holds chooses nothing.
    quest.SetTaken(false, false);
    EXPECT_EQ(tasks->Count(), 0);
    static const int stranger = 0;
    tasks->AddQuest(&stranger, "d", nullptr, false);
    Choose(0);
    EXPECT_FALSE(textView->IsVisible());
}

TEST_F(TalkListsTest, ASpeakersQuestAndDialogListsHoldItsTopicsAndTheSpeakersHeardAreKeptOnce) {
    AddQuest("a.txt", "(title \"q.one\") (from \"smith\") (taskTxt \"t.txt\") (active 1)");
    AddQuest("b.txt", "(title \"q.one\") (from \"miller\") (taskTxt \"t.txt\") (active 1)");
    AddQuest("c.txt", "(title \"q.one\") (from \"SMITH\") (taskTxt \"t.txt\")");
    Quest& done = AddQuest("d.txt", "(title \"q.two\") (from \"Smith\") (taskTxt \"t.txt\") (active 1)");
    done.taken = done.complete = true;
    ASSERT_NE(gui.ShowQuestList("quests_list", "smith", nullptr, nullptr), nullptr);
    auto* offered = ListOf<GuiTaskList>(questsWindow, "list", kGuiKindTaskList);
    ASSERT_NE(offered, nullptr);
    ASSERT_EQ(offered->Count(), 2) << "the active quests of the speaker, any case";
    EXPECT_EQ(LineText(*offered, 1), "d d");
    EXPECT_EQ(offered->Selected(), 0);
    EXPECT_EQ(offered->FindQuest(&done), offered->Entry(1));
    Choose(1);
    EXPECT_FALSE(textView->IsVisible()) << "the complete quest";
    Choose(0);
    EXPECT_TRUE(textView->IsVisible());
    gui.ShowWindow(textView, false);
    gui.ShowWindow(questsWindow, false);
    EXPECT_EQ(offered->Count(), 0) << "emptied as the window closes";

    // The speakers heard, on "tasks": a speaker once, in any case.
    gui.DeleteWindow(tasksWindow);
    tasksWindow = AddWindow("tasks", "(size 64 64)" + List("DIALOG_FROM_LIST", "dialogs"));
    auto* heard = ListOf<GuiDialogFromList>(tasksWindow, "dialogs", kGuiKindDialogFromList);
    ASSERT_NE(heard, nullptr);
    Dialog& told = AddDialog("d1.txt", "(title \"q.one\") (from \"smith\") (active 1) (txt \"d.txt\")");
    AddDialog("d2.txt", "(title \"q.two\") (from \"Smith\") (active 1)");
    AddDialog("d3.txt", "(from \"miller\") (active 1) (txt \"d.txt\")");
    Dialog& again = AddDialog("d4.txt", "(from \"SMITH\") (txt \"e.txt\")");
    ASSERT_NE(gui.ShowDialogList("dialogs_list", "smith", nullptr, nullptr), nullptr);
    auto* topics = ListOf<GuiDialogList>(dialogsWindow, "list", kGuiKindDialogList);
    ASSERT_NE(topics, nullptr);
    ASSERT_EQ(topics->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const GuiObject* line = topics->Entry(i)->object;
        EXPECT_EQ(std::count(dialogsWindow->Objects().begin(), dialogsWindow->Objects().end(), line), 0)
            << "a dialog line is the list's alone";
    }
    Choose(1);
    EXPECT_FALSE(textView->IsVisible()) << "a dialog without a text file";
    EXPECT_EQ(heard->Count(), 0);
    Choose(0);
    EXPECT_TRUE(textView->IsVisible());
    EXPECT_TRUE(told.read);
    gui.ShowWindow(textView, false);
    again.SetRead(true);
    ASSERT_EQ(heard->Count(), 1) << "SMITH is smith";
    EXPECT_EQ(heard->FindSpeaker("SMITH"), heard->Entry(0));
    EXPECT_EQ(heard->AddSpeakerOnce("Smith"), nullptr);
    gui.ShowWindow(dialogsWindow, false);
    EXPECT_EQ(topics->Count(), 0);

    // A speaker heard, chosen: that speaker's dialog list opens.
    gui.ShowWindow(tasksWindow, true);
    Choose(0);
    EXPECT_TRUE(dialogsWindow->IsVisible());
    EXPECT_EQ(topics->Count(), 2);
}

TEST_F(TalkListsTest, AListWithoutALineTemplateAddsNoLines) {
    GuiWindow* bare = AddWindow("bare", "(size 64 64)" + List("TASK_LIST", "q", false) +
                                            List("DIALOG_LIST", "d", false) + List("DIALOG_FROM_LIST", "s", false));
    Quest& quest = AddQuest("q.txt", "(from \"smith\")");
    Dialog& dialog = AddDialog("d.txt", "(from \"smith\")");
    auto* questList = ListOf<GuiTaskList>(bare, "q", kGuiKindTaskList);
    auto* dialogList = ListOf<GuiDialogList>(bare, "d", kGuiKindDialogList);
    auto* speakers = ListOf<GuiDialogFromList>(bare, "s", kGuiKindDialogFromList);
    ASSERT_TRUE(questList && dialogList && speakers);
    EXPECT_EQ(questList->AddQuest(&quest, "d", "smith", true), nullptr);
    EXPECT_EQ(dialogList->AddDialog(&dialog, "d"), nullptr);
    EXPECT_EQ(speakers->AddSpeakerOnce("smith"), nullptr);
    EXPECT_EQ(questList->Count() + dialogList->Count() + speakers->Count(), 0);
}

// A dialog list whose file nests an object: that object is the window's (in its lists, found by name) and an
// entry of the list beside the lines the list adds. Each is deleted once when the window goes, whichever of
// the list and the object the window deletes first (it deletes in name order).
TEST_F(TalkListsTest, AnObjectADialogListsFileNestsIsDeletedOnceWithTheWindow) {
    Dialog& dialog = AddDialog("d.txt", "(from \"smith\")");
    for (const auto& [listName, nestedName] : {std::pair{"a", "z"}, std::pair{"z", "a"}}) {
        SCOPED_TRACE(listName);
        const std::string nested = std::string("(field MEMO (name ") + nestedName + ") (size 54 10))";
        std::string list = List("DIALOG_LIST", listName);
        list.insert(list.rfind(')'), nested);
        GuiWindow* window = AddWindow("nesting", "(size 64 64)" + list);
        auto* dialogList = ListOf<GuiDialogList>(window, listName, kGuiKindDialogList);
        ASSERT_NE(dialogList, nullptr);
        ASSERT_NE(dialogList->AddDialog(&dialog, "d"), nullptr);
        GuiObject* object = window->FindObject(nestedName, kGuiKindMemo);
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(dialogList->Count(), 2);
        EXPECT_EQ(dialogList->Entry(0)->object, object);
        gui.Clear();
        EXPECT_EQ(gui.FindWindow("nesting"), nullptr);
    }
}

// reopen(): the quest list window hidden (its list emptied) and shown again for smith (refilled).
int Reopen(lua4::State*) {
    gui.ShowWindowByName("quests_list", false);
    gui.ShowQuestList("quests_list", "smith", nullptr, nullptr);
    return 0;
}

TEST_F(TalkListsTest, AChoiceWhoseWindowHidesAndRefillsItsOwnListLeavesTheListWhole) {
    lua4::Register(luaState, "reopen", Reopen);
    ASSERT_EQ(Run("function onText(n, visible) if visible then reopen() end end\n", "reopen.lua"), 0);
    textView->SetVisibilityHandler("onText");
    AddQuest("a.txt", "(title \"q.one\") (from \"smith\") (taskTxt \"t.txt\") (active 1)");
    AddQuest("b.txt", "(title \"q.two\") (from \"smith\") (taskTxt \"t.txt\") (active 1)");
    ASSERT_NE(gui.ShowQuestList("quests_list", "smith", nullptr, nullptr), nullptr);
    auto* offered = ListOf<GuiTaskList>(questsWindow, "list", kGuiKindTaskList);
    ASSERT_NE(offered, nullptr);
    Choose(1);
    EXPECT_TRUE(textView->IsVisible());
    EXPECT_TRUE(questsWindow->IsVisible());
    ASSERT_EQ(offered->Count(), 2) << "refilled";
    ManagerFrame();
    DrawManager();
    EXPECT_EQ(LineText(*offered, 1), "d d");
}

}  // namespace
