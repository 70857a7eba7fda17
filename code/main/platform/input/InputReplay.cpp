/*
 * Plays input from a text file, which may still be growing, by pushing made-up SDL events. Feed is
 * called again and again with the current time: it has ReadMore cut the new bytes into lines,
 * ParseReplayLine turns each line into events, and these wait in the queue with the time they were
 * read. Feed then hands those that are due to Push, in file order. The unfinished line, the time
 * the last event was due, the mouse point and the held buttons and modifiers carry over from one
 * call to the next. Open must succeed before Feed does anything.
 */
#include "platform/input/InputReplay.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/input/InputEvents.h"
#include "platform/window/Window.h"

namespace platform {
namespace {

// Longer lines are no event: they are passed over whole, so a runaway file cannot grow the buffer.
constexpr size_t kMaxLine = 256;
// Read at most this much in one pass, so a huge file costs a little every pass and never a stall.
constexpr size_t kReadChunk = 64 * 1024;
// A day: longer delays are a typing error.
constexpr double kMaxDelay = 86400;
// The first value refused, so 16383 is the largest coordinate, as the error messages say.
constexpr int kMaxCoordinate = 16384;

// The words are views into the line, so they hold only while its characters do. A carriage return
// counts as a blank, which lets files with Windows line ends parse.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// The whole word must be the number, so "0.5s" is refused, and *delay is written only on success.
bool ReadDelay(std::string_view word, double* delay) {
    double value = 0;
    auto [end, status] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars also accepts "inf" and "nan"; a NaN would pass both range comparisons, so
    // isfinite has to catch it.
    if (status != std::errc() || end != word.data() + word.size() || !std::isfinite(value) || value < 0 ||
        value > kMaxDelay)
        return false;
    *delay = value;
    return true;
}

// *value may already hold a number when this returns false: 20000 is stored and then refused.
// Callers discard the event in that case.
bool ReadCoordinate(std::string_view word, int* value) {
    auto [end, status] = std::from_chars(word.data(), word.data() + word.size(), *value);
    return status == std::errc() && end == word.data() + word.size() && *value >= 0 && *value < kMaxCoordinate;
}

int ButtonOf(std::string_view word) {
    if (word == "left") return 1;
    if (word == "right") return 2;
    if (word == "middle") return 4;
    return 0;
}

Uint8 SdlButton(int button) {
    return button == 2 ? SDL_BUTTON_RIGHT : button == 4 ? SDL_BUTTON_MIDDLE : SDL_BUTTON_LEFT;
}

// The reverse of HeldButtons in InputEvents.cpp: 3, left and right, becomes SDL's 5.
Uint32 SdlButtonMask(int held) {
    return ((held & 1) ? SDL_BUTTON_LMASK : 0) | ((held & 2) ? SDL_BUTTON_RMASK : 0) |
           ((held & 4) ? SDL_BUTTON_MMASK : 0);
}

// Tries the SDL keys in rising order and takes the first match, so code 43 gives the backslash
// key, not its ISO twin.
SDL_Scancode NativeKeyOfScanCode(int scanCode) {
    for (int native = 0; native < SDL_NUM_SCANCODES; ++native)
        if (ScanCodeOfNativeKey(native) == scanCode) return static_cast<SDL_Scancode>(native);
    return SDL_SCANCODE_UNKNOWN;
}

// Left and right have separate bits, so letting go of one Shift leaves the other held.
int ModifierOf(SDL_Scancode key) {
    switch (key) {
    case SDL_SCANCODE_LSHIFT: return KMOD_LSHIFT;
    case SDL_SCANCODE_RSHIFT: return KMOD_RSHIFT;
    case SDL_SCANCODE_LCTRL: return KMOD_LCTRL;
    case SDL_SCANCODE_RCTRL: return KMOD_RCTRL;
    case SDL_SCANCODE_LALT: return KMOD_LALT;
    case SDL_SCANCODE_RALT: return KMOD_RALT;
    default: return 0;
    }
}

}  // namespace

// Returns true without adding events for a blank or comment line. On failure it sets *error and
// adds nothing, since each branch finishes its checks before its first push_back.
bool ParseReplayLine(std::string_view line, KeyNameResolver resolveKey, std::vector<ReplayEvent>* out,
                     std::string* error) {
    // The cut is made at any '#', even inside a word: "0 text a#b" types just "a".
    if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const std::vector<std::string_view> words = Words(line);
    if (words.empty()) return true;
    auto fail = [error](const char* why) {
        *error = why;
        return false;
    };
    ReplayEvent event;
    if (!ReadDelay(words[0], &event.delay)) return fail("the delay is not a number of seconds from 0 to 86400");
    if (words.size() < 2) return fail("no event after the delay");
    const std::string_view action = words[1];
    // Cannot wrap below zero: at least two words are certain here.
    const size_t args = words.size() - 2;

    if (action == "key" || action == "keydown" || action == "keyup") {
        if (args != 1) return fail("a key event names one key");
        const std::string name(words[2]);
        // Without a resolver each key name fails as unknown.
        event.scanCode = resolveKey ? resolveKey(name.c_str()) : 0;
        if (event.scanCode <= 0) return fail("no such key");
        event.action = action == "keyup" ? ReplayAction::kKeyUp : ReplayAction::kKeyDown;
        out->push_back(event);
        // The delay counts once: "0.5 key a" presses after half a second and releases at the same
        // due time.
        if (action == "key") {
            event.delay = 0;
            event.action = ReplayAction::kKeyUp;
            out->push_back(event);
        }
        return true;
    }
    if (action == "move") {
        if (args != 2 || !ReadCoordinate(words[2], &event.x) || !ReadCoordinate(words[3], &event.y))
            return fail("a move gives a point: two whole numbers from 0 to 16383");
        event.action = ReplayAction::kMove;
        event.hasPoint = true;
        out->push_back(event);
        return true;
    }
    if (action == "click" || action == "down" || action == "up") {
        event.button = args >= 1 ? ButtonOf(words[2]) : 0;
        if (!event.button) return fail("the button is left, right or middle");
        const bool needsPoint = action == "click";
        // Three arguments are a button and a point. Two, a button with half a point, fall through
        // to the error.
        if (args == 3) {
            if (!ReadCoordinate(words[3], &event.x) || !ReadCoordinate(words[4], &event.y))
                return fail("a point is two whole numbers from 0 to 16383");
            event.hasPoint = true;
        } else if (args != 1 || needsPoint) {
            return fail(needsPoint ? "a click gives a button and a point" : "a button, then a point or nothing");
        }
        if (action == "click") {
            // A click becomes move, down and up. The move carries the delay and the others have 0,
            // so "1 click left 100 50" gives all three after one second.
            ReplayEvent move = event;
            move.action = ReplayAction::kMove;
            out->push_back(move);
            event.delay = 0;
            event.action = ReplayAction::kButtonDown;
            out->push_back(event);
            event.action = ReplayAction::kButtonUp;
            out->push_back(event);
        } else {
            event.action = action == "down" ? ReplayAction::kButtonDown : ReplayAction::kButtonUp;
            out->push_back(event);
        }
        return true;
    }
    if (action == "wheel") {
        if (args != 1 || (words[2] != "up" && words[2] != "down")) return fail("the wheel turns up or down");
        event.action = ReplayAction::kWheel;
        event.wheel = words[2] == "up" ? 1 : -1;
        out->push_back(event);
        return true;
    }
    if (action == "text") {
        // The window system hands typed text over in pieces of at most 31 bytes.
        if (args != 1 || words[2].size() > 31) return fail("a text is one word of at most 31 bytes");
        event.action = ReplayAction::kText;
        // A copy is needed, because the event outlives the line buffer its words point into.
        event.text = std::string(words[2]);
        out->push_back(event);
        return true;
    }
    return fail("no such event (key, keydown, keyup, move, click, down, up, wheel, text)");
}

InputReplay::~InputReplay() {
    if (file) std::fclose(file);
}

// The old replay is dropped before the new file is tried, so after a failure file is null, the
// queue is empty and Feed returns at once.
bool InputReplay::Open(const char* name, KeyNameResolver resolver) {
    if (file) std::fclose(file);
    partial.clear();
    skipping = false;
    lineNumber = 0;
    queue.clear();
    started = false;
    heldButtons = heldModifiers = 0;
    file = name ? std::fopen(name, "rb") : nullptr;
    if (!file) return false;
    path = name;
    resolveKey = resolver;
    return true;
}

// A last line without its newline stays in partial and is parsed once the newline has been
// written.
void InputReplay::ReadMore(double now, std::vector<std::string>* problems) {
    char buffer[4096];
    size_t total = 0;
    // Checked before each 4096-byte read, so a pass takes at most 16 full buffers.
    while (total < kReadChunk) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, file);
        total += n;
        for (size_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (c != '\n') {
                // The 257th character marks the line as too long; the rest is passed over up to
                // the newline, where reading resumes normally.
                if (partial.size() < kMaxLine)
                    partial += c;
                else
                    skipping = true;
                continue;
            }
            ++lineNumber;
            std::vector<ReplayEvent> events;
            std::string error;
            if (skipping) {
                error = "the line is too long";
            } else if (ParseReplayLine(partial, resolveKey, &events, &error)) {
                for (const ReplayEvent& e : events) queue.push_back({e, now});
            }
            if (!error.empty() && problems)
                problems->push_back(path + " line " + std::to_string(lineNumber) + ": " + error);
            partial.clear();
            skipping = false;
        }
        if (n < sizeof buffer) break;
    }
    // At the end for now: what is written later is read next time.
    std::clearerr(file);
}

void InputReplay::Feed(double now, void* window, std::vector<std::string>* problems) {
    if (!file) return;
    // The first call sets the starting time, so the first delay runs from here and not from Open.
    if (!started) {
        started = true;
        lastGiven = now;
    }
    ReadMore(now, problems);
    while (!queue.empty()) {
        const Queued& next = queue.front();
        // An event read after the one before it was given waits its delay from its reading.
        const double due = std::max(lastGiven, next.readAt) + next.event.delay;
        // An event that is not due holds back all those behind it, which keeps the file's order.
        if (due > now) break;
        Push(next.event, window);
        // Uses the due time, not now, so late calls do not add up: an event due at 1.0 but given
        // at 1.02 still leaves the next, one second on, due at 2.0.
        lastGiven = due;
        queue.pop_front();
    }
}

void InputReplay::Push(const ReplayEvent& event, void* window) {
    SDL_Event e = {};
    const Uint32 windowId = window ? SDL_GetWindowID(static_cast<SDL_Window*>(window)) : 0;
    // The point is remembered, so a later down or up without one happens where the mouse was last
    // put.
    if (event.hasPoint) {
        mouseX = event.x;
        mouseY = event.y;
    }
    // Mouse events carry client points: the frame's point scaled as the window shows it.
    int clientX = mouseX, clientY = mouseY;
    if (window) FrameToClientPoint(window, &clientX, &clientY);
    switch (event.action) {
    case ReplayAction::kKeyDown:
    case ReplayAction::kKeyUp: {
        const bool down = event.action == ReplayAction::kKeyDown;
        const SDL_Scancode key = NativeKeyOfScanCode(event.scanCode);
        if (key == SDL_SCANCODE_UNKNOWN) return;
        // Updated before the event's modifiers are put together, so pressing Shift already reports
        // Shift and releasing it no longer does.
        if (down)
            heldModifiers |= ModifierOf(key);
        else
            heldModifiers &= ~ModifierOf(key);
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = windowId;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = key;
        e.key.keysym.sym = SDL_GetKeyFromScancode(key);
        // The held modifiers and the real lock toggles, as the window system reports them.
        e.key.keysym.mod = static_cast<Uint16>(heldModifiers | (SDL_GetModState() & (KMOD_CAPS | KMOD_NUM)));
        break;
    }
    case ReplayAction::kMove:
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowId;
        e.motion.x = clientX;
        e.motion.y = clientY;
        e.motion.state = SdlButtonMask(heldButtons);
        break;
    case ReplayAction::kButtonDown:
    case ReplayAction::kButtonUp: {
        const bool down = event.action == ReplayAction::kButtonDown;
        // Kept for later moves, which report the held buttons, so down, move, up plays as a drag.
        if (down)
            heldButtons |= event.button;
        else
            heldButtons &= ~event.button;
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = windowId;
        e.button.button = SdlButton(event.button);
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        // Always a single click, so two quick clicks in a file reach TranslateInputEvent as two
        // plain button-downs.
        e.button.clicks = 1;
        e.button.x = clientX;
        e.button.y = clientY;
        break;
    }
    case ReplayAction::kText:
        e.type = SDL_TEXTINPUT;
        e.text.windowID = windowId;
        // copy adds no terminator; the zeroed event and the byte left free provide it.
        event.text.copy(e.text.text, sizeof e.text.text - 1);
        break;
    case ReplayAction::kWheel:
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = windowId;
        e.wheel.y = event.wheel;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        break;
    }
    // SDL copies the event into its own queue, so the local one may go out of scope.
    SDL_PushEvent(&e);
}

}  // namespace platform
