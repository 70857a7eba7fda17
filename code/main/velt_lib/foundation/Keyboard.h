#pragma once
// The keyboard as the engine sees it: input events are collected into a pending state, and once per
// main-loop pass Update makes that the current state that all code of the pass reads. So every reader
// sees the same keys, and a key pressed and released between two passes still counts as struck.
//
// Keys are the engine's key codes 0..255, taken from the scan code, so left and right, keypad and grey
// variants differ; generic codes (128..143) unite the variants. Each code has the name the scripts and
// data files use ("f1", "lshift", "enter", "a").

#include <bitset>
#include <cstdint>

namespace platform {
struct WindowMessage;
struct InputEvent;
}  // namespace platform

enum EngineKey : int {
    kKeyAny = 0,
    kKeyF1 = 1,
    kKeyF12 = 12,
    kKeyMainEnter = 13,
    kKeyEsc = 14,
    kKeyBackspace = 15,
    kKeyTab = 16,
    kKeyCapsLock = 17,
    kKeyLeftAlt = 18,
    kKeyRightAlt = 19,
    kKeyLeftCtrl = 20,
    kKeyRightCtrl = 21,
    kKeyLeftShift = 22,
    kKeyRightShift = 23,
    kKeyScrollLock = 34,
    kKeyEnter = 128,
    kKeyShift = 131,
    kKeyCtrl = 132,
    kKeyAlt = 133,
    kKeyUnknown = 255,
    kNoKey = 256,  // settings use it for "no key at all"; never held or struck
};

class Keyboard {
public:
    static constexpr int kMaxTyped = 64;

    struct State {
        std::bitset<256> down;    // held
        std::bitset<256> struck;  // went down (not an auto-repeat) since the last update
        uint16_t typed[kMaxTyped] = {};
        int typedCount = 0;
        int locks = 0;  // the lock toggles on (platform::LockBit)
    };

    Keyboard();

    // Nothing held, struck or typed, current and pending; the multibyte setting stays.
    void Reset();
    // The key is spent for the rest of the pass: neither it nor the keys it unites with (a generic code and
    // its two variants) is heard held or struck until the next Update, where a key still held is heard held
    // again. kKeyAny spends every key and the typed queue of the pass. The pending state stays.
    void Spend(int code);
    // Records a keyboard or text event of the window into the pending state.
    void HandleMessage(const platform::WindowMessage& message);
    void HandleEvent(const platform::InputEvent& event);
    // Once per pass: the pending state becomes current.
    void Update();

    bool IsDown(int code) const;
    bool IsStruck(int code) const;
    // The highest struck code from 255 down to 1 (fromTop), or the lowest from 1 up; 0 when none.
    int GetStruck(bool fromTop) const;
    // The i-th typed entry of the pass (0..65535), -1 outside the queue. Entries of 256 and more are
    // navigation keys: their high byte is the key's virtual-key number (platform::NavigationKey).
    int GetTyped(int i) const;

    // Caps Lock and Scroll Lock toggled on, as the last key event reported them (a lock the event cannot
    // report toggles with its own key's presses).
    bool CapsLock() const { return (current.locks & 1) != 0; }
    bool ScrollLock() const { return (current.locks & 2) != 0; }
    // Num Lock toggled on, as the last key event reported it.
    bool NumLock() const { return (current.locks & 4) != 0; }

    static const char* KeyName(int code);
    // 255 for an empty or unknown name; names are compared exactly ("F1" is not "f1").
    static int KeyCode(const char* name);
    // The scan code (+256 extended) of the key a code stands for, a generic code's first key; 0 for none.
    static int ScanCodeOf(int code);

    // Double-byte text input: off by default; with it on the typed queue takes 16-bit characters.
    bool multibyte = false;

    const State& Current() const { return current; }

private:
    void Type(int entry);
    void TakeLocks(const platform::InputEvent& event, int code);

    State current;
    State pending;
};

extern Keyboard keyboard;
