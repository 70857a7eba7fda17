#include "foundation/ParconWriter.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "foundation/Paths.h"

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

std::string ParconTextAsReadBack(const char* text) {
    if (!text) text = "";
    std::string read = text;
    if (!NeedsQuotes(text)) return read;
    for (size_t i = 0; i < read.size(); ++i) {
        char& c = read[i];
        if (c == '\n' || c == '\r') {
            c = ' ';
        } else if (c == '\\' && (i + 1 == read.size() || read[i + 1] == '"')) {
            // A backslash before the closing quote (or before an escaped one) would swallow that quote;
            // there is no escape for it, so it is written as a slash.
            c = '/';
        }
    }
    // Even quoted, "<name>" reads as an include of that file: a blank at the end keeps it a text.
    if (read.size() >= 2 && read.front() == '<' && read.back() == '>') read += ' ';
    return read;
}

void AppendParconText(std::string& out, const char* text, bool alwaysQuoted) {
    if (!text) text = "";
    if (!alwaysQuoted && !NeedsQuotes(text)) {
        out += text;
        return;
    }
    out += '"';
    for (char c : ParconTextAsReadBack(text)) {
        if (c == '"')
            out += "\\\"";
        else
            out += c;
    }
    out += '"';
}

namespace {

// The digits of a value of at most 4.29e9 after scaling, made here when its rounding is certain: scaling by a
// power of ten is one rounding of at most half a unit in 2^-53 of the result (under 5e-7 at this size), so
// outside a margin of 1e-6 around a half the nearest whole number is that of the exact value, which is what
// the library's exactly rounded conversion writes. Values near a half, and larger ones, are left to it.
bool AppendSmallFixed(std::string& out, double value, int decimals) {
    static constexpr double kScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    static constexpr uint64_t kPower[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    if (decimals < 0 || decimals > 6) return false;
    const double scaled = std::fabs(value) * kScale[decimals];
    if (!(scaled < 4294967296.0)) return false;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) < 1e-6) return false;
    const uint64_t rounded = static_cast<uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    char buffer[32];
    char* end = buffer + sizeof buffer;
    char* p = end;
    uint64_t part = rounded % kPower[decimals];
    for (int i = 0; i < decimals; ++i, part /= 10) *--p = static_cast<char>('0' + part % 10);
    if (decimals > 0) *--p = '.';
    uint64_t integer = rounded / kPower[decimals];
    do {
        *--p = static_cast<char>('0' + integer % 10);
        integer /= 10;
    } while (integer);
    if (std::signbit(value)) *--p = '-';
    out.append(p, static_cast<size_t>(end - p));
    return true;
}

}  // namespace

void AppendParconFixed(std::string& out, double value, int decimals) {
    if (!std::isfinite(value)) value = 0;
    if (AppendSmallFixed(out, value, decimals)) return;
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc()) {
        out += '0';
        return;
    }
    out.append(buffer, static_cast<size_t>(end - buffer));
}

float ParconFixedAsReadBack(double value, int decimals) {
    std::string text;
    AppendParconFixed(text, value, decimals);
    double read = 0.0;
    if (!ShortDecimalToDouble(text.c_str(), read)) read = TextToDouble(text.c_str());
    return static_cast<float>(read);
}

void AppendParconInt(std::string& out, int64_t value) {
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error == std::errc()) out.append(buffer, static_cast<size_t>(end - buffer));
}

void AppendParconBase36(std::string& out, int64_t value) {
    char buffer[72];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, 36);
    if (error == std::errc()) out.append(buffer, static_cast<size_t>(end - buffer));
}

void ParconWriter::BreakLine() {
    if (depth == 0 || Broken(depth - 1)) return;
    out += '\n';
    broken |= uint64_t{1} << (depth - 1);
}

namespace {

// The blanks of an indent and a list's opening, or the blanks and a list's closing, are appended as one
// piece cut from these rows; deeper indents than the rows hold are filled.
constexpr size_t kRowBlanks = 64;
constexpr char kOpenRow[] = "                                                                (";
constexpr char kCloseRow[] = "                                                                )\n";
static_assert(sizeof kOpenRow == kRowBlanks + 2 && sizeof kCloseRow == kRowBlanks + 3);

}  // namespace

void ParconWriter::Open() {
    const bool breakLine = depth > 0 && !Broken(depth - 1);
    if (breakLine) broken |= uint64_t{1} << (depth - 1);
    if (depth == 0) ++topLists;
    const size_t indent = static_cast<size_t>(base + depth);
    if (breakLine) out += '\n';
    if (indent <= kRowBlanks) {
        out.append(kOpenRow + kRowBlanks - indent, indent + 1);
    } else {
        out.append(indent, ' ');
        out += '(';
    }
    if (depth < 64) broken &= ~(uint64_t{1} << depth);
    ++depth;
}

void ParconWriter::End() {
    if (depth == 0) return;
    const size_t indent = static_cast<size_t>(base + depth - 1);
    if (!Broken(depth - 1)) {
        out.append(")\n", 2);
    } else if (indent <= kRowBlanks) {
        out.append(kCloseRow + kRowBlanks - indent, indent + 2);
    } else {
        out.append(indent, ' ');
        out += ")\n";
    }
    --depth;
}
