#include "foundation/Tokenizer.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

bool IsTokenBlank(unsigned char c) { return c >= 1 && c <= 32; }

// The runtime's isspace in the "C" locale.
bool IsNumberBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

const char* NextToken(char* out, size_t outSize, const char* text) {
    size_t length = 0;
    auto put = [&](char c) {
        if (length + 1 < outSize) out[length++] = c;
    };
    auto finish = [&]() {
        if (outSize != 0) out[length] = '\0';
    };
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

double TextToDouble(const char* text) {
    if (!text) return 0.0;
    const char* p = text;
    while (IsNumberBlank(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';

    // Find the extent of the decimal form ourselves, so that neither the hexadecimal nor the infinity and NaN
    // forms of today's runtimes can come in.
    const char* start = p;
    bool mantissaDigits = false;
    while (IsDigit(static_cast<unsigned char>(*p))) p++, mantissaDigits = true;
    if (*p == '.') {
        ++p;
        while (IsDigit(static_cast<unsigned char>(*p))) p++, mantissaDigits = true;
    }
    if (!mantissaDigits) return 0.0;
    if (*p == 'e' || *p == 'E') {
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-') ++exponent;
        if (IsDigit(static_cast<unsigned char>(*exponent))) {
            p = exponent;
            while (IsDigit(static_cast<unsigned char>(*p))) ++p;
        }
    }

    double value = 0.0;
    auto [end, error] = std::from_chars(start, p, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range || end != p) {
        // Too large or too small for a double: let strtod in the "C" locale give the runtime's answer
        // (infinity, zero or a denormal).
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        std::string copy(start, p);
        value = strtod_l(copy.c_str(), nullptr, cLocale);
    }
    return negative ? -value : value;
}

int32_t TextToInt(const char* text) {
    if (!text) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (IsNumberBlank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    uint32_t total = 0;
    while (IsDigit(*p)) total = total * 10u + static_cast<uint32_t>(*p++ - '0');
    if (negative) total = 0u - total;
    return static_cast<int32_t>(total);
}
