// The input replay's reader over arbitrary bytes, as a file given with "-replay": every line is read with
// the engine's key names and the events given to the event queue. A line that is refused must add
// nothing; an event read must be one the replay can give (a finite delay, a point inside the frame's
// range, a known button and key). A crash or a sanitizer report is a fault.

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "foundation/Keyboard.h"
#include "platform/input/InputReplay.h"

namespace {

int EngineKeys(const char* name) { return Keyboard::ScanCodeOf(Keyboard::KeyCode(name)); }

void CheckLine(std::string_view line) {
    std::vector<platform::ReplayEvent> events;
    std::string error;
    if (!platform::ParseReplayLine(line, EngineKeys, &events, &error)) {
        if (!events.empty() || error.empty()) __builtin_trap();
        return;
    }
    for (const platform::ReplayEvent& e : events) {
        if (!std::isfinite(e.delay) || e.delay < 0) __builtin_trap();
        if (e.x < 0 || e.x >= 16384 || e.y < 0 || e.y >= 16384) __builtin_trap();
        const bool key = e.action == platform::ReplayAction::kKeyDown || e.action == platform::ReplayAction::kKeyUp;
        if (key && (e.scanCode <= 0 || e.scanCode >= 512)) __builtin_trap();
        const bool button =
            e.action == platform::ReplayAction::kButtonDown || e.action == platform::ReplayAction::kButtonUp;
        if (button && e.button != 1 && e.button != 2 && e.button != 4) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool events = SDL_Init(SDL_INIT_EVENTS) == 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (size_t at = 0; at <= input.size();) {
        const size_t end = std::min(input.find('\n', at), input.size());
        CheckLine(input.substr(at, end - at));
        at = end + 1;
    }

    // The whole reader on the bytes as a file, every event due at once.
    static const std::string path = "/tmp/InputReplayFuzz-" + std::to_string(getpid()) + ".txt";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        platform::InputReplay replay;
        if (replay.Open(path.c_str(), EngineKeys)) {
            std::vector<std::string> problems;
            replay.Feed(0, nullptr, &problems);
            replay.Feed(1e9, nullptr, &problems);
        }
        if (events) SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    return 0;
}
