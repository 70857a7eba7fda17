// Location files under arbitrary bytes: the location text, its light file and its walk-area file read from
// memory into a location (normally, or as a new location of another size), then saved, read again and saved
// again: the two saves must be the same, byte for byte. A missing value is the parser's fatal error (the
// engine exception). Input: byte 0 the mode, bytes 1-2 and 3-4 the lengths of the light and walk-area files
// (little-endian), then those files, then the text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "foundation/Exception.h"
#include "foundation/Parcon.h"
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

// Some "size" entry of the text, or the new size given, is wider or deeper than kMaxFuzzGridSide.
bool AsksForLargeGrid(const std::string& text, int newWidth, int newHeight) {
    std::map<std::string, std::string> files{{"fuzz.trn", text}};
    Parcon parcon(MemoryFileOpener(&files));
    try {
        parcon.Parse("fuzz.trn", true);
    } catch (const Exception&) {
        return false;
    }
    const ParconList* root = parcon.root;
    for (int i = 1; root && i < root->Count(); ++i) {
        if ((*root)[i].type != kParconList) continue;
        ParconCursor cursor((*root)[i].list);
        const char* keyword = cursor.ListName();
        if (!keyword || std::strcmp(keyword, "size") != 0) continue;
        const int w = cursor.NextInt(false, 0), h = cursor.NextInt(false, 0);
        if ((newWidth ? newWidth : w) > kMaxFuzzGridSide || (newHeight ? newHeight : h) > kMaxFuzzGridSide) return true;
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
    const size_t colLength = data[1] | data[2] << 8, areaLength = data[3] | data[4] << 8;
    data += 5;
    size -= 5;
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
        location.Update(false);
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
