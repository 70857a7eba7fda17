#pragma once
// A script callback named by a global function: the objects' events, the location's trigger areas and its
// low-life and low-energy alarms, and the GUI call their scripts through it. A one-shot handler forgets the
// name when it fires.

#include <cstdint>
#include <optional>
#include <string>

namespace lua4 {
struct State;
}

struct GuiHandler {
    // Pushes the call's arguments on the state's stack; answers how many.
    using PushArgs = int (*)(lua4::State* state, void* data);

    std::optional<std::string> name;
    uint8_t oneShot = 0;

    void Set(const char* newName, bool newOneShot);
    // A copy of the name (null: none).
    void SetName(const char* newName) { Set(newName, false); }
    void Forget();
    // Calls the global function of the name with the arguments push gives, in protected mode, no results;
    // a script error goes to the console. False without a name or without scripts; a nil global makes the
    // handler forget its name for good (false). The handler is not touched once the script runs, so the
    // script may delete its owner.
    bool Call(PushArgs push, void* data);
    // The call with one number argument (an object's id).
    bool CallWithId(int32_t id);
};
