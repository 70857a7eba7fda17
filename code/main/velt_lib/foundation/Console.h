#pragma once
// The on-screen console: printed lines, a line typed by the player, and the script-error state.
// This is its first form: lines go to the log and the state machine is kept; drawing, typing and the
// history come with input.

#include <string>
#include <vector>

class Keyboard;

class Console {
public:
    enum State { kClosed = 0, kTyping = 1, kScriptError = 2 };

    void Init(int maxLines, int maxChars);
    void Free();
    bool LoadHistory(const char* path);

    void Print(const char* text);
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    void HandleKeys(Keyboard& keys);
    void SetScriptError() { state = kScriptError; }

    int GetState() const { return state; }
    int NumLines() const { return static_cast<int>(lines.size()); }
    const std::string& Line(int fromNewest) const { return lines[lines.size() - 1 - static_cast<size_t>(fromNewest)]; }

private:
    int state = kClosed;
    int maxLines = 0;
    std::vector<std::string> lines;
};

extern Console* console;
