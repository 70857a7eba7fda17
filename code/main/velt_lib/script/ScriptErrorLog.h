#pragma once
// "script_error.log": every script error is appended there for players and script authors to read.

#include <cstddef>
#include <cstdint>

// Appends one entry: a line of 64 dashes, "Date: MM/DD/YY Time: HH:MM:SS", then the message unchanged.
// The file lives in the game folder, or under $XDG_DATA_HOME/veltrane/ when the game folder is not
// writable; when neither opens, the entry is skipped. True when it was written.
// An error repeating the last one exactly (a failing method on every access, a task failing every frame)
// is only counted; the count is written as "(repeated N more times)" before the next different entry or
// by FlushScriptErrorLog. The file keeps its last part only once it reaches kMaxScriptErrorLog bytes.
bool AppendScriptErrorLog(const char* message);
// How many entries AppendScriptErrorLog was given (repeats counted) since the program started.
uint64_t ScriptErrorLogEntries();
// Writes the pending repeat count, and forgets the last message (the scripts' state closes).
void FlushScriptErrorLog();

constexpr size_t kMaxScriptErrorLog = 1 << 20;
