/*
 * Turns fatal conditions into one Exception type that carries a code and a text of at most 1023
 * characters. ThrowError and Fatal format through ThrowFormatted, and Assert goes through
 * ThrowError. StopIfQuitting throws code 0 with no text, the pair that marks a quit, so a Fatal
 * call with an empty text would read as a quit too.
 */
#include "foundation/Exception.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/CaseFold.h"
#include "platform/window/Window.h"

Exception::Exception(int code_, const char* text) : code(code_) {
    if (text) {
        // strnlen stops at the limit, so a longer text is cut and the terminator still fits.
        size_t length = strnlen(text, kMaxText);
        std::memcpy(message, text, length);
        message[length] = '\0';
    }
}

namespace {

[[noreturn]] void ThrowFormatted(int code, const char* format, va_list args) {
    char text[Exception::kMaxText + 1] = {};
    if (format) {
        std::vsnprintf(text, sizeof text, format, args);
        text[Exception::kMaxText] = '\0';
    }
    throw Exception(code, text);
}

}  // namespace

void ThrowError(int code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ThrowFormatted(code, format, args);
}

void Fatal(const char* format, ...) {
    va_list args;
    va_start(args, format);
    ThrowFormatted(kErrorPlain, format, args);
}

void Assert(const char* expression, const char* sourceFile, int line) {
    ThrowError(kErrorAssertion, "Assertion failed!\n%s(%d) : %s", sourceFile ? sourceFile : "", line,
               expression ? expression : "");
}

void StopIfQuitting() {
    if (platform::QuitSignalReceived()) throw Exception(kErrorPlain, "");
}

const char* GetBuiltinText(const char* section, const char* key) {
    struct Entry {
        const char* key;
        const char* text;
    };
    static const Entry kErrors[] = {
        {"OutOfMemory", "Not enough memory!"},
        {"InitializationFailed", "Generic initialization error."},
        {"InvalidMode",
         "This program requires a 16-bit display mode to run in a window.\n\nPlease switch your desktop settings "
         "accordingly."},
        {"KeyBadDisplayMode", "Could not set video mode."},
    };
    if (section && key && EqualNoCase(section, "Errors")) {
        for (const Entry& entry : kErrors)
            if (EqualNoCase(entry.key, key)) return entry.text;
    }
    // An unknown section or key gets the caller's own pointer back, so the result lives only as
    // long as key does and is null for a null key.
    return key;
}
