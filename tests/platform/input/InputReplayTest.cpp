// The input replay: its lines read into events, and the events given to a real window's queue at their
// times, arriving as the window system's own events do.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/input/InputEvents.h"
#include "platform/input/InputReplay.h"
#include "platform/window/Window.h"
#include "support/FuzzSeeds.h"
#include "support/ScratchDirectory.h"

namespace {

using platform::InputEvent;
using platform::InputEventKind;
using platform::ParseReplayLine;
using platform::ReplayAction;
using platform::ReplayEvent;

// A few keys by their set-1 scan codes, as the engine's key names give them.
int TestKeys(const char* name) {
    if (!std::strcmp(name, "1")) return 2;
    if (!std::strcmp(name, "a")) return 30;
    if (!std::strcmp(name, "lalt")) return 56;
    if (!std::strcmp(name, "up")) return 256 + 72;
    return 0;
}

std::string Describe(const std::vector<ReplayEvent>& events) {
    std::string text;
    for (const ReplayEvent& e : events) {
        static const char* const kNames[] = {"keydown", "keyup", "move", "down", "up", "wheel", "text"};
        text += std::to_string(e.delay).substr(0, 4) + " " + kNames[int(e.action)];
        if (e.action == ReplayAction::kKeyDown || e.action == ReplayAction::kKeyUp)
            text += " " + std::to_string(e.scanCode);
        if (e.button) text += " b" + std::to_string(e.button);
        if (e.hasPoint) text += " " + std::to_string(e.x) + "," + std::to_string(e.y);
        if (e.wheel) text += " w" + std::to_string(e.wheel);
        if (!e.text.empty()) text += " [" + e.text + "]";
        text += "; ";
    }
    return text;
}

TEST(InputReplayTest, LinesBecomeEventsAndBadLinesNone) {
    struct Case {
        const char* line;
        const char* events;  // null: the line is refused
    } cases[] = {
        {"", ""},
        {"   # a comment only", ""},
        {"0.5 key 1", "0.50 keydown 2; 0.00 keyup 2; "},
        {"1\tkeydown lalt   # held for the click", "1.00 keydown 56; "},
        {"0 keyup up\r", "0.00 keyup 328; "},
        {"2 move 0 16383", "2.00 move 0,16383; "},
        {"0.25 click right 300 200", "0.25 move b2 300,200; 0.00 down b2 300,200; 0.00 up b2 300,200; "},
        {"0 down middle", "0.00 down b4; "},
        {"0 up left 10 20", "0.00 up b1 10,20; "},
        {"3 wheel down", "3.00 wheel w-1; "},
        {"0.1 text rosa", "0.10 text [rosa]; "},
        {"0 text \xC5\xBC"
         "ar",
         "0.00 text [\xC5\xBC"
         "ar]; "},
        {"-1 key a", nullptr},
        {"nan key a", nullptr},
        {"inf key a", nullptr},
        {"1e9 key a", nullptr},
        {"0x10 key a", nullptr},
        {"1,5 key a", nullptr},
        {"1", nullptr},
        {"1 key", nullptr},
        {"1 key nokey", nullptr},
        {"1 key a b", nullptr},
        {"1 move 5", nullptr},
        {"1 move 5 16384", nullptr},
        {"1 move -1 5", nullptr},
        {"1 move 5 6 7", nullptr},
        {"1 click left", nullptr},
        {"1 click side 5 5", nullptr},
        {"1 down left 5", nullptr},
        {"1 wheel sideways", nullptr},
        {"1 text", nullptr},
        {"1 text two words", nullptr},
        {"1 text 0123456789abcdef0123456789abcdef", nullptr},
        {"1 jump", nullptr},
    };
    for (const Case& c : cases) {
        std::vector<ReplayEvent> events(1);  // what a line adds goes after what is there
        std::string error;
        const bool read = ParseReplayLine(c.line, TestKeys, &events, &error);
        if (!c.events) {
            EXPECT_FALSE(read) << c.line;
            EXPECT_FALSE(error.empty()) << c.line;
            EXPECT_EQ(events.size(), 1u) << c.line;
            continue;
        }
        ASSERT_TRUE(read) << c.line << ": " << error;
        events.erase(events.begin());
        EXPECT_EQ(Describe(events), c.events) << c.line;
    }
}

class InputReplayFeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(platform::InitVideo(&error)) << error;
        window = platform::CreateNativeWindow("replay", false, 0, 0, 320, 200);
        ASSERT_NE(window, nullptr);
        // The frame is twice the window's size: replayed points are the frame's, events carry the window's.
        platform::SetNativeWindowFrameSize(window, 640, 400);
        Drain();
    }
    void TearDown() override {
        if (window) platform::DestroyNativeWindow(window);
        platform::ShutdownVideo();
    }
    // The input events the window's queue holds now, as the engine translates them.
    static std::vector<InputEvent> Drain() {
        static std::vector<InputEvent> taken;
        taken.clear();
        platform::PollWindowMessages([](const platform::WindowMessage& m) {
            InputEvent event;
            if (m.kind == platform::WindowMessageKind::kInput && platform::TranslateInputEvent(m.nativeEvent, &event))
                taken.push_back(event);
        });
        return taken;
    }
    void Feed(platform::InputReplay& replay, double now) {
        std::vector<std::string> problems;
        replay.Feed(now, window, &problems);
        for (const std::string& p : problems) reported.push_back(p);
    }

    void* window = nullptr;
    std::vector<std::string> reported;
};

TEST_F(InputReplayFeedTest, EventsArriveAtTheirTimesAsTheWindowsOwn) {
    ScratchDirectory scratch;
    ScratchDirectory::Write("play.txt",
                            "1 keydown lalt\n"
                            "0 click right 200 100\n"
                            "0.5 keyup lalt\n"
                            "bad line\n"
                            "0.5 wheel up\n"
                            "0 text \xC5\xBC"
                            "ar\n");
    platform::InputReplay replay;
    ASSERT_TRUE(replay.Open("play.txt", TestKeys));

    Feed(replay, 10.0);  // the replay starts here
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(reported,
              std::vector<std::string>{"play.txt line 4: the delay is not a number of seconds from 0 to 86400"});

    Feed(replay, 10.99);
    EXPECT_TRUE(Drain().empty());
    Feed(replay, 11.0);
    std::vector<InputEvent> first = Drain();
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0].kind, InputEventKind::kKeyDown);
    EXPECT_EQ(first[0].scanCode, 56);
    EXPECT_EQ(first[0].controlChar, 0);
    EXPECT_EQ(first[1].kind, InputEventKind::kMouseMove);
    EXPECT_EQ(first[2].kind, InputEventKind::kButtonDown);
    EXPECT_EQ(first[2].button, 2);
    EXPECT_EQ(first[3].kind, InputEventKind::kButtonUp);
    for (int i = 1; i < 4; ++i) {  // back in the frame's pixels after the window's scaling
        EXPECT_NEAR(first[i].x, 200, 1);
        EXPECT_NEAR(first[i].y, 100, 1);
    }
    EXPECT_EQ(first[1].heldButtons, 0);

    // Late passes give what has come due in order, each delay counted from the event before it.
    Feed(replay, 12.2);
    std::vector<InputEvent> late = Drain();
    ASSERT_EQ(late.size(), 3u);
    EXPECT_EQ(late[0].kind, InputEventKind::kKeyUp);
    EXPECT_EQ(late[1].kind, InputEventKind::kWheel);
    EXPECT_EQ(late[1].wheel, 1);
    // Typed text arrives as the window system's text: each character decoded.
    EXPECT_EQ(late[2].kind, InputEventKind::kText);
    ASSERT_EQ(late[2].numChars, 3);
    EXPECT_EQ(late[2].chars[0], 0x17C);
    EXPECT_EQ(late[2].chars[2], 'r');
    EXPECT_EQ(replay.Pending(), 0u);

    // A line written later waits its delay from when it is read; half a line waits for its end.
    {
        std::ofstream more("play.txt", std::ios::app);
        more << "0.25 down left\n0 move 64 4";
    }
    Feed(replay, 20.0);
    EXPECT_TRUE(Drain().empty());
    Feed(replay, 20.25);
    std::vector<InputEvent> pressed = Drain();
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0].kind, InputEventKind::kButtonDown);
    EXPECT_NEAR(pressed[0].x, 200, 1);  // where the mouse was
    {
        std::ofstream more("play.txt", std::ios::app);
        more << "0\n";
    }
    Feed(replay, 20.3);
    std::vector<InputEvent> dragged = Drain();
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_EQ(dragged[0].kind, InputEventKind::kMouseMove);
    EXPECT_NEAR(dragged[0].x, 64, 1);
    EXPECT_NEAR(dragged[0].y, 40, 1);
    EXPECT_EQ(dragged[0].heldButtons, 1);  // the left button still held
    EXPECT_EQ(reported.size(), 1u);
}

TEST_F(InputReplayFeedTest, AMissingFileOrAnOverlongLineGivesNothing) {
    ScratchDirectory scratch;
    platform::InputReplay missing;
    EXPECT_FALSE(missing.Open("no-such-file.txt", TestKeys));
    Feed(missing, 100);
    EXPECT_TRUE(Drain().empty());

    // A line far longer than any event is passed over whole, the lines round it kept.
    ScratchDirectory::Write("long.txt", "0 key a\n0 key " + std::string(100000, 'a') + "\n0 key 1\n");
    platform::InputReplay replay;
    ASSERT_TRUE(replay.Open("long.txt", TestKeys));
    // A pass reads a bounded part of the file, so the line after the long one comes a pass later.
    Feed(replay, 0);
    std::vector<InputEvent> events = Drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].scanCode, 30);
    Feed(replay, 0);
    Feed(replay, 0);
    events = Drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].scanCode, 2);
    EXPECT_EQ(reported, std::vector<std::string>{"long.txt line 2: the line is too long"});
}

TEST(InputReplayFuzzSeeds, AreReadAndWritten) {
    const std::vector<std::string> seeds = {
        "# the hero walks, then the key 1 and a right click with alt held\n"
        "1 click left 512 400\n2 key 1\n0.5 keydown lalt\n0 click right 600 380\n0.2 keyup lalt\n",
        "0 move 10 10\n0 down left\n0.1 move 200 10\n0 up left 200 12\n0 wheel up\n0 wheel down\n",
        "0.5 key a\r\n1 keydown up\r\n0 keyup up\r\n",
        "# a name typed into an edit after a click on it\n0 click left 512 321\n0.3 text rosa\n0.1 key a\n",
    };
    for (const std::string& seed : seeds) {
        size_t at = 0;
        while (at < seed.size()) {
            const size_t end = seed.find('\n', at);
            std::vector<ReplayEvent> events;
            std::string error;
            EXPECT_TRUE(ParseReplayLine(std::string_view(seed).substr(at, end - at), TestKeys, &events, &error))
                << error;
            at = end + 1;
        }
    }
    WriteFuzzSeeds("InputReplayFuzz", seeds);
}

}  // namespace
