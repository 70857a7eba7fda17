#pragma once
// Keyboard, text and mouse events in the form the engine's input state takes them. The native event
// (an SDL event carried by a kInput window message) is read only in InputEvents.cpp.

#include <cstdint>

namespace platform {

enum class InputEventKind {
    kNone,     // not an input event the engine takes
    kKeyDown,  // a key went down, or repeats while held
    kKeyUp,
    kText,  // characters typed
    kMouseMove,
    kButtonDown,
    kButtonUp,
    kDoubleClick,  // the second press of a double click (it replaces that press's button-down)
    kWheel,
};

// The virtual-key numbers of the navigation keys, as text editors read them from the typed queue.
enum NavigationKey : int {
    kNavPageUp = 33,
    kNavPageDown = 34,
    kNavEnd = 35,
    kNavHome = 36,
    kNavLeft = 37,
    kNavUp = 38,
    kNavRight = 39,
    kNavDown = 40,
    kNavInsert = 45,
    kNavDelete = 46,
};

constexpr int kMaxEventChars = 32;

// The lock toggles of a key event.
enum LockBit : int {
    kLockCaps = 1,
    kLockScroll = 2,
    kLockNum = 4,
};

struct InputEvent {
    InputEventKind kind = InputEventKind::kNone;

    // Keys: the keyboard's set-1 scan code, plus 256 for the extended (grey-block) keys; 0 when the key
    // has no such code.
    int scanCode = 0;
    bool repeat = false;
    // Key down: the navigation key the press moves by (NavigationKey), else 0.
    int navigationKey = 0;
    // Key down: the control character the key types by itself (8 erase, 9 tab, 13 enter, 27 escape), else 0.
    int controlChar = 0;
    // Keys: the lock toggles the event reports (kLockCaps, kLockScroll, kLockNum), in lockKnown the ones it reports
    // at all (an older SDL has no Scroll Lock bit).
    int locks = 0, lockKnown = 0;

    // Text: the characters typed, as 16-bit characters; characters beyond 16 bits are left out.
    int numChars = 0;
    uint16_t chars[kMaxEventChars] = {};

    // Mouse: the position in the pixels of the window's frame (its client pixels unless the frame is
    // shown scaled; not for the wheel), the button concerned (1 left, 2 right, 4 middle), the buttons
    // held after a move (-1 when the event does not say), the wheel direction (+1 away from the user, -1
    // toward).
    int x = 0, y = 0;
    int button = 0;
    int heldButtons = -1;
    int wheel = 0;
};

// Translates one native event; false (kind kNone) for anything the engine's input does not take.
bool TranslateInputEvent(const void* nativeEvent, InputEvent* pEvent);

// The set-1 scan code (+256 extended) of a native key code (an SDL scancode); 0 when it has none.
int ScanCodeOfNativeKey(int nativeKey);

// Moves the system cursor to the point (x, y) of the window's frame.
void WarpCursor(void* window, int x, int y);
// The cursor position in the window's frame; false (0, 0) when it cannot be read.
bool GetCursorClientPos(void* window, int* pX, int* pY);
// Whether Caps Lock is toggled on (the keyboard's lock state, not whether the key is held).
bool CapsLockOn();

}  // namespace platform
