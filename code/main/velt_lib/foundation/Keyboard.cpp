/*
 * Turns window input into key states, indexed by codes from 0 to 255, and a queue of typed
 * entries. Events change only the pending state as they arrive; Update copies it to the current
 * state, which the queries read, so a key press is heard only after the next Update. Update also
 * derives the generic codes and the any-key code, then empties the pending strikes and typed
 * entries while keys held and locks carry over. Spend edits the current state alone, whereas Reset
 * clears both. Static tables translate scan codes and key names to codes.
 */
#include "foundation/Keyboard.h"

#include <cstring>

#include "foundation/BinarySearch.h"
#include "platform/input/InputEvents.h"
#include "platform/window/Window.h"

Keyboard keyboard;

namespace {

// Bit 8 of a table index marks an extended key: right alt is 256 + 56 = 312, left alt plain 56.
constexpr int kExtended = 256;

struct NamedKey {
    const char* name;
    // Keys with a scan code of their own lie below 128, leaving free the character codes of the
    // digits and lower-case letters; the generic codes start at 128.
    int code;
    int scan;  // set-1 scan code, +256 extended; 0 for the generic codes
};

// Every named key but the digits and letters, which are their own characters.
constexpr NamedKey kNamedKeys[] = {
    {"anykey", 0, 0},
    {"f1", 1, 59},
    {"f2", 2, 60},
    {"f3", 3, 61},
    {"f4", 4, 62},
    {"f5", 5, 63},
    {"f6", 6, 64},
    {"f7", 7, 65},
    {"f8", 8, 66},
    {"f9", 9, 67},
    {"f10", 10, 68},
    {"f11", 11, 87},
    {"f12", 12, 88},
    {"kenter", 13, 28},
    {"esc", 14, 1},
    {"backspace", 15, 14},
    {"tab", 16, 15},
    {"capslock", 17, 58},
    {"lalt", 18, 56},
    {"ralt", 19, kExtended + 56},
    {"lctrl", 20, 29},
    {"rctrl", 21, kExtended + 29},
    {"lshift", 22, 42},
    {"rshift", 23, 54},
    {"space", 32, 57},
    {"printscreen", 33, kExtended + 55},
    {"scrolllock", 34, 70},
    {"pause", 35, 69},
    {"apostrophe", 39, 40},
    {"comma", 44, 51},
    {"kminus", 45, 12},
    {"point", 46, 52},
    {"kslash", 47, 53},
    {"semicolon", 59, 39},
    {"equal", 61, 13},
    {"numlock", 63, kExtended + 69},
    {"nslash", 64, kExtended + 53},
    {"nasterisk", 65, 55},
    {"nminus", 66, 74},
    {"nplus", 67, 78},
    {"nenter", 68, kExtended + 28},
    {"nins", 69, 82},
    {"ndel", 70, 83},
    {"nhome", 71, 71},
    {"nend", 72, 79},
    {"npageup", 73, 73},
    {"npagedn", 74, 81},
    {"nup", 75, 72},
    {"ndown", 76, 80},
    {"nleft", 77, 75},
    {"nright", 78, 77},
    {"nmiddle", 79, 76},
    {"eins", 80, kExtended + 82},
    {"edel", 81, kExtended + 83},
    {"ehome", 82, kExtended + 71},
    {"eend", 83, kExtended + 79},
    {"epageup", 84, kExtended + 73},
    {"epagedn", 85, kExtended + 81},
    {"eup", 86, kExtended + 72},
    {"edown", 87, kExtended + 80},
    {"eleft", 88, kExtended + 75},
    {"eright", 89, kExtended + 77},
    {"lbracket", 91, 26},
    {"backslash", 92, 43},
    {"rbracket", 93, 27},
    {"backapostrophe", 96, 41},
    {"enter", 128, 0},
    {"minus", 129, 0},
    {"slash", 130, 0},
    {"shift", 131, 0},
    {"ctrl", 132, 0},
    {"alt", 133, 0},
    {"ins", 134, 0},
    {"del", 135, 0},
    {"home", 136, 0},
    {"end", 137, 0},
    {"pageup", 138, 0},
    {"pagedn", 139, 0},
    {"up", 140, 0},
    {"down", 141, 0},
    {"left", 142, 0},
    {"right", 143, 0},
};
constexpr int kNumNamedKeys = static_cast<int>(sizeof kNamedKeys / sizeof kNamedKeys[0]);
static_assert(kNumNamedKeys == 82);

// Scan codes of the digits "1".."9", "0" and of the letters "a".."z".
constexpr int kDigitScans[10] = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr int kLetterScans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                  49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Each generic code and the two keys it stands for.
struct GenericKey {
    int code, a, b;
};
// For example, enter (128) stands for the main key 13 and the keypad key 68. No key belongs to two
// rows.
constexpr GenericKey kGenericKeys[] = {
    {128, 13, 68}, {129, 45, 66}, {130, 47, 64}, {131, 22, 23}, {132, 20, 21}, {133, 18, 19},
    {134, 69, 80}, {135, 70, 81}, {136, 71, 82}, {137, 72, 83}, {138, 73, 84}, {139, 74, 85},
    {140, 75, 86}, {141, 76, 87}, {142, 77, 88}, {143, 78, 89},
};

struct KeyTables {
    uint8_t scanToCode[512];
    const NamedKey* byName[kNumNamedKeys];

    KeyTables() {
        // Filling by bytes works because an entry is one byte; scan codes that no key claims stay
        // unknown.
        std::memset(scanToCode, kKeyUnknown, sizeof scanToCode);
        // The index is the digit itself: entry 0 holds scan code 11 and yields '0', entry 1 holds
        // 2 and yields '1'.
        for (int d = 0; d < 10; ++d) scanToCode[kDigitScans[d]] = static_cast<uint8_t>('0' + d);
        for (int l = 0; l < 26; ++l) scanToCode[kLetterScans[l]] = static_cast<uint8_t>('a' + l);
        for (int i = 0; i < kNumNamedKeys; ++i) {
            // Rows with scan code 0 are left out, so slot 0 stays unknown instead of taking a
            // generic code.
            if (kNamedKeys[i].scan) scanToCode[kNamedKeys[i].scan] = static_cast<uint8_t>(kNamedKeys[i].code);
            // Insertion sort by byte-wise name order, for the binary search.
            int j = i;
            for (; j > 0 && std::strcmp(byName[j - 1]->name, kNamedKeys[i].name) > 0; --j) byName[j] = byName[j - 1];
            byName[j] = &kNamedKeys[i];
        }
    }
};

// The tables are built at the first call, so a Keyboard constructed during static initialisation,
// as the global one is, finds them ready.
const KeyTables& Tables() {
    static const KeyTables tables;
    return tables;
}

// Compares bytes, the order byName is sorted in, so case matters: "F1" does not match "f1".
int CompareName(const void* key, const void* element) {
    return std::strcmp(static_cast<const char*>(key), (*static_cast<const NamedKey* const*>(element))->name);
}

bool IsValidCode(int code) { return code >= 0 && code <= 255; }

}  // namespace

Keyboard::Keyboard() {
    Tables();
    Reset();
}

// Clearing pending too makes a key that is still held count as up; its next key-down event, even
// an auto-repeat, strikes it anew.
void Keyboard::Reset() {
    current = State();
    pending = State();
}

void Keyboard::HandleMessage(const platform::WindowMessage& message) {
    if (message.kind != platform::WindowMessageKind::kInput) return;
    platform::InputEvent event;
    if (platform::TranslateInputEvent(message.nativeEvent, &event)) HandleEvent(event);
}

// Entries beyond the queue's room are dropped.
void Keyboard::Type(int entry) {
    if (pending.typedCount < kMaxTyped) pending.typed[pending.typedCount++] = static_cast<uint16_t>(entry);
}

void Keyboard::TakeLocks(const platform::InputEvent& event, int code) {
    // Lock bits the event knows are taken from it, the others stay. If it knows only that caps
    // lock is off, caps is cleared and scroll lock is kept.
    pending.locks = (pending.locks & ~event.lockKnown) | (event.locks & event.lockKnown);
    // Only a fresh press may toggle a lock, so this has to run before HandleEvent marks the key as
    // down.
    if (event.kind != platform::InputEventKind::kKeyDown || event.repeat || pending.down[code]) return;
    if (code == kKeyCapsLock && !(event.lockKnown & platform::kLockCaps)) pending.locks ^= platform::kLockCaps;
    if (code == kKeyScrollLock && !(event.lockKnown & platform::kLockScroll)) pending.locks ^= platform::kLockScroll;
}

void Keyboard::HandleEvent(const platform::InputEvent& event) {
    using platform::InputEventKind;
    switch (event.kind) {
    case InputEventKind::kKeyDown: {
        // The mask keeps nine bits, the extended bit included, so the index stays within the 512
        // entries.
        int code = Tables().scanToCode[event.scanCode & 0x1FF];
        TakeLocks(event, code);
        // An auto-repeat finds the key down already and strikes nothing.
        if (!pending.down[code]) {
            pending.down[code] = true;
            pending.struck[code] = true;
        }
        // The key's number goes into the high byte with a low byte of 0, which sets it apart from
        // single-byte characters.
        if (event.navigationKey) Type(event.navigationKey << 8);
        if (event.controlChar) Type(event.controlChar);
        break;
    }
    case InputEventKind::kKeyUp: {
        int code = Tables().scanToCode[event.scanCode & 0x1FF];
        TakeLocks(event, code);
        // The strike stays: a key pressed and released between two updates is still reported as
        // struck once.
        pending.down[code] = false;
        // Either shift key going up releases both.
        if (code == kKeyLeftShift || code == kKeyRightShift) {
            pending.down[kKeyLeftShift] = false;
            pending.down[kKeyRightShift] = false;
        }
        break;
    }
    case InputEventKind::kText:
        for (int i = 0; i < event.numChars; ++i) {
            int c = event.chars[i];
            if (c > 255) {
                // Without double-byte input only single-byte characters are taken; with it, a character
                // whose high byte is a navigation key's number would read as that key, so it is dropped.
                if (!multibyte || ((c >> 8) >= platform::kNavPageUp && (c >> 8) <= platform::kNavDelete)) continue;
            }
            Type(c);
        }
        break;
    default: break;
    }
}

void Keyboard::Update() {
    // All unmapped keys share this code. Clearing it before the copy keeps them from counting as
    // any key or turning up in GetStruck.
    pending.down[kKeyUnknown] = false;
    pending.struck[kKeyUnknown] = false;
    // Copied before the generic codes are added: no key-up event clears those, so in pending they
    // would stay down for good.
    current = pending;
    for (const GenericKey& g : kGenericKeys) {
        // A strike also sets down, as the key may be up again already. Pressing right shift while
        // left shift is held strikes shift (131) again.
        if (current.struck[g.a] || current.struck[g.b]) {
            current.struck[g.code] = true;
            current.down[g.code] = true;
        } else if (current.down[g.a] || current.down[g.b]) {
            current.down[g.code] = true;
        }
    }
    // Every bit but bit 0, which is the any-key code itself.
    std::bitset<256> others = ~std::bitset<256>(1);
    current.down[kKeyAny] = (current.down & others).any();
    current.struck[kKeyAny] = (current.struck & others).any();
    // A strike or typed entry thus lasts for one update; down and locks persist until events
    // change them.
    pending.struck.reset();
    pending.typedCount = 0;
}

// Pending is left alone, so a key still held is down again after the next Update, but not struck.
// Only the any-key code empties the typed queue.
void Keyboard::Spend(int code) {
    if (code == kKeyAny) {
        current.down.reset();
        current.struck.reset();
        current.typedCount = 0;
        return;
    }
    if (!IsValidCode(code)) return;
    current.down[code] = current.struck[code] = false;
    // Spending one member of a family spends all three: code 13 also clears 68 and 128, or a
    // binding to the generic enter would still fire.
    for (const GenericKey& g : kGenericKeys) {
        if (code != g.code && code != g.a && code != g.b) continue;
        for (int family : {g.code, g.a, g.b}) current.down[family] = current.struck[family] = false;
    }
    // The any-key bits are worked out again from what is left; bit 0 is masked out, since its old
    // value would keep itself set.
    std::bitset<256> others = ~std::bitset<256>(1);
    current.down[kKeyAny] = (current.down & others).any();
    current.struck[kKeyAny] = (current.struck & others).any();
}

// Testing struck as well lets a short tap, released before the update, count as down for that
// pass.
bool Keyboard::IsDown(int code) const { return IsValidCode(code) && (current.down[code] || current.struck[code]); }

bool Keyboard::IsStruck(int code) const { return IsValidCode(code) && current.struck[code]; }

// Code 0 is passed over, as it is set along with any other strike. When the main enter key is
// struck, the search from the top finds 128 and the one from the bottom 13.
int Keyboard::GetStruck(bool fromTop) const {
    if (fromTop) {
        for (int code = 255; code >= 1; --code)
            if (current.struck[code]) return code;
    } else {
        for (int code = 1; code <= 255; ++code)
            if (current.struck[code]) return code;
    }
    return 0;
}

int Keyboard::GetTyped(int i) const {
    // Entries are unsigned 16-bit values, so -1 cannot be mistaken for one.
    if (i < 0 || i >= current.typedCount) return -1;
    return current.typed[i];
}

const char* Keyboard::KeyName(int code) {
    // Each name takes two bytes, so '3' is at offset 6. The literal is split because a digit right
    // after \0 would be read as part of an octal escape.
    static const char kDigits[] =
        "0\0"
        "1\0"
        "2\0"
        "3\0"
        "4\0"
        "5\0"
        "6\0"
        "7\0"
        "8\0"
        "9";
    static const char kLetters[] = "a\0b\0c\0d\0e\0f\0g\0h\0i\0j\0k\0l\0m\0n\0o\0p\0q\0r\0s\0t\0u\0v\0w\0x\0y\0z";
    if (code >= '0' && code <= '9') return kDigits + 2 * (code - '0');
    if (code >= 'a' && code <= 'z') return kLetters + 2 * (code - 'a');
    for (const NamedKey& key : kNamedKeys)
        if (key.code == code) return key.name;
    return "unknownkey";
}

int Keyboard::KeyCode(const char* name) {
    if (!name || !name[0]) return kKeyUnknown;
    // A single digit or lower-case letter is its own code: "f" gives 102, while "f1" goes to the
    // table and gives 1.
    if (!name[1] && ((name[0] >= '0' && name[0] <= '9') || (name[0] >= 'a' && name[0] <= 'z'))) return name[0];
    int index = 0;
    const KeyTables& tables = Tables();
    bool found = BinarySearch(tables.byName, kNumNamedKeys, sizeof tables.byName[0], name, CompareName, &index);
    return found ? tables.byName[index]->code : kKeyUnknown;
}

// A generic code is answered with its first key: enter (128) becomes 13, whose scan code is 28. 0
// means there is none.
int Keyboard::ScanCodeOf(int code) {
    for (const GenericKey& g : kGenericKeys)
        if (g.code == code) code = g.a;
    // The unknown code has to be refused here, since it would match the first unmapped slot.
    if (!IsValidCode(code) || code == kKeyAny || code == kKeyUnknown) return 0;
    const KeyTables& tables = Tables();
    for (int scan = 1; scan < 512; ++scan)
        if (tables.scanToCode[scan] == code) return scan;
    return 0;
}
