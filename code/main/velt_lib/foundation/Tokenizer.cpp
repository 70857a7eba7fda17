/*
 * Cuts text into tokens and reads decimal integers without allocating. NextToken returns where it
 * stopped, so a caller walks a text by passing that pointer back until it gets null. TextToInt
 * goes by a narrower set of blanks than the tokenizer does.
 */
#include "foundation/Tokenizer.h"

namespace {

bool IsTokenBlank(unsigned char c) { return c >= 1 && c <= 32; }

// The runtime's isspace in the "C" locale.
bool IsNumberBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

const char* NextToken(char* out, size_t outSize, const char* text) {
    size_t length = 0;
    // Once only the terminator's place is left, characters are dropped while p still advances:
    // with outSize 4, "abcdef" is kept as "abc". Adding on the left avoids the wrap of outSize - 1
    // when outSize is 0.
    auto put = [&](char c) {
        if (length + 1 < outSize) out[length++] = c;
    };
    auto finish = [&]() {
        if (outSize != 0) out[length] = '\0';
    };
    // Empties out first, so both null returns below leave it terminated.
    finish();
    if (!text) return nullptr;

    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (;;) {
        if (*p == 0) return nullptr;
        if (IsTokenBlank(*p)) {
            ++p;
        } else if (p[0] == '/' && p[1] == '/') {
            while (*p != 0 && *p != '\n') ++p;
        } else {
            break;
        }
    }

    if (*p == '"') {
        ++p;
        while (*p != 0) {
            if (*p == '"') {
                if (p[1] != '"') {
                    ++p;
                    break;
                }
                put('"');
                p += 2;
                continue;
            }
            put(static_cast<char>(*p++));
        }
    } else if (*p == '{' || *p == '}') {
        put(static_cast<char>(*p++));
    } else {
        while (*p != 0 && !IsTokenBlank(*p) && *p != '{' && *p != '}') put(static_cast<char>(*p++));
    }
    finish();
    return reinterpret_cast<const char*>(p);
}

int32_t TextToInt(const char* text) {
    if (!text) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (IsNumberBlank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // Unsigned arithmetic gives overflow a defined result.
    uint32_t total = 0;
    while (IsDigit(*p)) total = total * 10u + static_cast<uint32_t>(*p++ - '0');
    if (negative) total = 0u - total;
    return static_cast<int32_t>(total);
}
