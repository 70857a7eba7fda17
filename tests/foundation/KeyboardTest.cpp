/*
 * Checks how key and text events turn into held keys, struck keys and a queue of typed entries.
 * Events are fed to a Keyboard first, and the following Update makes them visible for one pass, so
 * the queries come after an Update. A physical key has a code of its own and may also set a
 * generic code shared with its twin, such as the two Enter keys. The tests work on local Keyboard
 * objects, so no key state passes from one test to the next. Lock states are followed from the
 * events as well.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "foundation/Keyboard.h"
#include "platform/input/InputEvents.h"
#include "support/SyntheticInput.h"

namespace {

using synthetic::Feed;
using synthetic::Key;
using synthetic::Press;
using synthetic::Text;

// Reads from index 0 until GetTyped answers a negative number, its sign that there is no such
// entry. The queue is left as it was, so it can be read again in the same pass.
std::vector<int> TypedEntries(const Keyboard& keys) {
    std::vector<int> out;
    for (int i = 0; keys.GetTyped(i) >= 0; ++i) out.push_back(keys.GetTyped(i));
    return out;
}

// Navigation keys are typed with their number in the high byte, which keeps them apart from
// one-byte text: 37 for Left becomes 37 * 256 = 9472.
int Nav(int key) { return key << 8; }

TEST(KeyboardTest, PhysicalKeysGiveTheirCodesNamesAndGenericCodes) {
    // Twin keys have different codes but one generic code: Return is 13 and keypad Enter 68, and
    // both strike 128. A row with generic 0 has no such twin code.
    struct Case {
        SDL_Scancode scancode;
        int code;
        const char* name;
        int generic;  // 0: none
    } cases[] = {
        {SDL_SCANCODE_A, 97, "a", 0},
        {SDL_SCANCODE_Z, 122, "z", 0},
        {SDL_SCANCODE_0, 48, "0", 0},
        {SDL_SCANCODE_9, 57, "9", 0},
        {SDL_SCANCODE_F1, 1, "f1", 0},
        {SDL_SCANCODE_F11, 11, "f11", 0},
        {SDL_SCANCODE_F12, 12, "f12", 0},
        {SDL_SCANCODE_ESCAPE, 14, "esc", 0},
        {SDL_SCANCODE_GRAVE, 96, "backapostrophe", 0},
        {SDL_SCANCODE_LEFTBRACKET, 91, "lbracket", 0},
        {SDL_SCANCODE_PAUSE, 35, "pause", 0},
        {SDL_SCANCODE_NUMLOCKCLEAR, 63, "numlock", 0},
        {SDL_SCANCODE_PRINTSCREEN, 33, "printscreen", 0},
        {SDL_SCANCODE_KP_MULTIPLY, 65, "nasterisk", 0},
        {SDL_SCANCODE_KP_5, 79, "nmiddle", 0},
        {SDL_SCANCODE_RETURN, 13, "kenter", 128},
        {SDL_SCANCODE_KP_ENTER, 68, "nenter", 128},
        {SDL_SCANCODE_MINUS, 45, "kminus", 129},
        {SDL_SCANCODE_KP_MINUS, 66, "nminus", 129},
        {SDL_SCANCODE_SLASH, 47, "kslash", 130},
        {SDL_SCANCODE_KP_DIVIDE, 64, "nslash", 130},
        {SDL_SCANCODE_RSHIFT, 23, "rshift", 131},
        {SDL_SCANCODE_LCTRL, 20, "lctrl", 132},
        {SDL_SCANCODE_RCTRL, 21, "rctrl", 132},
        {SDL_SCANCODE_RALT, 19, "ralt", 133},
        {SDL_SCANCODE_KP_0, 69, "nins", 134},
        {SDL_SCANCODE_INSERT, 80, "eins", 134},
        {SDL_SCANCODE_DELETE, 81, "edel", 135},
        {SDL_SCANCODE_KP_7, 71, "nhome", 136},
        {SDL_SCANCODE_END, 83, "eend", 137},
        {SDL_SCANCODE_PAGEUP, 84, "epageup", 138},
        {SDL_SCANCODE_KP_3, 74, "npagedn", 139},
        {SDL_SCANCODE_UP, 86, "eup", 140},
        {SDL_SCANCODE_KP_8, 75, "nup", 140},
        {SDL_SCANCODE_DOWN, 87, "edown", 141},
        {SDL_SCANCODE_LEFT, 88, "eleft", 142},
        {SDL_SCANCODE_KP_6, 78, "nright", 143},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Keyboard per row, so that GetStruck cannot answer with the key of the row before.
        Keyboard keys;
        Feed(Key(true, c.scancode), keys);
        keys.Update();
        // With false GetStruck gives the key's own code; with true it gives the generic code where
        // there is one. Keypad 8 answers 75 and then 140, while the letter a answers 97 both
        // times.
        EXPECT_EQ(keys.GetStruck(false), c.code);
        EXPECT_TRUE(keys.IsDown(c.code));
        EXPECT_TRUE(keys.IsStruck(kKeyAny));
        EXPECT_STREQ(Keyboard::KeyName(c.code), c.name);
        EXPECT_EQ(Keyboard::KeyCode(c.name), c.code);
        if (c.generic) {
            EXPECT_TRUE(keys.IsStruck(c.generic));
            EXPECT_EQ(keys.GetStruck(true), c.generic);
        } else {
            EXPECT_EQ(keys.GetStruck(true), c.code);
        }
    }
}

TEST(KeyboardTest, KeyNamesRoundTripAndUnknownNamesGive255) {
    int named = 0;
    // Goes through all 256 codes, skipping those without a name, so two codes sharing one name
    // would fail on the way back. The total of 118 catches a name that was added or lost.
    for (int code = 0; code < 256; ++code) {
        std::string name = Keyboard::KeyName(code);
        if (name == "unknownkey") continue;
        ++named;
        EXPECT_EQ(Keyboard::KeyCode(name.c_str()), code) << name;
    }
    EXPECT_EQ(named, 82 + 10 + 26);  // the named keys, the digits and the letters

    // Names must match whole and in lower case: "shif" is too short, "shiftx" too long, and
    // "Enter" has a capital, so they give 255. "enter" is the generic 128 while "kenter" is the
    // main key's 13. "anykey" gives 0, which is a real answer and not a failure.
    struct Case {
        const char* name;
        int code;
    } cases[] = {
        {"enter", 128},      {"kenter", 13}, {"", 255},       {"Enter", 255}, {"F1", 255},    {"A", 255},
        {"unknownkey", 255}, {"shif", 255},  {"shiftx", 255}, {"zz", 255},    {"right", 143}, {"anykey", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Keyboard::KeyCode(c.name), c.code) << c.name;
    EXPECT_EQ(Keyboard::KeyCode(nullptr), 255);
    EXPECT_STREQ(Keyboard::KeyName(200), "unknownkey");
    EXPECT_STREQ(Keyboard::KeyName(-1), "unknownkey");
}

// A replayed key is named and given as its scan code: each name's scan code strikes that key again
// (a generic name one of its keys, which strikes the generic code too).
TEST(KeyboardTest, EveryNamedKeysScanCodeStrikesIt) {
    std::vector<std::string> without;
    // Codes 0 and 255 are left out: 0 is anykey and 255 is the answer for unknown names, so no
    // single key stands for them.
    for (int code = 1; code < 255; ++code) {
        const std::string name = Keyboard::KeyName(code);
        if (name == "unknownkey") continue;
        const int scan = Keyboard::ScanCodeOf(code);
        if (!scan) {
            without.push_back(name);
            continue;
        }
        // The event is built by hand with just a kind and a scan code, which shows that these two
        // fields are enough to strike the key.
        Keyboard keys;
        platform::InputEvent down;
        down.kind = platform::InputEventKind::kKeyDown;
        down.scanCode = scan;
        keys.HandleEvent(down);
        keys.Update();
        EXPECT_TRUE(keys.IsStruck(code)) << name;
    }
    EXPECT_EQ(without, std::vector<std::string>{}) << "named keys no key strikes";
    EXPECT_EQ(Keyboard::ScanCodeOf(kKeyAny), 0);
    EXPECT_EQ(Keyboard::ScanCodeOf(kKeyUnknown), 0);
    EXPECT_EQ(Keyboard::ScanCodeOf(-1), 0);
    EXPECT_EQ(Keyboard::ScanCodeOf(kNoKey), 0);
}

TEST(KeyboardTest, StruckAndReleasedWithinOnePassIsSeenForThatPassOnly) {
    Keyboard keys;
    // The press and the release both arrive before Update. The key must still be reported as down
    // for that pass, or a quick tap between two updates would be lost.
    Press(SDL_SCANCODE_A, keys);
    keys.Update();
    EXPECT_TRUE(keys.IsStruck('a'));
    EXPECT_TRUE(keys.IsDown('a'));
    EXPECT_TRUE(keys.IsStruck(kKeyAny));
    keys.Update();
    EXPECT_FALSE(keys.IsStruck('a'));
    EXPECT_FALSE(keys.IsDown('a'));
    EXPECT_FALSE(keys.IsDown(kKeyAny));
}

TEST(KeyboardTest, HeldShiftIsStruckOnceAndReleasingEitherShiftReleasesBoth) {
    Keyboard keys;
    // One physical key sets three codes: its own, the generic shift and anykey. GetStruck prefers
    // the generic one when asked with true.
    Feed(Key(true, SDL_SCANCODE_LSHIFT), keys);
    keys.Update();
    EXPECT_TRUE(keys.IsDown(kKeyLeftShift));
    EXPECT_TRUE(keys.IsDown(kKeyShift));
    EXPECT_TRUE(keys.IsStruck(kKeyShift));
    EXPECT_TRUE(keys.IsStruck(kKeyAny));
    EXPECT_EQ(keys.GetStruck(true), kKeyShift);
    EXPECT_EQ(keys.GetStruck(false), kKeyLeftShift);

    // Still held, now with auto-repeat: held, not struck.
    Feed(Key(true, SDL_SCANCODE_LSHIFT, 0, true), keys);
    keys.Update();
    EXPECT_TRUE(keys.IsDown(kKeyShift));
    EXPECT_TRUE(keys.IsDown(kKeyAny));
    EXPECT_FALSE(keys.IsStruck(kKeyShift));
    EXPECT_FALSE(keys.IsStruck(kKeyAny));
    EXPECT_EQ(keys.GetStruck(true), 0);

    // The right shift goes down and up while the left one is still held from earlier passes.
    Feed(Key(true, SDL_SCANCODE_RSHIFT), keys);
    Feed(Key(false, SDL_SCANCODE_RSHIFT), keys);
    keys.Update();
    EXPECT_TRUE(keys.IsStruck(kKeyRightShift));  // it went down in this pass
    // The left shift did not go down in this pass, so the release clears it at once, although it
    // was the right one that came up.
    EXPECT_FALSE(keys.IsDown(kKeyLeftShift));
    keys.Update();
    EXPECT_FALSE(keys.IsDown(kKeyShift));
    EXPECT_FALSE(keys.IsDown(kKeyRightShift));
}

TEST(KeyboardTest, AutoRepeatStrikesNothingButNavigationKeysTypeEachRepeat) {
    Keyboard keys;
    Feed(Key(true, SDL_SCANCODE_LEFT), keys);
    keys.Update();
    EXPECT_TRUE(keys.IsStruck(142));
    EXPECT_EQ(TypedEntries(keys), std::vector<int>{Nav(37)});

    // Two repeats of Left, then a first press of A followed by its repeat, all within one pass.
    // The repeat must not cancel the strike that the first A event made.
    Feed(Key(true, SDL_SCANCODE_LEFT, 0, true), keys);
    Feed(Key(true, SDL_SCANCODE_LEFT, 0, true), keys);
    Feed(Key(true, SDL_SCANCODE_A, 0, false), keys);
    Feed(Key(true, SDL_SCANCODE_A, 0, true), keys);
    keys.Update();
    EXPECT_FALSE(keys.IsStruck(142));
    EXPECT_TRUE(keys.IsDown(142));
    EXPECT_TRUE(keys.IsStruck('a'));
    // Each repeat of Left adds an entry of its own. A adds none, because no text event was fed.
    EXPECT_EQ(TypedEntries(keys), (std::vector<int>{Nav(37), Nav(37)}));

    keys.Update();
    // A has not been released, but a strike lasts for one pass.
    EXPECT_FALSE(keys.IsStruck('a'));
    EXPECT_TRUE(TypedEntries(keys).empty());
}

TEST(KeyboardTest, KeysThatTypeByThemselvesAndTheKeypadWithNumLock) {
    // One key-down is fed per row and no text event, so typed holds what the key enters by itself.
    // Return with Alt held enters nothing. Home keeps navigating under Num Lock because it is not
    // on the keypad, whereas keypad 8 stops doing so.
    struct Case {
        SDL_Scancode scancode;
        Uint16 mod;
        std::vector<int> typed;
    } cases[] = {
        {SDL_SCANCODE_BACKSPACE, 0, {8}},
        {SDL_SCANCODE_TAB, 0, {9}},
        {SDL_SCANCODE_RETURN, 0, {13}},
        {SDL_SCANCODE_KP_ENTER, 0, {13}},
        {SDL_SCANCODE_ESCAPE, 0, {27}},
        {SDL_SCANCODE_RETURN, KMOD_LALT, {}},
        {SDL_SCANCODE_DELETE, 0, {Nav(46)}},
        {SDL_SCANCODE_HOME, KMOD_NUM, {Nav(36)}},
        {SDL_SCANCODE_KP_PERIOD, 0, {Nav(46)}},
        {SDL_SCANCODE_KP_9, 0, {Nav(33)}},
        {SDL_SCANCODE_KP_8, KMOD_NUM, {}},  // with Num Lock the keypad types digits as text
        {SDL_SCANCODE_A, 0, {}},            // letters arrive as text
    };
    for (const Case& c : cases) {
        Keyboard keys;
        Feed(Key(true, c.scancode, c.mod), keys);
        keys.Update();
        EXPECT_EQ(TypedEntries(keys), c.typed) << SDL_GetScancodeName(c.scancode) << " mod " << c.mod;
    }
}

TEST(KeyboardTest, TypedQueueHoldsSixtyFourEntriesPerPass) {
    Keyboard keys;
    std::string expected;
    // Three alphabets offer 78 characters for 64 places; the first 64 are kept and the last 14
    // dropped.
    for (int i = 0; i < 3; ++i) Feed(Text("abcdefghijklmnopqrstuvwxyz"), keys);
    keys.Update();
    std::vector<int> typed = TypedEntries(keys);
    ASSERT_EQ(typed.size(), 64u);
    // The order is kept across the three events: entry 63 is 'a' + 63 % 26 = 'a' + 11, the letter
    // l.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(typed[static_cast<size_t>(i)], 'a' + i % 26);
    // One past the last entry and a negative index both give -1, the end mark that TypedEntries
    // relies on.
    EXPECT_EQ(keys.GetTyped(64), -1);
    EXPECT_EQ(keys.GetTyped(-1), -1);

    // The queue is empty again for the next pass, and takes entries again.
    Feed(Key(true, SDL_SCANCODE_UP), keys);
    keys.Update();
    EXPECT_EQ(TypedEntries(keys), std::vector<int>{Nav(38)});
}

TEST(KeyboardTest, TextBeyondOneByteNeedsMultibyteInput) {
    const char* text = "a\xC3\xA9\xE2\x82\xAC\xE2\x86\x90\xF0\x9F\x98\x80z";  // a é € ← (emoji) z
    Keyboard keys;
    Feed(Text(text), keys);
    keys.Update();
    // The accented letter takes two bytes in UTF-8 but decodes to 0xE9, which fits in one byte, so
    // it passes even with multibyte off. The euro sign decodes to 0x20AC and does not fit.
    EXPECT_EQ(TypedEntries(keys), (std::vector<int>{'a', 0xE9, 'z'}));

    // With multibyte on, 0x20AC passes because its high byte 0x20 is 32. The arrow is 0x2190,
    // whose high byte 0x21 is 33, the number keypad 9 types as navigation, so a reader could not
    // tell the two apart.
    keys.multibyte = true;
    Feed(Text(text), keys);
    keys.Update();
    // The arrow's high byte would read as a navigation key; the emoji has no 16-bit form.
    EXPECT_EQ(TypedEntries(keys), (std::vector<int>{'a', 0xE9, 0x20AC, 'z'}));

    // Reset clears key state, but multibyte is a setting and must outlive it.
    keys.Reset();
    EXPECT_TRUE(keys.multibyte);
}

TEST(KeyboardTest, ResetForgetsHeldKeysAndOutOfRangeCodesAreNeverDown) {
    Keyboard keys;
    Feed(Key(true, SDL_SCANCODE_B), keys);
    // Leaves both a held key and a typed entry behind, so that Reset has something of each kind to
    // clear.
    Feed(Text("b"), keys);
    keys.Update();
    ASSERT_TRUE(keys.IsDown('b'));
    keys.Reset();
    EXPECT_FALSE(keys.IsDown('b'));
    EXPECT_EQ(keys.GetTyped(0), -1);
    keys.Update();
    EXPECT_FALSE(keys.IsDown('b'));  // the pending state was cleared too

    // A key without a code must not set anykey either; otherwise code waiting for any key would
    // see a press that it cannot name.
    Feed(Key(true, SDL_SCANCODE_F13), keys);  // no code of its own
    keys.Update();
    EXPECT_FALSE(keys.IsDown(kKeyUnknown));
    EXPECT_FALSE(keys.IsDown(kKeyAny));
    // Codes outside 0 to 255 must answer false, since key names and configuration are not the only
    // source of the numbers passed in.
    for (int code : {-1, 256, 1000}) {
        EXPECT_FALSE(keys.IsDown(code));
        EXPECT_FALSE(keys.IsStruck(code));
    }
}

}  // namespace

TEST(KeyboardTest, CapsLockAndScrollLockFollowTheModifierStateOfKeyEvents) {
    Keyboard keys;
    // caps and scroll are the states expected after the event. One Keyboard goes through all the
    // steps, so their order matters: the second step shows that releasing Caps Lock leaves it on,
    // and the last that an ordinary key with no modifiers clears both.
    struct Step {
        SDL_Event event;
        bool caps, scroll;
    } steps[] = {
        {Key(true, SDL_SCANCODE_CAPSLOCK, KMOD_CAPS), true, false},
        {Key(false, SDL_SCANCODE_CAPSLOCK, KMOD_CAPS), true, false},
        // Any key event says where the toggles stand, also one switched elsewhere.
        {Key(true, SDL_SCANCODE_A, KMOD_CAPS | KMOD_SCROLL), true, true},
        {Key(true, SDL_SCANCODE_CAPSLOCK, KMOD_SCROLL), false, true},
        {Key(true, SDL_SCANCODE_B, 0), false, false},
    };
    for (const Step& step : steps) {
        Feed(step.event, keys);
        keys.Update();
        EXPECT_EQ(keys.CapsLock(), step.caps);
        EXPECT_EQ(keys.ScrollLock(), step.scroll);
    }
}

TEST(KeyboardTest, ALockTheEventCannotReportTogglesWithItsOwnKey) {
    // An SDL without the Scroll Lock bit: only Caps Lock is reported.
    Keyboard keys;
    // Builds an event whose lockKnown names Caps Lock alone. The Scroll Lock state then has to be
    // kept by the Keyboard itself, from that key's own events.
    auto event = [](platform::InputEventKind kind, int scanCode, bool repeat = false) {
        platform::InputEvent e;
        e.kind = kind;
        e.scanCode = scanCode;
        e.repeat = repeat;
        e.lockKnown = platform::kLockCaps;
        return e;
    };
    constexpr int kScrollLockScan = 70;
    // The first key-down switches the lock on, the repeat and the release leave it on, and the
    // second key-down switches it off.
    const bool expected[] = {true, true, true, false};
    const platform::InputEvent events[] = {
        event(platform::InputEventKind::kKeyDown, kScrollLockScan),
        event(platform::InputEventKind::kKeyDown, kScrollLockScan, true),  // an auto-repeat toggles nothing
        event(platform::InputEventKind::kKeyUp, kScrollLockScan),
        event(platform::InputEventKind::kKeyDown, kScrollLockScan),
    };
    for (size_t i = 0; i < std::size(events); ++i) {
        keys.HandleEvent(events[i]);
        keys.Update();
        EXPECT_EQ(keys.ScrollLock(), expected[i]) << i;
        // Caps Lock is reported by these events as off, so toggling Scroll Lock must leave it
        // alone.
        EXPECT_FALSE(keys.CapsLock());
    }
}
