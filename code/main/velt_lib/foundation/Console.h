#pragma once
// The on-screen console: a ring of recent lines drawn over the frame, newest at the bottom. Every
// subsystem prints to it through `console`; the script host puts it into its error state, which stops
// the game's per-frame update and keeps the error on the screen. With cheats on, Tab opens it for typing
// a line, with editing keys, scrolling and a history of typed lines read from "History.txt" at start.

#include <cstdint>

class InputFrame;
class Keyboard;
class DeviceContext;
class RenderDevice;

// Text lines in one fixed character pool, oldest dropped first: adding a line never allocates, so the
// console can take any amount of output.
class TextRing {
public:
    TextRing() = default;
    ~TextRing() { Free(); }
    TextRing(const TextRing&) = delete;
    TextRing& operator=(const TextRing&) = delete;

    // One block for maxLines line starts and poolSize characters; a failed allocation leaves no storage.
    void Alloc(int maxLineCount, int poolCharCount);
    void Free();
    // Drops every line; the storage stays.
    void Clear();
    // Stores the text (cut to poolSize - 1 characters), dropping the oldest lines to make room.
    void Add(const char* text);
    // The same for the first length characters of text (which need not be terminated there).
    void Add(const char* text, int length);
    // The k-th line back from the newest (0 = newest); null outside 0..count - 1.
    const char* GetLine(int k) const;

    int Count() const { return count; }
    int MaxLines() const { return maxLines; }
    int PoolSize() const { return poolSize; }
    bool HasStorage() const { return pool != nullptr; }

private:
    int* offsets = nullptr;  // start of each slot's line in the pool; the block's owner
    int head = 0;            // the slot the next line goes to
    int count = 0;
    int maxLines = 0;
    char* pool = nullptr;
    int poolSize = 0;
    int writePos = 0;  // where the next line's text goes
    int limit = 0;     // end of the free run from writePos: the oldest line in the way, or poolSize
};

class Console {
public:
    enum State { kClosed = 0, kTyping = 1, kScriptError = 2 };
    static constexpr int kMaxEdit = 255;
    static constexpr int kScrollStep = 30;

    Console() = default;

    // The printed lines get maxLines lines in poolSize characters; the history 128 lines in 2048.
    void Init(int maxLines, int poolSize);
    void Free();
    // Empties the printed lines; the history stays.
    void Clear();
    // Each part of the text up to a line end is one line (cut to 1023 characters); what follows the
    // last line end is a line too, so a text ending in a line end adds an empty line.
    void Print(const char* text);
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Typed lines, one per line of the file, oldest first; a missing file adds nothing.
    void LoadHistory(const char* path);

    // Once per pass, first thing in the game's update: Tab, typing, editing, scrolling, history, heard over
    // the frame (the line entered spends its keys and clicks).
    void HandleKeys(const InputFrame& input);
    // The lines over the rectangle, newest at the bottom, and the edit line below them while typing.
    void Draw(DeviceContext* pDC, int x, int y, int width, int height);
    // Whether the overlay has anything to show.
    bool IsVisible() const { return lines.Count() > 0 || state == kTyping; }
    // Once per frame over everything else: Draw over the whole screen, through the device's context.
    void DrawOverlay(RenderDevice* pDevice);

    // Entered on a script error, and never left.
    void SetScriptError() { state = kScriptError; }
    int GetState() const { return state; }
    int NumLines() const { return lines.Count(); }
    const char* Line(int fromNewest) const { return lines.GetLine(fromNewest); }
    const TextRing& History() const { return history; }
    const char* EditLine() const { return edit; }
    int Cursor() const { return cursor; }
    int Scroll() const { return scroll; }

private:
    void SetEditLine(const char* text);
    void HandleNavigation(int key, const Keyboard& keys);
    void Enter(const InputFrame& input);

    TextRing lines;
    TextRing history;
    int state = kClosed;
    char edit[kMaxEdit + 1] = {};
    int cursor = 0;
    int historyIndex = 0;  // 0: the newest history line is the next one up
    bool historyUp = false;
    int scroll = 0;  // lines the view is scrolled back
};

extern Console* console;
