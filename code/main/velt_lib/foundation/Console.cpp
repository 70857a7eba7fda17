/*
 * Runs the drop-down text console: it stores printed lines, edits a command line from typed keys
 * and draws both over the picture. Text lives in two TextRing objects, one for output and one for
 * entered commands, each dropping its oldest lines when space runs out. HandleKeys opens and
 * closes the console and feeds the edit line; Enter passes the finished line to a hook and closes.
 * Init must run before any line can be kept, since a ring without memory ignores what is added.
 */
#include "foundation/Console.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "device_api/DeviceContext.h"
#include "device_api/RenderDevice.h"
#include "foundation/AppState.h"
#include "foundation/FileStream.h"
#include "foundation/FoundationHooks.h"
#include "foundation/InputFrame.h"
#include "foundation/Keyboard.h"
#include "platform/input/InputEvents.h"

namespace {
Console consoleInstance;

constexpr int kMaxPrintedLine = 1023;
constexpr int kHistoryLines = 128;
constexpr int kHistoryPool = 2048;
constexpr uint32_t kWhite = 0xFFFFFF;

// C++ gives a remainder the sign of the dividend, while slots are counted backwards from head:
// Modulo(-1, 8) must be 7.
int Modulo(int value, int n) {
    int r = value % n;
    return r < 0 ? r + n : r;
}

}  // namespace

Console* console = &consoleInstance;

// --- TextRing ---------------------------------------------------------------------------------------

void TextRing::Alloc(int maxLineCount, int poolCharCount) {
    // Free also zeroes every counter, so a refused size or a failed malloc leaves an empty ring
    // whose null pool makes Add and GetLine do nothing.
    Free();
    if (maxLineCount <= 0 || poolCharCount <= 0) return;
    size_t offsetBytes = sizeof(int) * static_cast<size_t>(maxLineCount);
    void* block = std::malloc(offsetBytes + static_cast<size_t>(poolCharCount));
    if (!block) return;
    offsets = static_cast<int*>(block);
    pool = static_cast<char*>(block) + offsetBytes;
    maxLines = maxLineCount;
    poolSize = poolCharCount;
    limit = poolSize;
}

void TextRing::Free() {
    // pool points into the same block as offsets, so this one call releases both.
    std::free(offsets);
    offsets = nullptr;
    pool = nullptr;
    head = count = maxLines = poolSize = writePos = limit = 0;
}

void TextRing::Clear() {
    head = count = writePos = 0;
    limit = poolSize;
}

void TextRing::Add(const char* text) {
    Add(text, text ? static_cast<int>(strnlen(text, static_cast<size_t>(poolSize))) : 0);
}

void TextRing::Add(const char* text, int length) {
    if (!pool) return;
    if (!text || length < 0) length = 0;
    // A line with its terminator must fit an empty pool; otherwise the loop below could not find
    // room for it.
    if (length > poolSize - 1) length = poolSize - 1;
    int size = length + 1;
    // The free run is writePos..limit. In a pool of 10, two lines "abc" fill 0..7 and leave 2
    // bytes. A third needs 4, so the line at 0 is dropped, writePos becomes 0 and limit becomes 4,
    // the start of the surviving line.
    while (limit - writePos < size) {
        // Drop the oldest line; its room joins the free run, or writing wraps to the start of the pool.
        --count;
        if (count == 0) {
            writePos = 0;
            limit = poolSize;
            break;
        }
        // count is already lowered, so this is the slot of the line just dropped, and next is the
        // oldest line that remains.
        int dropped = Modulo(head - count - 1, maxLines);
        int next = (dropped + 1) % maxLines;
        // The dropped line was the last one before the pool's end and its successor lies at the
        // start, so the free run now reaches the end.
        if (offsets[dropped] > offsets[next]) {
            limit = poolSize;
        } else {
            if (limit > offsets[dropped]) writePos = 0;
            limit = offsets[next];
        }
    }
    // With every slot in use the oldest slot is taken over; its text lies behind the free run.
    if (count < maxLines) ++count;
    offsets[head] = writePos;
    head = (head + 1) % maxLines;
    if (length > 0) std::memcpy(pool + writePos, text, static_cast<size_t>(length));
    pool[writePos + length] = '\0';
    writePos += size;
}

// k counts back from the newest line, which is 0. The pointer leads into the pool, so a later Add
// may overwrite its text.
const char* TextRing::GetLine(int k) const {
    if (!pool || k < 0 || k >= count) return nullptr;
    return pool + offsets[Modulo(head - 1 - k, maxLines)];
}

// --- Console ----------------------------------------------------------------------------------------

void Console::Init(int maxLines, int poolSize) {
    lines.Alloc(maxLines, poolSize);
    history.Alloc(kHistoryLines, kHistoryPool);
}

void Console::Free() {
    lines.Free();
    history.Free();
    edit[0] = '\0';
    cursor = historyIndex = scroll = 0;
    historyUp = false;
}

void Console::Clear() { lines.Clear(); }

void Console::Print(const char* text) {
    if (!text) text = "";
    // Each line feed ends a ring line, and the rest after the last one is added too: "a\n" gives
    // "a" and an empty line.
    for (const char* end; (end = std::strchr(text, '\n')) != nullptr; text = end + 1) {
        int length = static_cast<int>(end - text);
        lines.Add(text, length < kMaxPrintedLine ? length : kMaxPrintedLine);
    }
    lines.Add(text);
}

void Console::Printf(const char* format, ...) {
    char text[kMaxPrintedLine + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Print(text);
}

void Console::LoadHistory(const char* path) {
    if (!path) return;
    FileStream file;
    file.Open(path, 'r');
    if (file.GetError() != kStreamOk) return;
    char line[kMaxPrintedLine + 1];
    // The file's last line is added last, so it is the first that the Up key recalls.
    while (file.ReadLine(line, sizeof line)) {
        // Only the line feed goes: a last line without one keeps its last character.
        size_t length = std::strlen(line);
        if (length > 0 && line[length - 1] == '\n') line[length - 1] = '\0';
        history.Add(line);
    }
}

void Console::SetEditLine(const char* text) {
    std::snprintf(edit, sizeof edit, "%s", text ? text : "");
    cursor = static_cast<int>(std::strlen(edit));
}

void Console::Enter(const InputFrame& input) {
    // The "%s" keeps percent signs in the typed text from being read as a format.
    Printf("%s", edit);
    history.Add(edit);
    // The hook must run before edit is emptied below; the Clear that follows also removes the
    // echoed line and whatever the hook printed.
    if (foundationHooks.consoleLine) foundationHooks.consoleLine(edit);
    Clear();
    state = kClosed;
    if (foundationHooks.resetFrameTimer) foundationHooks.resetFrameTimer();
    // The Enter that closed the console must not act in the game.
    input.SpendKeys();
    input.SpendMouse();
    edit[0] = '\0';
    cursor = 0;
    // historyUp can stay as it is: the arrow keys consult it only when historyIndex is not 0.
    historyIndex = 0;
}

void Console::HandleNavigation(int key, const Keyboard& keys) {
    int length = static_cast<int>(std::strlen(edit));
    switch (key) {
    case platform::kNavLeft:
        if (cursor > 0) --cursor;
        break;
    case platform::kNavRight:
        if (cursor < length) ++cursor;
        break;
    case platform::kNavHome: cursor = 0; break;
    case platform::kNavEnd: cursor = length; break;
    case platform::kNavDelete:
        // The count includes the terminator: in "abc" with the cursor at 1, two bytes move and
        // "ac" remains.
        if (cursor < length) std::memmove(edit + cursor, edit + cursor + 1, static_cast<size_t>(length - cursor));
        break;
    case platform::kNavPageUp: scroll += kScrollStep; break;
    case platform::kNavPageDown:
        if (keys.IsDown(kKeyCtrl))
            scroll = 0;
        else if (scroll >= kScrollStep)
            scroll -= kScrollStep;
        break;
    case platform::kNavUp:
        if (historyIndex != 0 && !historyUp) ++historyIndex;
        historyUp = true;
        if (const char* line = history.GetLine(historyIndex)) {
            SetEditLine(line);
            ++historyIndex;
        }
        break;
    case platform::kNavDown:
        if (historyIndex != 0 && historyUp) --historyIndex;
        historyUp = false;
        if (historyIndex != 0) {
            --historyIndex;
            if (const char* line = history.GetLine(historyIndex)) SetEditLine(line);
        } else {
            SetEditLine("");
        }
        break;
    default: break;
    }
}

void Console::HandleKeys(const InputFrame& input) {
    const Keyboard& keys = input.Keys();
    // The return below keeps this Tab out of the edit line. With Ctrl held or cheatMode clear, a
    // typed Tab reaches the loop and becomes a space.
    if (keys.IsStruck(kKeyTab) && !keys.IsDown(kKeyLeftCtrl) && !keys.IsDown(kKeyRightCtrl) && cheatMode) {
        if (state == kClosed) {
            state = kTyping;
        } else if (state == kTyping) {
            state = kClosed;
            if (foundationHooks.resetFrameTimer) foundationHooks.resetFrameTimer();
        }
        return;
    }
    if (state != kTyping) return;

    for (int i = 0, c; (c = keys.GetTyped(i)) >= 0; ++i) {
        // Navigation keys arrive in the same list, with their code above the low eight bits, so
        // they must be sorted out before the character tests.
        if (c >= 256) {
            HandleNavigation(c >> 8, keys);
            continue;
        }
        if (c == 9) c = ' ';
        int length = static_cast<int>(std::strlen(edit));
        if (c == 8) {
            if (cursor > 0) {
                // The tail moves with its terminator: "abcd" with the cursor at 2 moves 3 bytes
                // and becomes "acd".
                std::memmove(edit + cursor - 1, edit + cursor, static_cast<size_t>(length - cursor + 1));
                --cursor;
            }
        } else if (c == 13) {
            Enter(input);
            // Keys typed after Enter in the same frame are dropped, since the console is now
            // closed.
            return;
        } else if (c >= 32 && length < kMaxEdit) {
            std::memmove(edit + cursor + 1, edit + cursor, static_cast<size_t>(length - cursor + 1));
            edit[cursor++] = static_cast<char>(c);
        }
    }
}

void Console::Draw(DeviceContext* pDC, int x, int y, int width, int height) {
    (void)width;
    if (!pDC) return;
    TextMetrics metrics;
    pDC->GetTextMetrics(&metrics);
    int lineHeight = metrics.height + metrics.externalLeading;
    if (lineHeight <= 0 || height <= 0) return;
    // Rounded up so that the rows cover the whole height: height 100 with lines of 16 gives 7
    // rows, and top lies 12 above y, so the top row is the one cut off.
    int rows = (height + lineHeight - 1) / lineHeight;
    if (rows == 0) return;

    pDC->SetBkMode(kBackgroundTransparent);
    pDC->SetTextColor(kWhite);
    int top = y + height - rows * lineHeight;
    for (int row = 0; row < rows - 1; ++row) {
        int rowY = top + row * lineHeight;
        // Rows from the top show ever newer lines; the lowest line row marks a scrolled-back view.
        const char* text = scroll != 0 && row == rows - 2 ? ". . ." : lines.GetLine(scroll + rows - 2 - row);
        if (text) pDC->TextOut(x, rowY, text, static_cast<int32_t>(std::strlen(text)));
    }
    if (state == kTyping) {
        int editY = top + (rows - 1) * lineHeight;
        pDC->TextOut(x, editY, edit, static_cast<int32_t>(std::strlen(edit)));
        char caret[kMaxEdit + 2];
        // Drawing the text before the cursor again with '_' behind it puts the mark at the right
        // place in a proportional font. The transparent background leaves the character there
        // visible, and the explicit length makes a terminator needless.
        std::memcpy(caret, edit, static_cast<size_t>(cursor));
        caret[cursor] = '_';
        pDC->TextOut(x, editY, caret, cursor + 1);
    }
}

void Console::DrawOverlay(RenderDevice* pDevice) {
    if (!pDevice || !IsVisible()) return;
    DeviceContext* pDC = pDevice->GetDC();
    if (!pDC) return;
    Draw(pDC, 0, 0, pDevice->width, pDevice->height);
    // Every path that obtained the context passes here, so it is given back once per call.
    pDevice->ReleaseDC(pDC);
}
