#pragma once
// Game paths taken apart and put together ("\" separates folders, the extension starts at the last "."),
// file searches with wildcards, directories, numbers in any base and numbered names.
// Paths here are game paths: the path resolver finds them on disk in any letter case.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Attribute bits of a found file, as the game's data and scripts know them.
enum FileAttribute : uint32_t {
    kFileAttributeReadOnly = 0x01,
    kFileAttributeHidden = 0x02,
    kFileAttributeSystem = 0x04,
    kFileAttributeDirectory = 0x10,
    kFileAttributeArchive = 0x20,
};

// What a file search found: attributes, times in seconds since 1970, size and name.
struct FileFindRecord {
    uint32_t attributes = 0;
    time_t creationTime = 0;
    time_t accessTime = 0;
    time_t writeTime = 0;
    uint64_t size = 0;
    std::string name;
};

// Whether the name matches the pattern ("*" any run, "?" one character, letters A to Z in either case; "*.*"
// matches every name).
bool MatchesWildcard(std::string_view pattern, std::string_view name);
// Every entry of the pattern's folder (the game folder when the path has none) whose name matches the pattern's
// file name, "." and ".." left out, sorted by name.
std::vector<FileFindRecord> SearchFiles(std::string_view pattern);

// The text before the last "\"; empty when there is none.
std::string DirectoryPart(std::string_view path);
// The text after the last "\" (all of it when there is none); without keepExtension cut at its last ".".
std::string FileNamePart(std::string_view path, bool keepExtension);
// The text before the last "." of the whole path (all of it when there is none).
std::string StripExtension(std::string_view path);
// The text after the last "." of the whole path; empty when there is none.
std::string ExtensionPart(std::string_view path);
// StripExtension, then "." and ext when ext is not null.
std::string ChangeExtension(std::string_view path, const char* ext);
// The text without the first occurrence of sub; nothing when sub does not occur (an empty sub gives "").
std::optional<std::string> RemoveSubstring(std::string_view text, std::string_view sub);

// True when a file (not a folder) matches the pattern ("*" and "?" in the file name); with recursive the
// pattern's file name is also looked for in every folder below the pattern's folder.
bool FindFile(std::string_view pattern, bool recursive);
// Appends the game path of every entry matching the pattern whose attributes share a bit with the mask,
// sorted by name; answers how many were appended.
int ListFiles(std::string_view pattern, uint32_t attributeMask, std::vector<std::string>* list);
// Removes the folder; with recursive first everything inside it. False at the first failure.
bool DeleteDirectory(std::string_view path, bool recursive);
// Creates the folder and every missing one above it ("/" also separates here, for absolute folders of
// this system); true when the path is a folder afterwards.
bool CreateDirectoryPath(std::string_view path);
// 0 when nothing matches the path; else 1 when the first match's attributes share a bit with mask, -1
// when not. The record (when given) receives the match; it is left alone when nothing matches.
int TestFileAttribute(std::string_view path, uint32_t mask, FileFindRecord* record);

// "0"-"9" are 0-9, letters 10-35 in either case, anything else 0; a value of base or more is base - 1.
int DigitValue(char c, int base);
// The digits of the text in the base, without sign handling, in 32-bit arithmetic that wraps.
int ParseNumberBase(const char* text, int base);
// The value in the base (base 10 signed, other bases as unsigned 32-bit, lower-case letters), with "0"
// put in front up to width characters.
std::string IntToPadded(int value, int base, int width);
// The name after previous in a series name_00001, name_00002, ...; base names the series when previous
// is empty.
std::string NextNumberedName(std::string_view previous, std::string_view base);
// True for null and for texts without a character above the blank (bytes of 0x80 and more count as blank).
bool IsBlank(const char* text);

// Numbers in the game's text files always use "." for the decimal point, whatever the user's locale:
// atof and the printf family in the "C" locale.
double TextToDouble(const char* text);
// The same, answering in *pEnd where the number ended (text itself when none was read).
double TextToDouble(const char* text, const char** pEnd);
// The common case of TextToDouble, inline for readers of large files: an optional "-", then at most 15 digits
// with at most one "." among them and no exponent after. Most numbers of the engine's files are such, read
// here in one pass: up to 15 digits make an integer a double holds exactly, and its division by a power of
// ten up to 10^15 rounds once, as the converters do. False (value untouched) for any other text, which
// TextToDouble reads the longer way; where this answers, TextToDouble answers the same.
inline bool ShortDecimalToDouble(const char* text, double& value, const char** pEnd = nullptr) {
    const char* p = text;
    const bool negative = *p == '-';
    if (negative) ++p;
    uint64_t digits = 0;
    const char* first = p;
    for (; *p >= '0' && *p <= '9'; ++p) digits = digits * 10 + static_cast<uint64_t>(*p - '0');
    ptrdiff_t count = p - first, decimals = 0;
    if (*p == '.') {
        const char* fraction = ++p;
        for (; *p >= '0' && *p <= '9'; ++p) digits = digits * 10 + static_cast<uint64_t>(*p - '0');
        decimals = p - fraction;
        count += decimals;
    }
    if (count == 0 || count > 15 || *p == 'e' || *p == 'E') return false;
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double read = static_cast<double>(digits) / kTens[decimals];
    value = negative ? -read : read;
    if (pEnd) *pEnd = p;
    return true;
}
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The kinds of a printf format's conversions in order, for checking a format that comes from data against
// the arguments it will get: 'i' an integer (d i u x X o), 'c' a character, 's' a text. "%%" and flags,
// width and precision written as digits are allowed; any other conversion (or a format ending inside one)
// gives none.
std::optional<std::string> PrintfConversionKinds(const char* format);
// Whether every width and precision of the format's conversions is at most bound: a width of millions would
// have a format from data make a text of megabytes only to throw it away.
bool PrintfWidthsBounded(const char* format, size_t bound);
// vsnprintf in the "C" locale into out (size bytes, always terminated when size > 0); answers what
// vsnprintf answers.
int FormatTextV(char* out, size_t size, const char* format, va_list args) __attribute__((format(printf, 3, 0)));
