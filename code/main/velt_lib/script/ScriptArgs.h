#pragma once
// The checks every script function makes of its arguments, and the one message a bad argument gives:
// it names the function, the argument and the script file and line of the call.

#include <cstddef>
#include <cstdint>

#include "base/Math3D.h"
#include "lua4/Lua4.h"

// Longest argument-error text; longer ones are cut.
constexpr int kMaxArgErrorText = 499;

// "bad argument #2 to \"F\" (reason)\nfile F, line L", or without " (reason)" when reason is null.
// The file is "?" for chunks that do not come from a file. Writes at most kMaxArgErrorText characters.
void FormatScriptArgError(char* out, size_t size, const char* function, int index, const char* reason, const char* file,
                          int line);

// Raises the argument error for the script function that called the running host function. The
// function's name is the one it was registered under (its ScriptFunctionDef), so no function spells its
// own name: a script function is declared by one line of its group's table.
[[noreturn]] void ScriptArgError(lua4::State* state, int index, const char* reason);
// The same error under a name the caller makes (the method calls of "go" name "go -> method").
[[noreturn]] void ScriptArgErrorAs(lua4::State* state, const char* function, int index, const char* reason);

// The number at index (strings that convert count); a missing or non-numeric argument is an argument error.
double GetNumberArg(lua4::State* state, int index, int top);

// A number truncated toward zero and kept within int; NaN gives 0.
int TruncateToInt(double v);
// GetNumberArg truncated as TruncateToInt does.
int GetIntArg(lua4::State* state, int index, int top);

// A colour channel 0..1 as a byte: times 255, truncated; below 0 or not a number 0, above 1 255.
uint32_t ChannelByte(double v);

// "tostring" of every argument from first on, joined without separators into out (at most max
// characters and a terminating 0); an argument whose conversion fails or gives no text adds nothing (the
// failure has been reported). Answers the length.
size_t JoinScriptArgs(lua4::State* state, int first, char* out, size_t max);

// A vector at index: a table with the number fields x, y, z, or three number arguments. Raises nothing:
// false when the value is neither (what was read stays in out, the rest 0).
bool GetVectorArg(lua4::State* state, double out[3], int index, int top);

// GetVectorArg that raises the argument error (no reason) when there is no vector at index; with
// tableOnly, three loose numbers are refused too.
void CheckVectorArg(lua4::State* state, double out[3], int index, int top, bool tableOnly);

// Sets x, y, z of the table on top of the stack, which stays there.
void SetVectorFields(lua4::State* state, const double v[3]);

inline Vector3 ToVector3(const double v[3]) {
    return Vector3{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}
