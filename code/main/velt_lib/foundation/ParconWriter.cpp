#include "foundation/ParconWriter.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

bool NeedsQuotes(const char* text) {
    if (!*text || *text == '<' || *text == '"') return true;
    for (const char* c = text; *c; ++c) {
        switch (*c) {
        case ' ':
        case '\t':
        case '\n':
        case '\v':
        case '\f':
        case '\r':
        case '(':
        case ')':
        case '[':
        case ']':
        case '"':
        case '#': return true;
        default: break;
        }
    }
    return false;
}

}  // namespace

void AppendParconText(std::string& out, const char* text) {
    if (!text) text = "";
    if (!NeedsQuotes(text)) {
        out += text;
        return;
    }
    out += '"';
    const size_t length = std::strlen(text);
    for (const char* c = text; *c; ++c) {
        if (*c == '"') {
            out += "\\\"";
        } else if (*c == '\n' || *c == '\r') {
            out += ' ';
        } else if (*c == '\\' && (c[1] == 0 || c[1] == '"')) {
            // A backslash before the closing quote (or before an escaped one) would swallow that quote;
            // there is no escape for it, so it is written as a slash.
            out += '/';
        } else {
            out += *c;
        }
    }
    // Even quoted, "<name>" reads as an include of that file: a blank at the end keeps it a text.
    if (text[0] == '<' && length >= 2 && text[length - 1] == '>') out += ' ';
    out += '"';
}

void AppendParconFixed(std::string& out, double value, int decimals) {
    if (!std::isfinite(value)) value = 0;
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc()) {
        out += '0';
        return;
    }
    out.append(buffer, end);
}

void AppendParconInt(std::string& out, int64_t value) {
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, error == std::errc() ? end : buffer);
}

void AppendParconBase36(std::string& out, int64_t value) {
    char buffer[72];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, 36);
    out.append(buffer, error == std::errc() ? end : buffer);
}
