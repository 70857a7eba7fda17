#pragma once
// What a Lua 4 state asks of the program that hosts it. Unlike an engine library's hooks these are no
// globals: the host hands its record to each state it opens (SetHooks), and a test may hand its own. In
// the engine every field is filled by script (the script host), for the one state it opens.

namespace lua4 {

// The host's part in what scripts do to the process and its files; every member may be null, which keeps
// the standalone behaviour (exit ends the process at once, files anywhere, temporary files in $TMPDIR or
// /tmp, diagnostics to standard error).
struct Hooks {
    // exit(n): the host asks for its own shutdown and ends with status n afterwards. The script stops
    // there: from then on script code fails silently (see InterruptScripts).
    void (*exit)(int status) = nullptr;
    // True when a script may create, change, rename or remove the file at path (as the script wrote it);
    // false refuses it as a failed open.
    bool (*mayWrite)(const char* path) = nullptr;
    // The folder tmpname makes its files in; they are removed when the state closes.
    const char* tempFolder = nullptr;
    // A line for the host's log about what the scripts cannot be told: an error of the error reporter
    // itself, a file that could not be read.
    void (*log)(const char* line) = nullptr;
};

}  // namespace lua4
