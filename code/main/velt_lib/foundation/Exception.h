#pragma once
// The engine exception: every fatal condition throws it, only the program entry catches it.

#include <cstddef>

enum ExceptionCode : int {
    kErrorPlain = 0,      // plain fatal error; with an empty text, the quit signal
    kErrorAssertion = 1,  // failed assertion
    kErrorOutOfMemory = 3,
};

class Exception {
public:
    static constexpr size_t kMaxText = 1023;

    Exception(int code, const char* text);

    int code = 0;
    char message[kMaxText + 1] = {};
};

[[noreturn]] void ThrowError(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));
[[noreturn]] void Fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void Assert(const char* expression, const char* sourceFile, int line);

// For long loops over what outside data asks for (grid builds, parsing): once a quit signal (SIGTERM,
// SIGINT) has come, throws the quit exception (code 0, no text), so the program ends at once however large
// the job, as it would at the next frame.
void StopIfQuitting();

// Tests the condition and reports a failed assertion with the expression's text.
#define VELT_ASSERT(expr)                                 \
    do {                                                  \
        if (!(expr)) ::Assert(#expr, __FILE__, __LINE__); \
    } while (0)

// Built-in texts of the section "Errors"; any other section or key answers the key itself.
const char* GetBuiltinText(const char* section, const char* key);
