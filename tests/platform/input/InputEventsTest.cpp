#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/input/InputEvents.h"
#include "platform/window/Window.h"
#include "support/SyntheticEvents.h"

namespace {

using platform::InputEvent;
using platform::InputEventKind;
using platform::TranslateInputEvent;

std::vector<int> Chars(const InputEvent& e) { return std::vector<int>(e.chars, e.chars + e.numChars); }

TEST(InputEventsTest, TextDecodesToSixteenBitCharactersAndSkipsWhatHasNone) {
    struct Case {
        const char* utf8;
        std::vector<int> chars;
    } cases[] = {
        {"Az", {'A', 'z'}},
        {"\xC5\x82\xE2\x82\xAC", {0x142, 0x20AC}},  // ł €
        {"a\xF0\x9F\x98\x80"
         "b",
         {'a', 'b'}},  // a character beyond 16 bits is left out
        {"\xE2\x82"
         "c",
         {'c'}},  // a broken sequence is skipped
        {"\x80"
         "d",
         {'d'}},
        {"\xED\xA0\x80"
         "e",
         {'e'}},  // a surrogate half is no character
        {"\xE0\x80\xAF"
         "f",
         {'f'}},  // nor is an over-long form
        {"", {}},
    };
    for (const Case& c : cases) {
        SDL_Event e = synthetic::Text(c.utf8);
        InputEvent event;
        ASSERT_TRUE(TranslateInputEvent(&e, &event));
        EXPECT_EQ(event.kind, InputEventKind::kText);
        EXPECT_EQ(Chars(event), c.chars) << c.utf8;
    }

    // A full event: 31 bytes, the most SDL sends at once, with a sequence cut at the end.
    SDL_Event e = synthetic::Text((std::string(29, 'x') + "\xC5\x82").c_str());
    e.text.text[31] = '\xC5';  // no terminator inside the event: the decoder must stop at its end
    InputEvent event;
    ASSERT_TRUE(TranslateInputEvent(&e, &event));
    EXPECT_EQ(event.numChars, 30);
    EXPECT_EQ(event.chars[29], 0x142);
}

TEST(InputEventsTest, OnlyTheEnginesInputEventsAreTaken) {
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_Event editing = {};
    editing.type = SDL_TEXTEDITING;
    SDL_Event sideButton = synthetic::Button(true, SDL_BUTTON_X2, 1, 1);
    SDL_Event sideways = synthetic::Wheel(0, false, 2);
    for (const SDL_Event* e : {&quit, &editing, &sideButton, &sideways}) {
        InputEvent event;
        event.kind = InputEventKind::kText;
        EXPECT_FALSE(TranslateInputEvent(e, &event));
        EXPECT_EQ(event.kind, InputEventKind::kNone);
    }
    InputEvent event;
    EXPECT_FALSE(TranslateInputEvent(nullptr, &event));
}

TEST(InputEventsTest, KeysWithoutAScanCodeOfTheirsGiveNone) {
    EXPECT_EQ(platform::ScanCodeOfNativeKey(SDL_SCANCODE_F13), 0);
    EXPECT_EQ(platform::ScanCodeOfNativeKey(SDL_SCANCODE_VOLUMEUP), 0);
    EXPECT_EQ(platform::ScanCodeOfNativeKey(-5), 0);
    // Keypad and grey keys differ by the extended flag only.
    using platform::ScanCodeOfNativeKey;
    EXPECT_EQ(ScanCodeOfNativeKey(SDL_SCANCODE_KP_8) + 256, ScanCodeOfNativeKey(SDL_SCANCODE_UP));
    EXPECT_EQ(ScanCodeOfNativeKey(SDL_SCANCODE_LCTRL) + 256, ScanCodeOfNativeKey(SDL_SCANCODE_RCTRL));
}

// A window whose frame is shown scaled gives mouse positions in the frame's pixels: here a 100 x 50 frame
// in a 200 x 200 window, twice its size between bars 50 pixels high.
TEST(InputEventsTest, MousePositionsAreInThePixelsOfTheWindowsFrame) {
    std::string error;
    ASSERT_TRUE(platform::InitVideo(&error)) << error;
    void* window = platform::CreateNativeWindow("frame", false, 0, 0, 200, 200);
    ASSERT_NE(window, nullptr);
    const Uint32 id = SDL_GetWindowID(static_cast<SDL_Window*>(window));
    auto translated = [&](SDL_Event e, Uint32 windowId) {
        e.motion.windowID = windowId;  // the same place in a button event
        InputEvent event;
        EXPECT_TRUE(TranslateInputEvent(&e, &event));
        return std::make_pair(event.x, event.y);
    };
    EXPECT_EQ(translated(synthetic::Motion(41, 71), id), std::make_pair(41, 71));  // not scaled yet

    platform::SetNativeWindowFrameSize(window, 100, 50);
    struct Case {
        int x, y, frameX, frameY;
    } cases[] = {{41, 71, 20, 10}, {0, 50, 0, 0}, {199, 149, 99, 49}, {120, 10, 60, 0}, {120, 190, 60, 49}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(translated(synthetic::Motion(c.x, c.y), id), std::make_pair(c.frameX, c.frameY));
        EXPECT_EQ(translated(synthetic::Button(true, SDL_BUTTON_LEFT, c.x, c.y), id),
                  std::make_pair(c.frameX, c.frameY));
    }
    EXPECT_EQ(translated(synthetic::Motion(41, 71), 0), std::make_pair(41, 71));  // no window of ours
    platform::SetNativeWindowFrameSize(window, 0, 0);
    EXPECT_EQ(translated(synthetic::Motion(41, 71), id), std::make_pair(41, 71));

    platform::DestroyNativeWindow(window);
    platform::ShutdownVideo();
}

TEST(InputEventsTest, TextInputIsOnOnceVideoIsUp) {
    std::string error;
    ASSERT_TRUE(platform::InitVideo(&error)) << error;
    EXPECT_TRUE(SDL_IsTextInputActive());
    platform::ShutdownVideo();
}

}  // namespace
