/*
 * Reads and checks the arguments of host functions and raises the script error for a bad one. The
 * Check and Get functions for numbers and vectors build on ToNumber, while ScriptArgError finds
 * the calling script's file and line for the message. Indices are expected to count from the
 * bottom of the stack.
 */
#include "script/ScriptArgs.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

void FormatScriptArgError(char* out, size_t size, const char* function, int index, const char* reason, const char* file,
                          int line) {
    if (size == 0) return;
    // The smaller of the buffer and the message limit applies; snprintf cuts the text there and
    // still terminates it.
    size_t limit = size < static_cast<size_t>(kMaxArgErrorText) + 1 ? size : static_cast<size_t>(kMaxArgErrorText) + 1;
    if (reason)
        std::snprintf(out, limit, "bad argument #%d to \"%s\" (%s)\nfile %s, line %d", index, function, reason, file,
                      line);
    else
        std::snprintf(out, limit, "bad argument #%d to \"%s\"\nfile %s, line %d", index, function, file, line);
}

void ScriptArgError(lua4::State* state, int index, const char* reason) {
    ScriptArgErrorAs(state, lua4::HostFunctionName(state), index, reason);
}

void ScriptArgErrorAs(lua4::State* state, const char* function, int index, const char* reason) {
    if (!function) function = "?";
    // Level 1 is the script function that made the call; a host function called straight from the
    // engine has none, and then names no file.
    lua4::FrameInfo info;
    const char* file = "?";
    int line = -1;
    if (lua4::GetFrameInfo(state, 1, info)) {
        // Lua marks a chunk loaded from a file with a leading '@', which is skipped; for other
        // chunks the file stays "?".
        if (info.source && info.source[0] == '@') file = info.source + 1;
        line = info.currentLine;
    }
    char message[kMaxArgErrorText + 1];
    FormatScriptArgError(message, sizeof message, function, index, reason, file, line);
    lua4::Error(state, message);
}

double GetNumberArg(lua4::State* state, int index, int top) {
    if (index > top) ScriptArgError(state, index, nullptr);
    double v = lua4::ToNumber(state, index);
    // ToNumber gives 0 for a value that is no number, so just a 0 needs the second look.
    if (v == 0 && !lua4::IsNumber(state, index)) ScriptArgError(state, index, nullptr);
    return v;
}

// On failure out may be partly filled: a table with x = 1 and no y returns false with out[0]
// already 1.
bool GetVectorArg(lua4::State* state, double out[3], int index, int top) {
    out[0] = out[1] = out[2] = 0;
    if (lua4::IsTable(state, index)) {
        static const char* const kFields[3] = {"x", "y", "z"};
        for (int i = 0; i < 3; ++i) {
            lua4::PushString(state, kFields[i]);
            lua4::GetTable(state, index);
            double v = lua4::ToNumber(state, -1);
            bool number = v != 0 || lua4::IsNumber(state, -1);
            lua4::SetTop(state, -2);
            if (!number) return false;
            out[i] = v;
        }
        return true;
    }
    // Three loose numbers must all lie within top: index 2 needs at least 4 arguments.
    if (index + 2 > top) return false;
    for (int i = 0; i < 3; ++i) {
        double v = lua4::ToNumber(state, index + i);
        if (v == 0 && !lua4::IsNumber(state, index + i)) return false;
        out[i] = v;
    }
    return true;
}

void CheckVectorArg(lua4::State* state, double out[3], int index, int top, bool tableOnly) {
    if (index > top || (tableOnly && !lua4::IsTable(state, index)) || !GetVectorArg(state, out, index, top))
        ScriptArgError(state, index, nullptr);
}

// Expects the table on top of the stack; under the pushed key and value it is at -3.
void SetVectorFields(lua4::State* state, const double v[3]) {
    static const char* const kFields[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        lua4::PushString(state, kFields[i]);
        lua4::PushNumber(state, v[i]);
        lua4::SetTable(state, -3);
    }
}

int TruncateToInt(double v) {
    if (!(v == v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

int GetIntArg(lua4::State* state, int index, int top) { return TruncateToInt(GetNumberArg(state, index, top)); }

uint32_t ChannelByte(double v) {
    double scaled = v * 255;
    // The negated test catches NaN along with zero and negatives.
    if (!(scaled > 0)) return 0;
    if (scaled >= 255) return 255;
    return static_cast<uint32_t>(scaled);
}

// Joins without separators, so "a" and 1 give "a1". The out buffer needs max + 1 bytes.
size_t JoinScriptArgs(lua4::State* state, int first, char* out, size_t max) {
    int top = lua4::GetTop(state);
    size_t used = 0;
    for (int i = first; i <= top; ++i) {
        lua4::GetGlobal(state, "tostring");
        lua4::PushValue(state, i);
        if (lua4::Call(state, 1, 1) == lua4::kOk && lua4::IsString(state, -1)) {
            size_t n = std::min(lua4::StrLen(state, -1), max - used);
            std::memcpy(out + used, lua4::ToString(state, -1), n);
            used += n;
        }
        lua4::SetTop(state, top);  // a failed call leaves no result
    }
    out[used] = '\0';
    return used;
}
