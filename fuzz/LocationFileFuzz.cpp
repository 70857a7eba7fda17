// Location files under arbitrary bytes: the location text, its light file and its walk-area file read from
// memory into a location (normally, or as a new location of another size), then saved, read again and saved
// again: the two saves must be the same, byte for byte. A missing value is the parser's fatal error (the
// engine exception). Input: byte 0 the mode, bytes 1-2 and 3-4 the lengths of the light and walk-area files
// (little-endian; 0xffff: the length is the next four bytes, light file first), then those files, then the
// text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/InputFrame.h"
#include "foundation/Parcon.h"
#include "foundation/Tokenizer.h"
#include "location/Location.h"
#include "support/LocationFileHooks.h"

namespace {

// Where two saves part: the first line of the texts that differs, else the side files' sizes.
void ReportDifference(const LocationFiles::Texts& first, const LocationFiles::Texts& second) {
    size_t at = 0;
    while (at < first.trn.size() && at < second.trn.size() && first.trn[at] == second.trn[at]) ++at;
    const size_t line = first.trn.rfind('\n', at) == std::string::npos ? 0 : first.trn.rfind('\n', at) + 1;
    std::fprintf(stderr, "saves differ at text line:\n%.200s\n---\n%.200s\nlight %zu %zu, walk area %zu %zu\n",
                 first.trn.c_str() + line, second.trn.c_str() + std::min(line, second.trn.size()), first.col.size(),
                 second.col.size(), first.area.size(), second.area.size());
}

// A grid over 24 squares a side costs most of a run in building and walking its squares and reaches no reader
// path a smaller one does not; inputs that ask for one are passed over, so the runs go to the parsing.
constexpr int kMaxFuzzGridSide = 24;

// The tokens of one line as the parser cuts them: blanks and brackets part them, a quoted string is one (to
// its closing quote or the line's end), '#' or a NUL ends the line; the line is cut where the parser cuts it.
void LineTokens(std::string_view line, std::vector<std::string>& tokens) {
    auto blank = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    auto bracket = [](char c) { return c == '(' || c == ')' || c == '[' || c == ']'; };
    line = line.substr(0, std::min(line.size(), static_cast<size_t>(Parcon::kLineLimit - 2)));
    size_t at = 0;
    while (at < line.size()) {
        const char c = line[at];
        if (c == '#' || c == '\0') return;
        if (blank(static_cast<unsigned char>(c))) {
            ++at;
        } else if (bracket(c)) {
            tokens.emplace_back(1, c);
            ++at;
        } else if (c == '"') {
            std::string text;
            for (++at; at < line.size() && line[at] != '\0' && line[at] != '"'; ++at) {
                if (line[at] == '\\' && at + 1 < line.size() && line[at + 1] == '"') ++at;
                text += line[at];
            }
            if (at < line.size() && line[at] == '"') ++at;
            tokens.push_back(text);
        } else {
            const size_t start = at;
            while (at < line.size() && line[at] != '\0' && !blank(static_cast<unsigned char>(line[at])) &&
                   !bracket(line[at]))
                ++at;
            tokens.emplace_back(line.substr(start, at - start));
        }
    }
}

// Some top-level "size" entry of the text, or the new size given, is wider or deeper than kMaxFuzzGridSide. The
// text is only cut into tokens, not parsed: a parse costs as much as the load that follows.
bool AsksForLargeGrid(const std::string& text, int newWidth, int newHeight) {
    std::vector<std::string> tokens;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        LineTokens(std::string_view(text).substr(start, end - start), tokens);
        start = end + 1;
    }
    int depth = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        if (token == ")" || token == "]") {
            // A closing bracket at the top ends the text.
            if (depth == 0) break;
            --depth;
        } else if (token == "(" || token == "[") {
            ++depth;
            if (depth != 1 || token != "(" || i + 1 >= tokens.size() || tokens[i + 1] != "size") continue;
            // The list's first two elements as the reader takes them: a list or a missing value counts 0.
            int values[2] = {0, 0}, taken = 0;
            for (size_t k = i + 2, nested = 0; k < tokens.size() && taken < 2; ++k) {
                if (tokens[k] == "(" || tokens[k] == "[") {
                    if (nested++ == 0) ++taken;
                } else if (tokens[k] == ")" || tokens[k] == "]") {
                    if (nested == 0) break;
                    --nested;
                } else if (nested == 0) {
                    values[taken++] = TextToInt(tokens[k].c_str());
                }
            }
            const int w = values[0], h = values[1];
            if ((newWidth ? newWidth : w) > kMaxFuzzGridSide || (newHeight ? newHeight : h) > kMaxFuzzGridSide)
                return true;
        }
    }
    return false;
}

std::string Take(const uint8_t*& data, size_t& size, size_t n) {
    if (n > size) n = size;
    std::string part(reinterpret_cast<const char*>(data), n);
    data += n;
    size -= n;
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool installed = [] {
        InstallLocationFileHooks();
        return true;
    }();
    (void)installed;
    if (size < 5) return 0;
    const uint8_t mode = data[0];
    size_t colLength = data[1] | data[2] << 8, areaLength = data[3] | data[4] << 8;
    data += 5;
    size -= 5;
    // A sample game's walk area is past 64 KB.
    for (size_t* length : {&colLength, &areaLength}) {
        if (*length != 0xffff) continue;
        const std::string wide = Take(data, size, 4);
        *length = 0;
        for (size_t k = wide.size(); k-- > 0;) *length = *length << 8 | static_cast<uint8_t>(wide[k]);
    }
    LocationFiles::Texts input;
    input.col = Take(data, size, colLength);
    input.area = Take(data, size, areaLength);
    input.trn = Take(data, size, size);
    // A new location of up to 7 x 7 squares in one mode of four.
    const int newWidth = mode % 4 == 1 ? mode / 4 % 8 : 0, newHeight = mode % 4 == 1 ? mode / 32 % 8 : 0;
    if (AsksForLargeGrid(input.trn, newWidth, newHeight)) return 0;

    Location location;
    SetCurrentLocation(&location);
    try {
        location.Files().LoadFromMemory("loc\\fuzz.trn", input, newWidth, newHeight);
        // One frame of the loaded location runs, without drawing.
        location.Update(InputFrame::Devices());
        LocationFiles::Texts first, second;
        const bool compact = mode & 0x80;
        if (location.Files().MakeTexts(compact, &first)) {
            location.Files().LoadFromMemory("loc\\fuzz.trn", first, 0, 0);
            if (!location.Files().MakeTexts(compact, &second) || second.trn != first.trn || second.col != first.col ||
                second.area != first.area) {
                ReportDifference(first, second);
                std::abort();
            }
        }
    } catch (const Exception&) {}
    location.Free();
    SetCurrentLocation(nullptr);
    return 0;
}
