/*
 * Exercises the line ring that stores console text and the key handling of the console built on
 * it. The ring tests add lines and read them back directly. The console tests feed synthetic SDL
 * events, update the global keyboard and hand the input to the console, then look at its state,
 * edit line, caret, scroll position and history. Input devices, cheat mode and hooks are globals
 * that outlive a test, so the fixture resets the input and cheat mode, and the test that installs
 * a hook puts the old hooks back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "foundation/AppState.h"
#include "foundation/Console.h"
#include "foundation/FoundationHooks.h"
#include "foundation/InputFrame.h"
#include "foundation/Keyboard.h"
#include "foundation/Mouse.h"
#include "support/SyntheticInput.h"

namespace {

using synthetic::Feed;
using synthetic::Key;
using synthetic::Press;
using synthetic::Text;

// GetLine counts back from the newest line (0), so counting down from Count() - 1 restores the
// order of adding. The strings are copies and stay valid when later lines reuse the pool.
std::vector<std::string> RingLines(const TextRing& ring) {
    std::vector<std::string> out;  // oldest first
    for (int k = ring.Count() - 1; k >= 0; --k) out.emplace_back(ring.GetLine(k));
    return out;
}

TEST(TextRingTest, DropsTheOldestLinesWhenThePoolIsFull) {
    TextRing ring;
    // Each five-letter line takes 6 bytes with its terminator: a fills bytes 0 to 5, b 6 to 11,
    // and the 4 bytes left are too few for c. The limit of four lines is never reached, so only
    // the pool drives lines out here.
    ring.Alloc(4, 16);
    ring.Add("aaaaa");
    ring.Add("bbbbb");
    ring.Add("ccccc");  // no room behind b: a goes, c starts the pool again
    EXPECT_EQ(RingLines(ring), (std::vector<std::string>{"bbbbb", "ccccc"}));
    EXPECT_EQ(ring.GetLine(0), ring.GetLine(1) - 6);  // c at the start of the pool, b at 6
    ring.Add("ddddd");                                // b goes; the run behind it reaches the end of the pool
    EXPECT_EQ(RingLines(ring), (std::vector<std::string>{"ccccc", "ddddd"}));
    // d lies behind c and leaves at most four bytes after it, so e goes back to the start of the
    // pool and pushes c out.
    ring.Add("eeeee");
    EXPECT_EQ(RingLines(ring), (std::vector<std::string>{"ddddd", "eeeee"}));
    // The ring holds two lines, so 2 is the first index past the oldest. An index out of range on
    // either side gives null.
    EXPECT_EQ(ring.GetLine(2), nullptr);
    EXPECT_EQ(ring.GetLine(-1), nullptr);

    TextRing two;
    // The pool has plenty of room, so the limit of two lines alone decides what is dropped: adding
    // "3" pushes out "1".
    two.Alloc(2, 1000);
    for (const char* t : {"1", "2", "3", "4"}) two.Add(t);
    EXPECT_EQ(RingLines(two), (std::vector<std::string>{"3", "4"}));

    // A line longer than the pool keeps what fits; it then holds the pool alone.
    ring.Add("0123456789abcdefghij");
    // Fifteen characters and the terminator fill all 16 bytes, which leaves no room for d and e.
    EXPECT_EQ(RingLines(ring), (std::vector<std::string>{"0123456789abcde"}));
}

TEST(TextRingTest, AnyRunOfLinesKeepsTheNewestIntact) {
    // Lines of random lengths against a plain list of what was added: every line the ring still holds
    // is the right one, newest first, and it holds as many as fit.
    std::mt19937 random(7);
    // The fixed seed makes a failing run repeatable. A limit of one line and a pool of 8 bytes sit
    // at the tight end, where nearly every Add has to drop something.
    for (int maxLines : {1, 3, 16}) {
        for (int poolSize : {8, 64, 301}) {
            TextRing ring;
            ring.Alloc(maxLines, poolSize);
            std::deque<std::string> added;
            for (int i = 0; i < 2000; ++i) {
                // Lengths run from 0 to poolSize + 3, so empty lines, lines that just fit
                // (poolSize - 1) and lines that must be cut all occur. With a pool of 8 that is 0
                // to 11, cut from 8 on.
                int length = static_cast<int>(random() % static_cast<unsigned>(poolSize + 4));
                std::string line(static_cast<size_t>(length), static_cast<char>('a' + i % 26));
                ring.Add(line.c_str());
                // The model applies the same cut as the ring, one byte being kept for the
                // terminator. Adding at the front gives index k the meaning it has in GetLine.
                added.push_front(line.substr(0, static_cast<size_t>(poolSize - 1)));
                ASSERT_GE(ring.Count(), 1);
                ASSERT_LE(ring.Count(), maxLines);
                int used = 0;
                for (int k = 0; k < ring.Count(); ++k) {
                    ASSERT_EQ(ring.GetLine(k), added[static_cast<size_t>(k)])
                        << maxLines << "/" << poolSize << " #" << i;
                    // The extra byte is the terminator; the lines still held must fit into the
                    // pool together.
                    used += static_cast<int>(added[static_cast<size_t>(k)].size()) + 1;
                }
                ASSERT_LE(used, poolSize);
            }
        }
    }
}

TEST(TextRingTest, WithoutStorageEveryLineIsDropped) {
    TextRing ring;
    ring.Add("x");
    EXPECT_EQ(ring.Count(), 0);
    // A limit of zero lines leaves the ring without storage, whatever the pool size.
    ring.Alloc(0, 100);
    EXPECT_FALSE(ring.HasStorage());
    ring.Add("x");
    EXPECT_EQ(ring.GetLine(0), nullptr);
    ring.Alloc(4, 100);
    ring.Add("x");
    // Clear drops the lines but keeps the storage: "y" is stored below without another Alloc.
    ring.Clear();
    EXPECT_EQ(ring.Count(), 0);
    ring.Add("y");
    EXPECT_STREQ(ring.GetLine(0), "y");
}

class ConsoleTest : public ::testing::Test {
protected:
    // The console is new for each test, but keyboard, mouse and cheatMode are globals and may
    // carry state over. Cheats are switched on because Tab opens the console only with them.
    void SetUp() override {
        con.Init(2048, 16384);
        keyboard.Reset();
        mouse.Reset();
        cheatMode = 1;
    }
    void TearDown() override { cheatMode = 0; }

    std::vector<std::string> Lines() const {
        std::vector<std::string> out;  // oldest first
        for (int k = con.NumLines() - 1; k >= 0; --k) out.emplace_back(con.Line(k));
        return out;
    }

    // One pass: the events given, the keyboard's update, the console's keys.
    void Pass(std::initializer_list<SDL_Event> events) {
        // Events given in one call are handled in their order within a single pass, so a test can
        // place text behind an Enter and see what becomes of it.
        for (const SDL_Event& e : events) Feed(e);
        keyboard.Update();
        mouse.Update();
        con.HandleKeys(InputFrame::Devices());
    }
    // Enter is released in the pass that presses it, so it is not left held when the next line is
    // typed.
    void TypeLine(const char* text) {
        Pass({Text(text)});
        Pass({Key(true, SDL_SCANCODE_RETURN), Key(false, SDL_SCANCODE_RETURN)});
    }
    // Tab toggles, so this needs a closed console and cheatMode set. A failed ASSERT leaves only
    // this helper; the calling test runs on.
    void Open() {
        Pass({Key(true, SDL_SCANCODE_TAB), Key(false, SDL_SCANCODE_TAB)});
        ASSERT_EQ(con.GetState(), Console::kTyping);
    }
    // The key stays down until a test feeds its release, which matters for Ctrl.
    static SDL_Event Down(SDL_Scancode s, Uint16 mod = 0) { return Key(true, s, mod); }

    Console con;
};

TEST_F(ConsoleTest, PrintSplitsLinesAtLineEnds) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\nb", {"a", "b"}},
        {"a\n", {"a", ""}},
        {"", {""}},
        {"\n\n", {"", "", ""}},
    };
    // Each line feed adds a line: "\n\n" gives three empty ones, and empty text still gives one.
    for (const Case& c : cases) {
        con.Clear();
        con.Print(c.text);
        EXPECT_EQ(Lines(), c.lines) << c.text;
    }

    con.Clear();
    std::string longPart(1500, 'x');
    con.Print((longPart + "\n" + longPart).c_str());
    ASSERT_EQ(con.NumLines(), 2);
    // A part that ends at a line feed is cut to 1023 characters, here from 1500.
    EXPECT_EQ(std::string(con.Line(1)), longPart.substr(0, 1023));
    EXPECT_EQ(std::string(con.Line(0)), longPart);  // the last part is cut only by the pool

    con.Clear();
    con.Printf("%d %s", 42, "x");
    EXPECT_EQ(Lines(), std::vector<std::string>{"42 x"});
    // Null text still counts as a printed line: the count goes from 1 to 2.
    con.Print(nullptr);
    EXPECT_EQ(con.NumLines(), 2);
}

TEST_F(ConsoleTest, TabOpensAndClosesOnlyWithCheatsAndWithoutCtrl) {
    Pass({Down(SDL_SCANCODE_LCTRL), Down(SDL_SCANCODE_TAB)});
    EXPECT_EQ(con.GetState(), Console::kClosed);
    // Both keys are released so that the next Tab is a fresh press without Ctrl.
    Pass({Key(false, SDL_SCANCODE_LCTRL), Key(false, SDL_SCANCODE_TAB)});

    cheatMode = 0;
    Pass({Down(SDL_SCANCODE_TAB), Key(false, SDL_SCANCODE_TAB)});
    EXPECT_EQ(con.GetState(), Console::kClosed);

    cheatMode = 1;
    // The Tab that opens the console types nothing into it.
    Pass({Down(SDL_SCANCODE_TAB), Key(false, SDL_SCANCODE_TAB), Text("q")});
    EXPECT_EQ(con.GetState(), Console::kTyping);
    // The q fed behind the Tab in the same pass is lost as well.
    EXPECT_STREQ(con.EditLine(), "");
    Pass({Down(SDL_SCANCODE_TAB), Key(false, SDL_SCANCODE_TAB)});
    EXPECT_EQ(con.GetState(), Console::kClosed);

    // Closed, typing goes nowhere.
    Pass({Text("abc")});
    EXPECT_STREQ(con.EditLine(), "");

    // The script-error state is never left, and keeps what was printed.
    con.Print("error: boom");
    con.SetScriptError();
    Pass({Down(SDL_SCANCODE_TAB), Key(false, SDL_SCANCODE_TAB)});
    // In the open console Enter clears the printed lines; in this state the error text must
    // survive it.
    Pass({Text("x"), Down(SDL_SCANCODE_RETURN)});
    EXPECT_EQ(con.GetState(), Console::kScriptError);
    EXPECT_STREQ(con.Line(0), "error: boom");
    EXPECT_TRUE(con.IsVisible());
}

TEST_F(ConsoleTest, EditingKeysMoveTheCaretAndChangeTheLine) {
    Open();
    // The caret stands at 3 after "abc", Home takes it to 0, and the x inserted there moves it to
    // 1.
    Pass({Text("abc"), Down(SDL_SCANCODE_HOME), Text("x")});
    EXPECT_STREQ(con.EditLine(), "xabc");
    EXPECT_EQ(con.Cursor(), 1);

    // At the start of the line Backspace and Left have nothing to act on and change nothing.
    Pass({Down(SDL_SCANCODE_HOME), Down(SDL_SCANCODE_BACKSPACE), Down(SDL_SCANCODE_LEFT)});
    EXPECT_STREQ(con.EditLine(), "xabc");
    EXPECT_EQ(con.Cursor(), 0);

    Pass({Down(SDL_SCANCODE_END), Down(SDL_SCANCODE_DELETE), Down(SDL_SCANCODE_RIGHT)});
    EXPECT_STREQ(con.EditLine(), "xabc");
    EXPECT_EQ(con.Cursor(), 4);

    // Two Lefts take the caret from 4 to 2. Delete removes the b after it and Backspace the a
    // before it, which leaves "xc" with the caret at 1.
    Pass({Down(SDL_SCANCODE_LEFT), Down(SDL_SCANCODE_LEFT), Down(SDL_SCANCODE_DELETE), Down(SDL_SCANCODE_BACKSPACE)});
    EXPECT_STREQ(con.EditLine(), "xc");
    EXPECT_EQ(con.Cursor(), 1);

    // With Ctrl held Tab does not close the console but types a blank; Insert and other control
    // characters do nothing.
    Pass({Down(SDL_SCANCODE_LCTRL), Down(SDL_SCANCODE_TAB), Down(SDL_SCANCODE_INSERT), Down(SDL_SCANCODE_ESCAPE)});
    EXPECT_STREQ(con.EditLine(), "x c");
    EXPECT_EQ(con.GetState(), Console::kTyping);
}

TEST_F(ConsoleTest, TheEditLineTakesAtMost255Characters) {
    Open();
    // Fifteen passes of 31 characters offer 465. The line is full during the fourth pass of k (155
    // + 93 + 7 = 255), so no z fits.
    for (int i = 0; i < 5; ++i) Pass({Text(std::string(31, 'a' + static_cast<char>(i)).c_str())});
    for (int i = 0; i < 5; ++i) Pass({Text(std::string(31, 'k').c_str())});
    for (int i = 0; i < 5; ++i) Pass({Text(std::string(31, 'z').c_str())});
    EXPECT_EQ(std::string(con.EditLine()).size(), 255u);
    // A full line refuses an insertion at the front too, instead of pushing its last character
    // out.
    Pass({Down(SDL_SCANCODE_HOME), Text("!")});
    EXPECT_EQ(con.EditLine()[0], 'a');
}

TEST_F(ConsoleTest, EnterKeepsTheLineInTheHistoryAndClosesWithoutActingInTheGame) {
    con.Print("before");
    Open();
    Pass({Text("hello"), Down(SDL_SCANCODE_RETURN), Text("ignored")});
    EXPECT_EQ(con.GetState(), Console::kClosed);
    // Confirming a line also clears the output, so "before" is gone.
    EXPECT_EQ(con.NumLines(), 0);
    EXPECT_STREQ(con.History().GetLine(0), "hello");
    EXPECT_STREQ(con.EditLine(), "");
    // The keyboard was reset: the Enter is neither held nor struck for the game.
    EXPECT_FALSE(keyboard.IsStruck(kKeyEnter));
    // No release of Enter was fed, so a key state that outlived the reset would show after this
    // update.
    keyboard.Update();
    EXPECT_FALSE(keyboard.IsDown(kKeyMainEnter));
}

// Every confirmed line goes to the code hook once, as typed, while the console still shows it open, after it is
// printed and kept in the history; an empty line too.
TEST_F(ConsoleTest, EveryConfirmedLineReachesTheCodeHookBeforeTheConsoleCloses) {
    struct Seen {
        std::string line;
        int state;
        std::string history;
    };
    // The lambda below captures nothing and reaches these two only because they are static. Static
    // data outlives a run of the test, hence the clear before use.
    static std::vector<Seen> seen;
    static Console* watched;
    seen.clear();
    watched = &con;
    // The hooks are global, and this one uses a pointer to the fixture's console, so the old set
    // must be back before the test ends.
    const FoundationHooks saved = foundationHooks;
    foundationHooks.consoleLine = [](const char* line) {
        const char* newest = watched->History().GetLine(0);
        seen.push_back({line, watched->GetState(), newest ? newest : "(none)"});
        return false;
    };
    for (const char* line : {"Immortal", "ai  off", ""}) {
        Open();
        TypeLine(line);
        EXPECT_EQ(con.GetState(), Console::kClosed);
    }
    foundationHooks = saved;
    // This must stop the test on a wrong count: the loop below indexes lines, which has three
    // elements, by the size of seen.
    ASSERT_EQ(seen.size(), 3u);
    const char* const lines[] = {"Immortal", "ai  off", ""};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].line, lines[i]);
        EXPECT_EQ(seen[i].state, Console::kTyping);
        EXPECT_EQ(seen[i].history, lines[i]);
    }
}

TEST_F(ConsoleTest, UpAndDownWalkTheHistory) {
    for (const char* line : {"one", "two", "three"}) {
        Open();
        TypeLine(line);
    }
    Open();
    struct Step {
        SDL_Scancode key;
        const char* shown;
    } steps[] = {
        {SDL_SCANCODE_UP, "three"}, {SDL_SCANCODE_UP, "two"},   {SDL_SCANCODE_DOWN, "three"},
        {SDL_SCANCODE_DOWN, ""},    {SDL_SCANCODE_UP, "three"}, {SDL_SCANCODE_UP, "two"},
        {SDL_SCANCODE_UP, "one"},   {SDL_SCANCODE_UP, "one"},   {SDL_SCANCODE_DOWN, "two"},
    };
    // Each step goes on from the one before. Down past the newest line gives an empty edit line,
    // and Up at the oldest stays on "one". A recalled line puts the caret at its end.
    for (const Step& s : steps) {
        Pass({Down(s.key)});
        EXPECT_STREQ(con.EditLine(), s.shown);
        EXPECT_EQ(con.Cursor(), static_cast<int>(std::strlen(s.shown)));
    }
}

TEST_F(ConsoleTest, PageKeysScrollByThirtyLines) {
    Open();
    // Two presses without a release between them count twice: 2 * 30 = 60.
    Pass({Down(SDL_SCANCODE_PAGEUP), Down(SDL_SCANCODE_PAGEUP, 0)});
    EXPECT_EQ(con.Scroll(), 60);
    Pass({Down(SDL_SCANCODE_PAGEDOWN)});
    EXPECT_EQ(con.Scroll(), 30);
    Pass({Down(SDL_SCANCODE_RCTRL), Down(SDL_SCANCODE_PAGEDOWN)});
    EXPECT_EQ(con.Scroll(), 0);
    // The view is already at the newest lines, so the scroll stays at 0 and does not go negative.
    Pass({Key(false, SDL_SCANCODE_RCTRL), Down(SDL_SCANCODE_PAGEDOWN)});
    EXPECT_EQ(con.Scroll(), 0);
}

TEST_F(ConsoleTest, HistoryFileKeepsEveryCharacterOfItsLines) {
    std::string path = ::testing::TempDir() + "console_history.txt";
    {
        // Binary mode writes the carriage return and line feeds exactly as given on any platform.
        std::ofstream file(path, std::ios::binary);
        file << "one\ntwo\r\n\nlast";  // a Windows line end, an empty line, no line end at the close
    }
    con.LoadHistory(path.c_str());
    EXPECT_EQ(RingLines(con.History()), (std::vector<std::string>{"one", "two", "", "last"}));
    std::remove(path.c_str());

    // A file that cannot be found leaves the four lines loaded before in place.
    con.LoadHistory((path + ".missing").c_str());
    EXPECT_EQ(con.History().Count(), 4);
}

}  // namespace
