/*
 * Gives scripts a message box, a way to quit, keyboard and mouse input, and a small profiler.
 * Input questions go to the InputFrame of the current pass, after key and button names have been
 * turned into codes and masks. The profiler keeps its figures in a global script table, one entry
 * per name, and EnterAt and LeaveAt serve both the script functions and the host's ProfileEnter
 * and ProfileLeave. ScriptCutscene and ScriptChoice stand outside the table and set global mode
 * flags.
 */
#include "script/CoreFunctions.h"

#include <cstring>

#include "device_api/RenderDevice.h"
#include "foundation/AppState.h"
#include "foundation/Clock.h"
#include "foundation/FoundationHooks.h"
#include "foundation/InputFrame.h"
#include "foundation/Keyboard.h"
#include "graphics/DisplayMode.h"
#include "platform/window/Window.h"
#include "script/ScriptArgs.h"

namespace {

// The message buffer is one character larger, which leaves room for the terminating zero.
constexpr size_t kMaxMessageText = 2047;
const char* const kProfileTable = "_profile";

// The scripts' truth values: nil is false in Lua 4, and any other value, even 0, is true. A false
// flag must therefore be nil, not 0.
void PushFlag(lua4::State* state, bool flag) {
    if (flag)
        lua4::PushNumber(state, 1);
    else
        lua4::PushNil(state);
}

// The scripts hear the input of the pass in progress, as the shell hands it in.
const InputFrame& Input() { return InputFrame::Pass(); }

// Used after the message box, which blocks the game: input gathered around it is marked spent, and
// the frame timer is reset if that hook is set.
void ResetInput() {
    Input().SpendKeys();
    Input().SpendMouse();
    if (foundationHooks.resetFrameTimer) foundationHooks.resetFrameTimer();
}

int MsgBox(lua4::State* state) {
    // Full screen shows no box: a message box would drop the game out of its display mode, or stay
    // hidden behind the game's topmost window on the desktop's full screen while the game waits for it.
    if (renderDevice && (renderDevice->mode >= 0 || renderDevice->scaled)) return 0;
    char text[kMaxMessageText + 1];
    JoinScriptArgs(state, 1, text, kMaxMessageText);
    int button = platform::ShowNativeOkCancelBox(text, "LUA Message");
    // Button 2 only requests the quit; the call still finishes, and the script gets the button
    // number.
    if (button == 2) RequestQuit();
    ResetInput();
    lua4::PushNumber(state, button);
    return 1;
}

int ResetTimer(lua4::State*) {
    ResetInput();
    return 0;
}

// Quitting goes the normal way: the shell ends the program after this frame, with status 0.
int Exit(lua4::State*) {
    RequestQuit();
    return 0;
}

int KeyArg(lua4::State* state) {
    if (lua4::GetTop(state) < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    int code = ParseKeyArg(lua4::ToString(state, 1));
    // An unknown name is a script error, not a key that is never down, so a misspelt name shows at
    // once.
    if (code == kKeyUnknown) ScriptArgError(state, 1, "invalid key name");
    return code;
}

int KbdIs(lua4::State* state) {
    PushFlag(state, Input().KeyDown(KeyArg(state)));
    return 1;
}

int KbdStruck(lua4::State* state) {
    PushFlag(state, Input().KeyStruck(KeyArg(state)));
    return 1;
}

int KbdGetStruck(lua4::State* state) {
    // Only a real number 0 selects this; the string "0" has another type and counts as no
    // argument.
    bool lowest =
        lua4::GetTop(state) >= 1 && lua4::GetType(state, 1) == lua4::kTypeNumber && lua4::ToNumber(state, 1) == 0;
    int code = Input().StruckKey(!lowest);
    // With no key struck the function returns no value at all, which a script reads as nil.
    if (code == 0) return 0;
    lua4::PushString(state, Keyboard::KeyName(code));
    return 1;
}

int KbdReset(lua4::State*) {
    Input().SpendKeys();
    return 0;
}

int KbdUseMB(lua4::State* state) {
    // Without a number the setting is left alone, so the call is a plain query; either way the
    // present setting is returned.
    if (lua4::GetTop(state) >= 1 && lua4::GetType(state, 1) == lua4::kTypeNumber)
        Input().SetMultibyte(lua4::ToNumber(state, 1) != 0);
    PushFlag(state, Input().Multibyte());
    return 1;
}

int ButtonArg(lua4::State* state) {
    if (lua4::GetTop(state) < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    int mask = ParseButtonArg(lua4::ToString(state, 1));
    // Only a negative mask is an error, because 0 is the valid mask of "anybutton".
    if (mask < 0) ScriptArgError(state, 1, "invalid button name");
    return mask;
}

int MouseIs(lua4::State* state) {
    PushFlag(state, Input().MouseDown(ButtonArg(state)));
    return 1;
}

int MouseStruck(lua4::State* state) {
    PushFlag(state, Input().MouseStruck(ButtonArg(state)));
    return 1;
}

int MouseDblClk(lua4::State* state) {
    PushFlag(state, Input().DoubleClicked(ButtonArg(state)));
    return 1;
}

int MouseGetXY(lua4::State* state) {
    lua4::PushNumber(state, Input().X());
    lua4::PushNumber(state, Input().Y());
    return 2;
}

int MouseSetXY(lua4::State* state) {
    int top = lua4::GetTop(state);
    int x = GetIntArg(state, 1, top);
    int y = GetIntArg(state, 2, top);
    Input().MoveMouse(x, y, mainWindow);
    return 0;
}

int MouseReset(lua4::State*) {
    Input().SpendMouse();
    return 0;
}

// The table "_profile" on the stack. A script that put something else there gets a new, empty table.
int PushProfileTable(lua4::State* state) {
    lua4::GetGlobals(state);
    int globals = lua4::GetTop(state);
    lua4::PushString(state, kProfileTable);
    lua4::RawGet(state, globals);
    if (!lua4::IsTable(state, -1)) {
        // Takes the value that is no table off the stack before the new table is stored and
        // fetched again.
        lua4::SetTop(state, -2);
        lua4::PushString(state, kProfileTable);
        lua4::NewTable(state);
        lua4::RawSet(state, globals);
        lua4::PushString(state, kProfileTable);
        lua4::RawGet(state, globals);
    }
    // Removing the globals from below moves the profile table down one place, so its index is
    // taken only afterwards.
    lua4::Remove(state, globals);
    return lua4::GetTop(state);
}

// Reads without tag methods and leaves the stack as it was. The table index must be absolute,
// since the pushed key would shift a relative one. A missing field reads as 0.
double RawNumberField(lua4::State* state, int table, const char* field) {
    lua4::PushString(state, field);
    lua4::RawGet(state, table);
    double v = lua4::ToNumber(state, -1);
    lua4::SetTop(state, -2);
    return v;
}

void RawSetNumber(lua4::State* state, int table, const char* field, double v) {
    lua4::PushString(state, field);
    lua4::PushNumber(state, v);
    lua4::RawSet(state, table);
}

// The entry of the name (the value at index nameIndex) in the profile table, or 0 when it is not a table.
int PushProfileEntry(lua4::State* state, int profile, int nameIndex) {
    lua4::PushValue(state, nameIndex);
    lua4::RawGet(state, profile);
    // A found entry stays on the stack for the caller; on 0 the stack is back as it was.
    if (lua4::IsTable(state, -1)) return lua4::GetTop(state);
    lua4::SetTop(state, -2);
    return 0;
}

void EnterAt(lua4::State* state, int nameIndex, double now) {
    int profile = PushProfileTable(state);
    int entry = PushProfileEntry(state, profile, nameIndex);
    if (!entry) {
        // A nil name fails here with the interpreter's own error for a nil index.
        lua4::PushValue(state, nameIndex);
        lua4::NewTable(state);
        lua4::RawSet(state, profile);
        entry = PushProfileEntry(state, profile, nameIndex);
        RawSetNumber(state, entry, "count", 0);
        RawSetNumber(state, entry, "ttime", 0);
    }
    // Only the latest start is kept: entering the same name at 10 and again at 12 leaves 12, so
    // nested runs of one name are not timed separately.
    RawSetNumber(state, entry, "_time", now);
}

void LeaveAt(lua4::State* state, int nameIndex, double now) {
    int profile = PushProfileTable(state);
    RawSetNumber(state, profile, "_time", now);
    if (lua4::IsNil(state, nameIndex)) {
        // A nil name is a nil index, as in ProfEnter: the interpreter's own error, raised by the same store.
        lua4::PushNil(state);
        lua4::NewTable(state);
        lua4::RawSet(state, profile);
    }
    int entry = PushProfileEntry(state, profile, nameIndex);
    // A name that was never entered has no entry, and leaving it adds nothing.
    if (!entry) return;
    // With count 2, ttime 1.5 and _time 10.0, leaving at 10.25 gives count 3 and ttime 1.75.
    RawSetNumber(state, entry, "count", RawNumberField(state, entry, "count") + 1);
    RawSetNumber(state, entry, "ttime",
                 RawNumberField(state, entry, "ttime") + (now - RawNumberField(state, entry, "_time")));
}

int ProfEnter(lua4::State* state) {
    // Pads the stack with nil so that index 1 exists; the nil name then raises the interpreter's
    // error in EnterAt.
    if (lua4::GetTop(state) < 1) lua4::SetTop(state, 1);
    EnterAt(state, 1, GetTime());
    return 0;
}

int ProfLeave(lua4::State* state) {
    // The clock is read before any table work, so the profiler's own lookups are not added to the
    // measured time.
    double now = GetTime();
    if (lua4::GetTop(state) < 1) lua4::SetTop(state, 1);
    LeaveAt(state, 1, now);
    return 0;
}

// A number, or a string that converts to one.
bool ModeArg(lua4::State* state) { return lua4::GetTop(state) >= 1 && lua4::IsNumber(state, 1); }

const ScriptFunctionDef kCoreFunctions[] = {
    {"MsgBox", MsgBox},
    {"ResetTimer", ResetTimer},
    {"Exit", Exit},
    {"KbdIs", KbdIs},
    {"KbdStruck", KbdStruck},
    {"KbdGetStruck", KbdGetStruck},
    {"KbdReset", KbdReset},
    {"KbdUseMB", KbdUseMB},
    {"MouseIs", MouseIs},
    {"MouseStruck", MouseStruck},
    {"MouseDblClk", MouseDblClk},
    {"MouseGetXY", MouseGetXY},
    {"MouseSetXY", MouseSetXY},
    {"MouseReset", MouseReset},
    {"ProfEnter", ProfEnter},
    {"ProfLeave", ProfLeave},
};

}  // namespace

std::span<const ScriptFunctionDef> CoreScriptFunctions() { return kCoreFunctions; }

int ScriptCutscene(lua4::State* state) {
    // Only the presence of a number counts, not its value: 0 turns the mode on too, while nil or
    // no argument turns it off.
    cutsceneMode = ModeArg(state);
    return 0;
}

int ScriptChoice(lua4::State* state) {
    choiceMode = ModeArg(state);
    return 0;
}

int ParseKeyArg(const char* name) {
    int code = Keyboard::KeyCode(name);
    if (code != kKeyUnknown) return code;
    // One listed punctuation character stands for its own code, so "[" gives 91. The test for an
    // empty name is needed because strchr also finds the terminating zero.
    if (name && name[0] != '\0' && name[1] == '\0' && std::strchr(" ',-./;=[\\]`", name[0])) return name[0];
    return kKeyUnknown;
}

int ParseButtonArg(const char* name) {
    static const struct {
        const char* name;
        int mask;
    } kButtons[] = {{"anybutton", 0},          {"lbutton", kMouseLeft},    {"rbutton", kMouseRight},
                    {"mbutton", kMouseMiddle}, {"wheelup", kMouseWheelUp}, {"wheeldown", kMouseWheelDown}};
    if (!name) return -1;
    for (const auto& button : kButtons)
        if (std::strcmp(name, button.name) == 0) return button.mask;
    return -1;
}

void ProfileEnter(lua4::State* state, const char* name, double now) {
    int top = lua4::GetTop(state);
    lua4::PushString(state, name);
    // The name lies at top + 1, an absolute index that stays right while EnterAt pushes more.
    // EnterAt leaves its tables on the stack, and SetTop then drops them with the name.
    EnterAt(state, top + 1, now);
    lua4::SetTop(state, top);
}

void ProfileLeave(lua4::State* state, const char* name, double now) {
    int top = lua4::GetTop(state);
    lua4::PushString(state, name);
    LeaveAt(state, top + 1, now);
    lua4::SetTop(state, top);
}
