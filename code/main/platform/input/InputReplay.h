#pragma once
// Timed keyboard and mouse events read from a text file and handed to the window's event queue as the
// window system would send them, so the whole input path (translation, the frame's scaling, the engine's
// keyboard and mouse states) takes them like a player's. Headless runs and tests play the game with it.
//
// One event a line: a delay in seconds after the event before it (the first: after the replay starts),
// then what happens; '#' starts a comment, blank lines are passed over.
//   0.5 key f12            a key struck (down and up); keys by the engine's names
//   0   keydown lalt       a key pressed (keyup: released)
//   0   move 512 384       the mouse moved to a point of the game's frame
//   1   click left 300 200 moved there, pressed and released (left, right, middle)
//   0   down right         a button pressed where the mouse is (up: released); a point may follow
//   0   wheel up           the wheel turned (up: away from the user; down)
//   0   text rosa          a word typed (UTF-8, at most 31 bytes), as the window system gives typed text
// The file is read on as it grows: a line added later counts its delay from when it was read, unless
// the event before it is still to come, so a running test can append what to do next.

#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ReplayAction { kKeyDown, kKeyUp, kMove, kButtonDown, kButtonUp, kWheel, kText };

struct ReplayEvent {
    double delay = 0;  // seconds after the event before it
    ReplayAction action = ReplayAction::kMove;
    int scanCode = 0;  // keys: set-1 scan code, plus 256 for the extended keys
    int button = 0;    // buttons: 1 left, 2 right, 4 middle
    bool hasPoint = false;
    int x = 0, y = 0;  // the point in the game's frame (moves, and buttons with hasPoint)
    int wheel = 0;     // +1 away from the user, -1 toward
    std::string text;  // typed text: UTF-8, as the window system hands a typed word over
};

// The set-1 scan code (+256 extended) of a key name; 0 for a name that is no key.
using KeyNameResolver = int (*)(const char* name);

// Reads one line (without its line break) into its events, appended to out: a click gives three, a
// struck key two, a comment or blank line none. False, with the reason in error and nothing appended,
// for a line that is not an event.
bool ParseReplayLine(std::string_view line, KeyNameResolver resolveKey, std::vector<ReplayEvent>* out,
                     std::string* error);

class InputReplay {
public:
    InputReplay() = default;
    ~InputReplay();
    InputReplay(const InputReplay&) = delete;
    InputReplay& operator=(const InputReplay&) = delete;

    // False when the file cannot be read; the replay then has nothing to give.
    bool Open(const char* path, KeyNameResolver resolveKey);
    bool IsOpen() const { return file != nullptr; }

    // At 'now' (seconds, any clock that only moves forward): reads what the file gained, then pushes
    // every event that is due into the window's event queue. Lines that are no event are passed over,
    // each described (with the file and line number) in problems.
    void Feed(double now, void* window, std::vector<std::string>* problems);

    // Events read and not yet given.
    size_t Pending() const { return queue.size(); }

private:
    struct Queued {
        ReplayEvent event;
        double readAt = 0;
    };
    void ReadMore(double now, std::vector<std::string>* problems);
    void Push(const ReplayEvent& event, void* window);

    std::FILE* file = nullptr;
    std::string path;
    KeyNameResolver resolveKey = nullptr;
    std::string partial;    // the start of a line whose end has not been written yet
    bool skipping = false;  // inside a line too long to be an event, until its end
    int lineNumber = 0;
    std::deque<Queued> queue;
    bool started = false;
    double lastGiven = 0;  // when the last event was given (the replay's start before the first)
    int heldButtons = 0;
    int heldModifiers = 0;  // SDL's modifier bits of the keys the replay holds
    int mouseX = 0, mouseY = 0;
};

}  // namespace platform
