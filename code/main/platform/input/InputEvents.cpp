/*
 * Turns SDL events into the engine's InputEvent and reads or moves the system cursor.
 * TranslateInputEvent clears the result, branches on the SDL event type and fills the fields that
 * belong to that kind, while the helpers above it map keys, modifiers and buttons to the engine's
 * numbers, with 0 for none. Mouse points go through ClientToFramePoint on the way in and
 * FrameToClientPoint on the way out, so callers deal in frame pixels. Nothing is kept here between
 * calls. InputReplay.cpp searches the scan code table backwards, so a change to that table shows
 * in both directions.
 */
#include "platform/input/InputEvents.h"

#include <SDL.h>

#include "base/Utf8.h"
#include "platform/window/Window.h"

namespace platform {
namespace {

// Added to a set-1 code to tell apart two keys that share it: the main Enter is 28, the keypad
// Enter 256 + 28 = 284.
constexpr int kExtended = 256;

// The navigation key of a key press: the grey block always, the keypad only with Num Lock off
// (with it on, the keypad types digits and arrives as text).
int NavigationKeyOf(SDL_Scancode scancode, Uint16 mod) {
    switch (scancode) {
    case SDL_SCANCODE_PAGEUP: return kNavPageUp;
    case SDL_SCANCODE_PAGEDOWN: return kNavPageDown;
    case SDL_SCANCODE_END: return kNavEnd;
    case SDL_SCANCODE_HOME: return kNavHome;
    case SDL_SCANCODE_LEFT: return kNavLeft;
    case SDL_SCANCODE_UP: return kNavUp;
    case SDL_SCANCODE_RIGHT: return kNavRight;
    case SDL_SCANCODE_DOWN: return kNavDown;
    case SDL_SCANCODE_INSERT: return kNavInsert;
    case SDL_SCANCODE_DELETE: return kNavDelete;
    default: break;
    }
    // The grey block has been answered by now, so the lock decides for the keypad alone: keypad 7
    // gives kNavHome (36) with Num Lock off and 0 with it on.
    if (mod & KMOD_NUM) return 0;
    switch (scancode) {
    case SDL_SCANCODE_KP_9: return kNavPageUp;
    case SDL_SCANCODE_KP_3: return kNavPageDown;
    case SDL_SCANCODE_KP_1: return kNavEnd;
    case SDL_SCANCODE_KP_7: return kNavHome;
    case SDL_SCANCODE_KP_4: return kNavLeft;
    case SDL_SCANCODE_KP_8: return kNavUp;
    case SDL_SCANCODE_KP_6: return kNavRight;
    case SDL_SCANCODE_KP_2: return kNavDown;
    case SDL_SCANCODE_KP_0: return kNavInsert;
    case SDL_SCANCODE_KP_PERIOD: return kNavDelete;
    default: return 0;
    }
}

// Keys that type a character of their own; SDL's text input leaves control characters out. With Alt
// held they type nothing, as system keys.
int ControlCharOf(SDL_Scancode scancode, Uint16 mod) {
    if (mod & KMOD_ALT) return 0;
    switch (scancode) {
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_RETURN:
    // Both Enter keys type the same character; a caller that must tell them apart looks at
    // scanCode.
    case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_ESCAPE: return 27;
    default: return 0;
    }
}

// The results are single bits, so they can be combined in heldButtons. A 0 makes
// TranslateInputEvent drop the press or release.
int ButtonBit(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;  // the side buttons are not the engine's
    }
}

// SDL's mask orders its bits left, middle, right, the engine's left, right, middle, so the mask
// cannot be passed through: left and right held are 5 in SDL and 3 here.
int HeldButtons(Uint32 state) {
    return ((state & SDL_BUTTON_LMASK) ? 1 : 0) | ((state & SDL_BUTTON_RMASK) ? 2 : 0) |
           ((state & SDL_BUTTON_MMASK) ? 4 : 0);
}

}  // namespace

// A fixed table by key position, not by the letter the layout prints there. Each nonzero code
// belongs to one key except 43, which two keys share; a second key under another code would make
// the backward search in InputReplay.cpp settle on whichever has the lower SDL number.
int ScanCodeOfNativeKey(int nativeKey) {
    switch (static_cast<SDL_Scancode>(nativeKey)) {
    case SDL_SCANCODE_ESCAPE: return 1;
    case SDL_SCANCODE_1: return 2;
    case SDL_SCANCODE_2: return 3;
    case SDL_SCANCODE_3: return 4;
    case SDL_SCANCODE_4: return 5;
    case SDL_SCANCODE_5: return 6;
    case SDL_SCANCODE_6: return 7;
    case SDL_SCANCODE_7: return 8;
    case SDL_SCANCODE_8: return 9;
    case SDL_SCANCODE_9: return 10;
    case SDL_SCANCODE_0: return 11;
    case SDL_SCANCODE_MINUS: return 12;
    case SDL_SCANCODE_EQUALS: return 13;
    case SDL_SCANCODE_BACKSPACE: return 14;
    case SDL_SCANCODE_TAB: return 15;
    case SDL_SCANCODE_Q: return 16;
    case SDL_SCANCODE_W: return 17;
    case SDL_SCANCODE_E: return 18;
    case SDL_SCANCODE_R: return 19;
    case SDL_SCANCODE_T: return 20;
    case SDL_SCANCODE_Y: return 21;
    case SDL_SCANCODE_U: return 22;
    case SDL_SCANCODE_I: return 23;
    case SDL_SCANCODE_O: return 24;
    case SDL_SCANCODE_P: return 25;
    case SDL_SCANCODE_LEFTBRACKET: return 26;
    case SDL_SCANCODE_RIGHTBRACKET: return 27;
    case SDL_SCANCODE_RETURN: return 28;
    case SDL_SCANCODE_LCTRL: return 29;
    case SDL_SCANCODE_A: return 30;
    case SDL_SCANCODE_S: return 31;
    case SDL_SCANCODE_D: return 32;
    case SDL_SCANCODE_F: return 33;
    case SDL_SCANCODE_G: return 34;
    case SDL_SCANCODE_H: return 35;
    case SDL_SCANCODE_J: return 36;
    case SDL_SCANCODE_K: return 37;
    case SDL_SCANCODE_L: return 38;
    case SDL_SCANCODE_SEMICOLON: return 39;
    case SDL_SCANCODE_APOSTROPHE: return 40;
    case SDL_SCANCODE_GRAVE: return 41;
    case SDL_SCANCODE_LSHIFT: return 42;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH: return 43;  // the same key position on US and ISO boards
    case SDL_SCANCODE_Z: return 44;
    case SDL_SCANCODE_X: return 45;
    case SDL_SCANCODE_C: return 46;
    case SDL_SCANCODE_V: return 47;
    case SDL_SCANCODE_B: return 48;
    case SDL_SCANCODE_N: return 49;
    case SDL_SCANCODE_M: return 50;
    case SDL_SCANCODE_COMMA: return 51;
    case SDL_SCANCODE_PERIOD: return 52;
    case SDL_SCANCODE_SLASH: return 53;
    case SDL_SCANCODE_RSHIFT: return 54;
    case SDL_SCANCODE_KP_MULTIPLY: return 55;
    case SDL_SCANCODE_LALT: return 56;
    case SDL_SCANCODE_SPACE: return 57;
    case SDL_SCANCODE_CAPSLOCK: return 58;
    case SDL_SCANCODE_F1: return 59;
    case SDL_SCANCODE_F2: return 60;
    case SDL_SCANCODE_F3: return 61;
    case SDL_SCANCODE_F4: return 62;
    case SDL_SCANCODE_F5: return 63;
    case SDL_SCANCODE_F6: return 64;
    case SDL_SCANCODE_F7: return 65;
    case SDL_SCANCODE_F8: return 66;
    case SDL_SCANCODE_F9: return 67;
    case SDL_SCANCODE_F10: return 68;
    // Pause has the plain 69 and Num Lock the extended one, 256 + 69 = 325; swapping them would
    // mix up the two keys.
    case SDL_SCANCODE_PAUSE: return 69;
    case SDL_SCANCODE_SCROLLLOCK: return 70;
    case SDL_SCANCODE_KP_7: return 71;
    case SDL_SCANCODE_KP_8: return 72;
    case SDL_SCANCODE_KP_9: return 73;
    case SDL_SCANCODE_KP_MINUS: return 74;
    case SDL_SCANCODE_KP_4: return 75;
    case SDL_SCANCODE_KP_5: return 76;
    case SDL_SCANCODE_KP_6: return 77;
    case SDL_SCANCODE_KP_PLUS: return 78;
    case SDL_SCANCODE_KP_1: return 79;
    case SDL_SCANCODE_KP_2: return 80;
    case SDL_SCANCODE_KP_3: return 81;
    case SDL_SCANCODE_KP_0: return 82;
    case SDL_SCANCODE_KP_PERIOD: return 83;
    case SDL_SCANCODE_NONUSBACKSLASH: return 86;
    case SDL_SCANCODE_F11: return 87;
    case SDL_SCANCODE_F12: return 88;
    case SDL_SCANCODE_KP_ENTER: return kExtended + 28;
    case SDL_SCANCODE_RCTRL: return kExtended + 29;
    case SDL_SCANCODE_KP_DIVIDE: return kExtended + 53;
    case SDL_SCANCODE_PRINTSCREEN: return kExtended + 55;
    case SDL_SCANCODE_RALT: return kExtended + 56;
    case SDL_SCANCODE_NUMLOCKCLEAR: return kExtended + 69;
    // The grey block repeats the keypad's codes with 256 added: Home is 327 where keypad 7 is 71.
    case SDL_SCANCODE_HOME: return kExtended + 71;
    case SDL_SCANCODE_UP: return kExtended + 72;
    case SDL_SCANCODE_PAGEUP: return kExtended + 73;
    case SDL_SCANCODE_LEFT: return kExtended + 75;
    case SDL_SCANCODE_RIGHT: return kExtended + 77;
    case SDL_SCANCODE_END: return kExtended + 79;
    case SDL_SCANCODE_DOWN: return kExtended + 80;
    case SDL_SCANCODE_PAGEDOWN: return kExtended + 81;
    case SDL_SCANCODE_INSERT: return kExtended + 82;
    case SDL_SCANCODE_DELETE: return kExtended + 83;
    case SDL_SCANCODE_LGUI: return kExtended + 91;
    case SDL_SCANCODE_RGUI: return kExtended + 92;
    case SDL_SCANCODE_APPLICATION: return kExtended + 93;
    default: return 0;
    }
}

// The result is reset before anything else, so a false return leaves kind at kNone and no fields
// of an earlier event. pEvent must not be null; a non-null nativeEvent must point to an SDL_Event.
bool TranslateInputEvent(const void* nativeEvent, InputEvent* pEvent) {
    *pEvent = InputEvent();
    if (!nativeEvent) return false;
    const auto& event = *static_cast<const SDL_Event*>(nativeEvent);
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Keysym& key = event.key.keysym;
        pEvent->kind = event.type == SDL_KEYDOWN ? InputEventKind::kKeyDown : InputEventKind::kKeyUp;
        // A key without a set-1 code is still delivered, with scanCode 0.
        pEvent->scanCode = ScanCodeOfNativeKey(key.scancode);
        pEvent->repeat = event.key.repeat != 0;
        // Taken from the modifiers stored in the event, so they describe the moment of the key
        // press even if the event is handled later. Caps and Num Lock both on give 1 | 4 = 5.
        pEvent->lockKnown = kLockCaps | kLockNum;
        pEvent->locks = ((key.mod & KMOD_CAPS) ? kLockCaps : 0) | ((key.mod & KMOD_NUM) ? kLockNum : 0);
#if SDL_VERSION_ATLEAST(2, 0, 18)
        pEvent->lockKnown |= kLockScroll;
        if (key.mod & KMOD_SCROLL) pEvent->locks |= kLockScroll;
#endif
        // Held keys pass here again with each repeat, so a held Backspace yields 8 every time. For
        // a key going up both fields stay 0.
        if (event.type == SDL_KEYDOWN) {
            pEvent->navigationKey = NavigationKeyOf(key.scancode, key.mod);
            pEvent->controlChar = ControlCharOf(key.scancode, key.mod);
        }
        return true;
    }
    case SDL_TEXTINPUT:
        pEvent->kind = InputEventKind::kText;
        // Both arrays have 32 elements and a character takes at least one byte of UTF-8, so the
        // 16-bit characters of one event fit.
        pEvent->numChars = DecodeUtf8Strict(event.text.text, sizeof event.text.text, pEvent->chars, kMaxEventChars);
        return true;
    case SDL_MOUSEMOTION:
        pEvent->kind = InputEventKind::kMouseMove;
        pEvent->x = event.motion.x;
        pEvent->y = event.motion.y;
        // Needs both client coordinates in place, since it converts the pair where it stands.
        ClientToFramePoint(SDL_GetWindowFromID(event.motion.windowID), &pEvent->x, &pEvent->y);
        pEvent->heldButtons = HeldButtons(event.motion.state);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int bit = ButtonBit(event.button.button);
        if (!bit) return false;
        // SDL's click count keeps rising through a quick series: counts 1, 2, 3, 4 become down,
        // double click, down, double click.
        if (event.type == SDL_MOUSEBUTTONUP)
            pEvent->kind = InputEventKind::kButtonUp;
        else  // every second press of a series is a double click, as the window system counts them
            pEvent->kind = event.button.clicks >= 2 && event.button.clicks % 2 == 0 ? InputEventKind::kDoubleClick
                                                                                    : InputEventKind::kButtonDown;
        pEvent->button = bit;
        pEvent->x = event.button.x;
        pEvent->y = event.button.y;
        ClientToFramePoint(SDL_GetWindowFromID(event.button.windowID), &pEvent->x, &pEvent->y);
        return true;
    }
    case SDL_MOUSEWHEEL: {
        Sint32 delta = event.wheel.y;
        // A flipped wheel reports the opposite sign, so a y of -1 becomes +1 and the direction
        // means the same under either setting.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
        if (delta == 0) return false;  // a sideways turn only
        pEvent->kind = InputEventKind::kWheel;
        // Keeps the direction and drops the distance: a delta of 3 is one step of 1.
        pEvent->wheel = delta > 0 ? 1 : -1;
        return true;
    }
    default: return false;
    }
}

// Does nothing without a window or before SDL's video part is up. The conversion is the reverse of
// the one for incoming mouse events and works on this call's own copies of x and y.
void WarpCursor(void* window, int x, int y) {
    if (!window || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    FrameToClientPoint(window, &x, &y);
    SDL_WarpMouseInWindow(static_cast<SDL_Window*>(window), x, y);
}

bool GetCursorClientPos(void* window, int* pX, int* pY) {
    *pX = *pY = 0;
    if (!window || !SDL_WasInit(SDL_INIT_VIDEO)) return false;
    int globalX = 0, globalY = 0, windowX = 0, windowY = 0;
    // Asks for the desktop position instead of the last motion event, so a cursor outside the
    // window is measured too. The difference can then be negative: cursor at 100, window at 300
    // gives -200 before the frame conversion.
    SDL_GetGlobalMouseState(&globalX, &globalY);
    SDL_GetWindowPosition(static_cast<SDL_Window*>(window), &windowX, &windowY);
    *pX = globalX - windowX;
    *pY = globalY - windowY;
    ClientToFramePoint(window, pX, pY);
    return true;
}

// Reads SDL's modifier state at the time of the call, whereas a key event carries the state it was
// made with.
bool CapsLockOn() { return (SDL_GetModState() & KMOD_CAPS) != 0; }

}  // namespace platform
