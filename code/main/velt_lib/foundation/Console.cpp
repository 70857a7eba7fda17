#include "foundation/Console.h"

#include <cstdarg>
#include <cstdio>

#include "foundation/Exception.h"
#include "foundation/Log.h"

namespace {
Console consoleInstance;
}

Console* console = &consoleInstance;

void Console::Init(int maxLineCount, int) {
    maxLines = maxLineCount > 0 ? maxLineCount : 1;
    lines.clear();
    state = kClosed;
}

void Console::Free() {
    lines.clear();
    maxLines = 0;
}

bool Console::LoadHistory(const char*) {
    return false;
}

void Console::Print(const char* text) {
    if (!text) return;
    if (maxLines > 0) {
        if (static_cast<int>(lines.size()) >= maxLines) lines.erase(lines.begin());
        lines.emplace_back(text);
    }
    appLog->Printf("%s\n", text);
}

void Console::Printf(const char* format, ...) {
    char text[Exception::kMaxText + 1] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Print(text);
}

void Console::HandleKeys(Keyboard&) {}
