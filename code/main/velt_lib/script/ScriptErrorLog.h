#pragma once
// "script_error.log": every script error is appended there for players and script authors to read.

// Appends one entry: a line of 64 dashes, "Date: MM/DD/YY Time: HH:MM:SS", then the message unchanged.
// The file lives in the game folder, or under $XDG_DATA_HOME/veltrane/ when the game folder is not
// writable; when neither opens, the entry is skipped. True when it was written.
bool AppendScriptErrorLog(const char* message);
