// Quests and dialogs as the talk sees them: the files' keys, the givers' topics sorted by the quests' states,
// the dialogs a speaker offers where and while their quest allows, visits activating and withdrawing them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Local.h"
#include "gameflow/Dialogs.h"
#include "gameflow/Quests.h"
#include "models/ParconText.h"
#include "support/CapturedLog.h"
#include "support/ScratchDirectory.h"

namespace {

class QuestsTest : public ::testing::Test {
protected:
    void TearDown() override {
        quests.Clear();
        dialogs.Clear();
    }
    // A quest file written and added; the quest.
    static Quest& AddQuest(const char* file, const std::string& keys) {
        ScratchDirectory::Write(file, keys);
        return *quests.At(quests.Add(file));
    }
    static Dialog& AddDialog(const char* file, const std::string& keys) {
        ScratchDirectory::Write(file, keys);
        return *dialogs.Load(file, false);
    }

    ScratchDirectory scratch;
};

TEST_F(QuestsTest, AQuestFileGivesItsTextsTasksAndReward) {
    Quest& quest =
        AddQuest("q1.txt",
                 "(title \"q.key\") (from \"Smith\") (whereActive \"yard\") (whereDo \"path\")\n"
                 "(taskTxt \"t.txt\") (gloryTxt \"g.txt\") (failTxt \"f.txt\") (gloryMsg \"q.won\")\n"
                 "(task BRING \"key\") (task bring \"coin\") (task FETCH \"x\") (task KILL ENEMY)\n"
                 "(task KILL ENEMY \"boss\" \"pit\") (task KILL_ALL NOTAKIND) (fail KILL_ANY NPC)\n"
                 "(onGlory \"Won\") (onComplete \"Done\") (showOnList 0) (active 1) (unknown 5)\n"
                 "(item (type ARMOUR_HELMET) (maxFactor 2) (progressMod 0.5) (progressDisp 0.25) (file \"c.item\"))\n");
    EXPECT_EQ(quest.name, "q1.txt");
    EXPECT_EQ(quest.from, "Smith");
    EXPECT_EQ(quest.Text(0), "t.txt");
    EXPECT_EQ(quest.Text(1), "g.txt");
    EXPECT_EQ(quest.Text(2), "f.txt");
    EXPECT_TRUE(quest.Text(3).empty());
    EXPECT_TRUE(quest.active);
    EXPECT_FALSE(quest.showOnList);
    EXPECT_EQ(quest.onGlory.name, "Won");
    EXPECT_EQ(quest.onComplete, "Done") << "read and kept (no event calls it)";
    // An unknown keyword, a kill without its victim and a kind that names none drop their task.
    ASSERT_EQ(quest.tasks.size(), 3u);
    EXPECT_EQ(quest.tasks[0].name, "key");
    EXPECT_EQ(quest.tasks[1].name, "coin");
    EXPECT_EQ(quest.tasks[2].kind, QuestTask::kKill);
    EXPECT_EQ(quest.tasks[2].name, "boss");
    EXPECT_EQ(quest.tasks[2].area, "pit");
    EXPECT_NE(quest.tasks[2].kinds, 0u);
    ASSERT_EQ(quest.fails.size(), 1u);
    ASSERT_NE(quest.item, nullptr);
    EXPECT_EQ(quest.item->file, "c.item");
    EXPECT_NE(quest.item->type, 0u);
    EXPECT_FLOAT_EQ(quest.item->progressDisp, 0.25f);
    EXPECT_EQ(quests.Find("Q1.TXT"), &quest);
    EXPECT_EQ(quests.Find("q2.txt"), nullptr);
}

TEST_F(QuestsTest, AGiversQuestsGoToTheListOfTheirState) {
    struct Case {
        const char* what;
        const char* from;
        bool active, taken, complete, failed, glory;
        int list;  // 0 complete, 1 running, 2 offered, -1 none
    };
    const Case cases[] = {
        {"offered", "smith", true, false, false, false, false, 2},
        {"running", "SMITH", true, true, false, false, false, 1},
        {"taken and won: to hand in", "smith", true, true, false, false, true, 2},
        {"taken and failed: to hand in", "smith", true, true, false, true, false, 2},
        {"complete", "smith", true, true, true, false, true, 0},
        {"inactive", "smith", false, false, false, false, false, -1},
        {"another giver", "miller", true, false, false, false, false, -1},
    };
    for (const Case& c : cases) {
        Quest& quest = AddQuest("q.txt", std::string("(from \"") + c.from + "\")");
        quest.active = c.active, quest.taken = c.taken, quest.complete = c.complete;
        quest.failed = c.failed, quest.glory = c.glory;
        std::vector<int32_t> lists[3];
        const int count = quests.CollectFor("smith", &lists[0], &lists[1], &lists[2]);
        EXPECT_EQ(count, c.list < 0 ? 0 : 1) << c.what;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(lists[i].size(), i == c.list ? 1u : 0u) << c.what << " list " << i;
        if (c.list >= 0) {
            std::vector<int32_t> others;
            EXPECT_EQ(quests.CollectFor("smith", c.list == 0 ? nullptr : &others, c.list == 1 ? nullptr : &others,
                                        c.list == 2 ? nullptr : &others),
                      0)
                << c.what << ": a list not given counts nothing";
        }
        quests.Clear();
    }
    EXPECT_EQ(quests.CollectFor(nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(QuestsTest, ASpeakersDialogsByPlaceReadingAndQuest) {
    Quest& quest = AddQuest("q.txt", "(from \"smith\") (active 1)");
    struct Case {
        const char* what;
        std::string keys;
        bool read;
        const char* place;
        int list;  // 0 read, 1 unread, -1 none
    };
    const Case cases[] = {
        {"unread", "(from \"Smith\") (active 1)", false, "yard", 1},
        {"read", "(from \"smith\") (active 1)", true, "yard", 0},
        {"inactive", "(from \"smith\")", false, "yard", -1},
        {"no speaker", "(active 1)", false, "yard", -1},
        {"at its place", "(from \"smith\") (active 1) (whereDo \"YARD\")", false, "yard", 1},
        {"elsewhere", "(from \"smith\") (active 1) (whereDo \"path\")", false, "yard", -1},
        {"anywhere without a place", "(from \"smith\") (active 1) (whereDo \"path\")", false, nullptr, 1},
        {"its quest not taken", "(from \"smith\") (active 1) (quest \"Q.TXT\")", false, "yard", -1},
        {"an unknown quest", "(from \"smith\") (active 1) (quest \"none.txt\")", false, "yard", 1},
    };
    for (const Case& c : cases) {
        Dialog& dialog = AddDialog("d.txt", c.keys);
        dialog.read = c.read;
        std::vector<int32_t> read, unread;
        EXPECT_EQ(dialogs.CollectFor("smith", c.place, &read, &unread), c.list < 0 ? 0 : 1) << c.what;
        EXPECT_EQ(read.size(), c.list == 0 ? 1u : 0u) << c.what;
        EXPECT_EQ(unread.size(), c.list == 1 ? 1u : 0u) << c.what;
        dialogs.Clear();
    }

    // A dialog bound to a quest: offered once the quest is taken, withdrawn when it ends.
    AddDialog("d.txt", "(from \"smith\") (active 1) (quest \"q.txt\")");
    std::vector<int32_t> unread;
    const auto count = [&] {
        unread.clear();
        return dialogs.CollectFor("smith", nullptr, nullptr, &unread);
    };
    EXPECT_EQ(count(), 0);
    quest.SetTaken(true, true);
    EXPECT_EQ(count(), 1);
    quest.glory = true;
    quest.SetComplete(true, true);
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(dialogs.At(0)->deactivated);
    quest.SetComplete(false, true);
    quest.glory = false;
    dialogs.OnQuestChanged(&quest);
    EXPECT_EQ(count(), 1) << "back when the quest leaves its end";
}

// A dialog bound to a quest is offered while the quest runs: not before it is taken, and withdrawn once it is
// won, failed or handed in, by whichever change the dialog list hears of.
TEST_F(QuestsTest, ADialogBoundToAQuestFollowsTheQuestsState) {
    struct Case {
        const char* what;
        bool active, taken, glory, failed, complete;
        bool offered, withdrawn;
    };
    const Case cases[] = {
        {"inactive", false, false, false, false, false, false, false},
        {"offered, not taken", true, false, false, false, false, false, false},
        {"taken and running", true, true, false, false, false, true, false},
        {"won", true, true, true, false, false, false, true},
        {"failed", true, true, false, true, false, false, true},
        {"handed in", true, true, true, false, true, false, true},
    };
    for (const Case& c : cases) {
        Quest& quest = AddQuest("q.txt", "(from \"smith\")");
        Dialog& dialog = AddDialog("d.txt", "(from \"smith\") (active 1) (quest \"Q.TXT\")");
        quest.active = c.active, quest.taken = c.taken, quest.glory = c.glory, quest.failed = c.failed;
        quest.complete = c.complete;
        dialogs.OnQuestChanged(&quest);
        EXPECT_EQ(dialog.deactivated, c.withdrawn) << c.what;
        std::vector<int32_t> unread;
        EXPECT_EQ(dialogs.CollectFor("smith", "yard", nullptr, &unread), c.offered ? 1 : 0) << c.what;
        quests.Clear();
        dialogs.Clear();
    }
}

TEST_F(QuestsTest, VisitsActivateAndWithdraw) {
    Quest& anywhere = AddQuest("a.txt", "(from \"s\")");
    Quest& atYard = AddQuest("b.txt", "(from \"s\") (whereActive \"yard\")");
    Quest& doneAtPath = AddQuest("c.txt", "(from \"s\") (whereActive \"yard\") (whereDo \"path\")");
    Dialog& comes = AddDialog("d.txt", "(from \"s\") (whereActive \"path\") (whereDeactive \"forge\")");
    Dialog& both = AddDialog("e.txt", "(from \"s\") (whereActive \"path\") (whereDeactive \"PATH\")");
    Dialog& readOne = AddDialog("f.txt", "(from \"s\") (active 1) (whereDeactive \"path\")");
    readOne.read = true;
    // Unlike a quest, a dialog without "whereActive" waits for its file or a script: no visit activates it.
    Dialog& waiting = AddDialog("g.txt", "(from \"s\") (whereDeactive \"forge\")");

    std::vector<int32_t> watched;
    quests.OnVisit("PATH", &watched);
    dialogs.OnVisit("PATH");
    EXPECT_TRUE(anywhere.active);
    EXPECT_FALSE(atYard.active);
    EXPECT_TRUE(doneAtPath.active) << "its whereDo";
    EXPECT_EQ(watched, (std::vector<int32_t>{0, 2}));
    EXPECT_TRUE(comes.active);
    EXPECT_FALSE(comes.deactivated);
    EXPECT_TRUE(both.active && both.deactivated) << "one visit activates and withdraws";
    EXPECT_FALSE(readOne.deactivated) << "a read dialog no longer follows visits";
    dialogs.OnVisit("forge");
    EXPECT_TRUE(comes.deactivated);
    EXPECT_FALSE(waiting.active || waiting.deactivated) << "visits leave an inactive dialog without a place alone";
    quests.OnVisit("yard");
    EXPECT_TRUE(atYard.active);
    quests.ResetStates();
    dialogs.ResetStates();
    EXPECT_FALSE(anywhere.active || comes.active || comes.deactivated);
}

TEST_F(QuestsTest, AddNumberedAndAddDialogsByPattern) {
    for (int n = 1; n <= 3; ++n) ScratchDirectory::Write("q" + std::to_string(n) + ".txt", "(from \"s\")");
    quests.AddNumbered("q%d.txt", 1, 3);
    quests.AddNumbered("q%d.txt", 3, 1);
    ASSERT_EQ(quests.Count(), 3);
    EXPECT_EQ(quests.At(2)->name, "q3.txt");
    // A pattern from a script gets one int: anything else asking for more, or for a width of millions, adds
    // nothing.
    for (const char* bad : {"q%s.txt", "q%d%d.txt", "q%f.txt", "q%999999999d.txt", "q%"}) {
        quests.AddNumbered(bad, 1, 3);
        EXPECT_EQ(quests.Count(), 3) << bad;
    }
    quests.AddNumbered("q2.txt", 1, 3);
    EXPECT_EQ(quests.Count(), 4) << "a plain name is one file";
    ScratchDirectory::Write("dl/b.dlg", "(from \"s\")");
    ScratchDirectory::Write("dl/a.dlg", "(from \"s\")");
    dialogs.AddDialogs("dl\\*.dlg");
    ASSERT_EQ(dialogs.Count(), 2);
    EXPECT_NE(dialogs.At(0)->name.find("a.dlg"), std::string::npos) << "in the order listed";
    dialogs.AddDialogs(dialogs.At(0)->name.c_str());
    EXPECT_EQ(dialogs.Count(), 3) << "the same file twice gives two dialogs";
    EXPECT_EQ(dialogs.Find(dialogs.At(2)->name.c_str()), dialogs.At(0)) << "found: the first";
    // A saved state goes to every dialog of its name.
    dialogs.At(0)->read = true;
    const std::vector<DialogList::SavedState> saved = dialogs.SavedStates();
    dialogs.At(0)->read = false;
    dialogs.RestoreSaved(saved);
    EXPECT_TRUE(dialogs.At(0)->read && dialogs.At(2)->read);
    EXPECT_FALSE(dialogs.At(1)->read);
}

// A file that reads as nothing of a quest (broken, or not a quest at all) keeps its place in the list, and the
// log names it.
TEST_F(QuestsTest, ABrokenQuestFileIsLoggedNamingIt) {
    CapturedLog log;
    AddQuest("broken.txt", "\x89PNG\r\n\x1a\n garbage ) ( ] [");
    AddQuest("good.txt", "(title \"t\") (from \"s\")");
    EXPECT_EQ(quests.Count(), 2);
    EXPECT_NE(log.written.find("Quest file \"broken.txt\" holds no quest"), std::string::npos) << log.written;
    EXPECT_EQ(log.written.find("good.txt"), std::string::npos);
}

// A saved quest's marks are 0 or 1: an entry with any other mark is damaged and left out (the quest starts
// afresh), and one of a quest the game does not have cannot come back; the log says which and why.
TEST_F(QuestsTest, ASavedQuestWithMarksNoGameWritesOrOfNoQuestIsLeftOutAloud) {
    struct Case {
        const char* entry;
        bool taken;        // what the quest "a.qst" is after the restore
        const char* said;  // in the log; null: nothing
    };
    const Case cases[] = {
        {"(q \"a.qst\" 1 1 0 0 0)", true, nullptr},
        {"(q \"a.qst\" 1 1 1 0 x7)", false, "(q \"a.qst\") is left out: a mark that is neither 0 nor 1"},
        {"(q \"a.qst\" 1 2 1 0 1)", false, "(q \"a.qst\") is left out: a mark that is neither 0 nor 1"},
        {"(q \"gone.qst\" 1 1 1 0 1)", false, "(q \"gone.qst\") is left out: the game has no such quest"},
    };
    Quest& quest = AddQuest("a.qst", "(title \"t\") (from \"s\")");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        quest.SetTaken(false, false);
        ParconText parcon;
        const ParconList* root = parcon.Parse(std::string("(quests ") + c.entry + ")");
        ASSERT_NE(root, nullptr);
        ParconCursor section(root);
        CapturedLog log;
        quests.RestoreSaved(QuestList::ReadSaved(section));
        EXPECT_EQ(quest.taken, c.taken);
        if (c.said)
            EXPECT_NE(log.written.find(c.said), std::string::npos) << log.written;
        else
            EXPECT_EQ(log.written, "");
    }
}

}  // namespace

// An item belongs to the first active quest, not yet handed in, that asks for it to be brought (any case); its
// hint names the quest by its title in the player's language, else by the quest's name.
TEST_F(QuestsTest, AnItemBelongsToTheRunningQuestThatAsksForIt) {
    localTable.Add("q.forge", "Relight the forge");
    Quest& done = AddQuest("done.txt", "(title \"q.old\") (task BRING \"Key\") (active 1)");
    done.complete = true;
    AddQuest("idle.txt", "(title \"q.idle\") (task BRING \"key\")");
    Quest& forge = AddQuest("forge.txt", "(title \"q.forge\") (task KILL ENEMY) (task BRING \"KEY\") (active 1)");
    Quest& plain = AddQuest("plain.txt", "(title \"q.untold\") (task BRING \"coal\") (active 1)");
    struct Case {
        const char* item;
        const Quest* quest;
    } cases[] = {{"key", &forge}, {"coal", &plain}, {"sword", nullptr}, {"", nullptr}, {nullptr, nullptr}};
    for (const Case& c : cases) EXPECT_EQ(quests.QuestOfItem(c.item), c.quest) << (c.item ? c.item : "null");
    EXPECT_EQ(QuestList::TitleOf(forge), "Relight the forge");
    EXPECT_EQ(QuestList::TitleOf(plain), "plain.txt") << "no text for its title: the quest's name";
    localTable.Clear();
}
