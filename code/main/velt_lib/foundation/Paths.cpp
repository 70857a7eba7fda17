/*
 * Gives the game's backslash-separated paths and wildcard patterns a working form on a POSIX file
 * system, and reads and prints numbers the same way under whatever locale the process runs. File
 * lookups go through Search, which splits the pattern, has pathResolver turn the folder into a
 * real one, filters the entries with MatchesWildcard and describes them with FillRecord. Paths
 * handed back to callers are in game form again, put together by JoinGamePath. Code that removes
 * or makes an entry calls pathResolver.ForgetParent once the system call has succeeded, and new
 * code that changes folders has to keep that order. Number reading and formatting share the one
 * "C" locale object from CLocale.
 */
#include "foundation/Paths.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/CaseFold.h"
#include "platform/files/PathResolver.h"

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
    // "*.*" matches every name, also one without a ".", as the game's platform did.
    if (pattern == "*.*") pattern = "*";
    // One pass with a single point of return: when a character fails to match, the latest star
    // takes one character more and matching resumes behind it. For "a*b" against "aXbYb" the star
    // first takes "X", the "b" after it matches but leaves "Yb", so the star grows to "XbY" and
    // the last "b" ends both texts.
    size_t p = 0;
    size_t n = 0;
    size_t starP = std::string_view::npos;
    size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || FoldChar(pattern[p]) == FoldChar(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // Remembers where the star stands and where its run begins; the run is empty at first.
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up here, so whatever is left of the pattern can only have been stars, which
    // may stand for nothing.
    return p == pattern.size();
}

namespace {

bool FillRecord(const std::string& realPath, const std::string& name, FileFindRecord* record) {
    struct stat info;
    // stat follows links, so a link whose target is gone fails here and Search leaves the entry
    // out.
    if (::stat(realPath.c_str(), &info) != 0) return false;
    record->attributes = S_ISDIR(info.st_mode) ? kFileAttributeDirectory : kFileAttributeArchive;
    // Read-only means that this process may not write the entry, so the answer depends on the user
    // it runs as.
    if (::access(realPath.c_str(), W_OK) != 0) record->attributes |= kFileAttributeReadOnly;
    record->creationTime = info.st_ctime;
    record->accessTime = info.st_atime;
    record->writeTime = info.st_mtime;
    record->size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
    record->name = name;
    return true;
}

// Every entry matching the pattern, sorted by name: the search order is the same on every system.
std::vector<FileFindRecord> Search(std::string_view pattern) {
    std::vector<FileFindRecord> found;
    std::string folder = DirectoryPart(pattern);
    std::string namePattern = FileNamePart(pattern, true);
    // A pattern ending in a backslash names no entry and finds nothing.
    if (namePattern.empty()) return found;
    std::string realFolder = folder.empty() ? "." : pathResolver.Resolve(folder);
    DIR* dir = ::opendir(realFolder.c_str());
    if (!dir) return found;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        // The name is copied because the next readdir may reuse the entry's storage.
        std::string name = entry->d_name;
        if (name != "." && name != ".." && MatchesWildcard(namePattern, name)) names.push_back(std::move(name));
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        FileFindRecord record;
        // stat needs the real folder in front, while the record keeps the bare name.
        std::string real = realFolder == "." ? name : realFolder + "/" + name;
        if (FillRecord(real, name, &record)) found.push_back(std::move(record));
    }
    return found;
}

std::string JoinGamePath(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "\\" + name;
}

}  // namespace

std::vector<FileFindRecord> SearchFiles(std::string_view pattern) { return Search(pattern); }

// Splits at the last backslash only: "a\b\c.txt" gives "a\b", and a path without a backslash gives
// an empty folder.
std::string DirectoryPart(std::string_view path) {
    size_t slash = path.rfind('\\');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string FileNamePart(std::string_view path, bool keepExtension) {
    size_t slash = path.rfind('\\');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (!keepExtension) {
        // The dot is looked for behind the last backslash, so dots in folder names do not count;
        // "a.b.c" becomes "a.b" and ".cfg" becomes empty.
        size_t dot = name.rfind('.');
        if (dot != std::string_view::npos) name = name.substr(0, dot);
    }
    return std::string(name);
}

std::string StripExtension(std::string_view path) {
    size_t dot = path.rfind('.');
    return std::string(dot == std::string_view::npos ? path : path.substr(0, dot));
}

std::string ExtensionPart(std::string_view path) {
    size_t dot = path.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
}

// ext comes without its dot: "save.dat" with "bak" gives "save.bak". A null ext only strips, while
// an empty one leaves the dot at the end.
std::string ChangeExtension(std::string_view path, const char* ext) {
    std::string changed = StripExtension(path);
    if (ext) {
        changed += '.';
        changed += ext;
    }
    return changed;
}

// Only the first occurrence goes: "abcabc" without "bc" is "aabc". No value means that sub does
// not occur; an empty sub answers an empty string, not the text.
std::optional<std::string> RemoveSubstring(std::string_view text, std::string_view sub) {
    if (sub.empty()) return std::string();
    size_t at = text.find(sub);
    if (at == std::string_view::npos) return std::nullopt;
    std::string rest(text.substr(0, at));
    rest += text.substr(at + sub.size());
    return rest;
}

// Looks for a file, so a folder whose name matches does not count. The pattern's own folder is
// tried before those below it, and the search stops at the first hit.
bool FindFile(std::string_view pattern, bool recursive) {
    for (const FileFindRecord& match : Search(pattern))
        if (!(match.attributes & kFileAttributeDirectory)) return true;
    if (!recursive) return false;
    std::string name = FileNamePart(pattern, true);
    std::string folder = DirectoryPart(pattern);
    for (const FileFindRecord& match : Search(JoinGamePath(folder, "*.*"))) {
        if (!(match.attributes & kFileAttributeDirectory)) continue;
        // The same name pattern moves one folder down: "data\*.txt" with the subfolder "maps"
        // becomes "data\maps\*.txt".
        if (FindFile(JoinGamePath(JoinGamePath(folder, match.name), name), true)) return true;
    }
    return false;
}

// Appends to list without clearing it and answers how many were added by this call. One common bit
// with attributeMask is enough, so a mask of 0 lists nothing.
int ListFiles(std::string_view pattern, uint32_t attributeMask, std::vector<std::string>* list) {
    std::string folder = DirectoryPart(pattern);
    int count = 0;
    for (const FileFindRecord& match : Search(pattern)) {
        if (!(match.attributes & attributeMask)) continue;
        list->push_back(JoinGamePath(folder, match.name));
        ++count;
    }
    return count;
}

// Without recursive only an empty folder goes, since rmdir refuses others. The first failure ends
// the work, and what was deleted before it stays deleted.
bool DeleteDirectory(std::string_view path, bool recursive) {
    std::string folder(path);
    if (recursive) {
        // Search has read all names and closed the folder before the loop starts, so deleting
        // entries does not disturb the walk.
        for (const FileFindRecord& match : Search(JoinGamePath(folder, "*.*"))) {
            std::string inside = JoinGamePath(folder, match.name);
            if (match.attributes & kFileAttributeDirectory) {
                if (!DeleteDirectory(inside, true)) return false;
            } else {
                std::string real = pathResolver.Resolve(inside);
                if (::unlink(real.c_str()) != 0) return false;
                pathResolver.ForgetParent(real);
            }
        }
    }
    std::string real = pathResolver.Resolve(folder);
    if (::rmdir(real.c_str()) != 0) return false;
    pathResolver.ForgetParent(real);
    return true;
}

bool CreateDirectoryPath(std::string_view path) {
    std::string real = pathResolver.Resolve(path);
    struct stat info;
    // What exists already succeeds only as a folder; a file of that name is a failure.
    if (::stat(real.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    // "/" separates too: an absolute folder of this system (the install or data folder) may lead the path.
    size_t slash = path.find_last_of("\\/");
    // Makes the parents first, each call with a shorter path; slash > 0 keeps a leading separator
    // from asking for an empty parent.
    if (slash != std::string_view::npos && slash > 0 && !CreateDirectoryPath(path.substr(0, slash))) return false;
    real = pathResolver.Resolve(path);  // the parents may have just been made
    // Another process may make the folder between the first stat and this call, which then counts
    // as success. errno is tested before the second stat can change it.
    if (::mkdir(real.c_str(), 0755) != 0)
        return errno == EEXIST && ::stat(real.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    pathResolver.ForgetParent(real);
    return true;
}

// Answers 0 when nothing matches, 1 when the match has a bit of mask, and -1 when it has none.
// With wildcards the first name in sorted order decides. record is filled for 1 and -1 and left
// untouched for 0.
int TestFileAttribute(std::string_view path, uint32_t mask, FileFindRecord* record) {
    std::vector<FileFindRecord> found = Search(path);
    if (found.empty()) return 0;
    if (record) *record = found.front();
    return (found.front().attributes & mask) ? 1 : -1;
}

// Every character gets a value: one that is no digit or letter counts as 0, and a digit too large
// for the base becomes the base's highest, so "9" in base 8 is 7.
int DigitValue(char c, int base) {
    int value = 0;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'A' && c <= 'Z')
        value = c - 'A' + 10;
    else if (c >= 'a' && c <= 'z')
        value = c - 'a' + 10;
    return value >= base ? base - 1 : value;
}

// Adds the digits from the right with growing weights: "1f" in base 16 is 15 * 1 + 1 * 16 = 31.
// The sum is unsigned so that overflow wraps instead of being undefined, and "ffffffff" comes out
// as -1. No sign is read; "-" adds 0.
int ParseNumberBase(const char* text, int base) {
    if (!text) return 0;
    uint32_t weight = 1;
    uint32_t sum = 0;
    for (size_t i = std::strlen(text); i > 0; --i) {
        sum += weight * static_cast<uint32_t>(DigitValue(text[i - 1], base));
        weight *= static_cast<uint32_t>(base);
    }
    return static_cast<int>(sum);
}

std::string IntToPadded(int value, int base, int width) {
    std::string digits;
    if (base >= 2 && base <= 36) {
        bool negative = base == 10 && value < 0;
        // Negating as unsigned also holds for the smallest int, whose positive value does not fit
        // an int. In bases other than 10 a negative shows its 32-bit pattern: -1 in base 16 is
        // "ffffffff".
        uint32_t rest = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
        do {
            uint32_t digit = rest % static_cast<uint32_t>(base);
            digits.insert(digits.begin(), static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10));
            rest /= static_cast<uint32_t>(base);
        } while (rest != 0);
        if (negative) digits.insert(digits.begin(), '-');
    }
    // The width is a minimum and longer numbers are not cut; the comparison also keeps the
    // unsigned subtraction from wrapping.
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    return digits;
}

// Counts the number behind the last underscore up by one: "save_00041" gives "save_00042", and
// "save_99999" grows to "save_100000". An empty previous starts at base with "_00001", and a name
// without an underscore gets that ending added.
std::string NextNumberedName(std::string_view previous, std::string_view base) {
    constexpr int kDigits = 5;
    if (previous.empty()) return std::string(base) + "_" + IntToPadded(1, 10, kDigits);
    size_t underscore = previous.rfind('_');
    if (underscore == std::string_view::npos) return std::string(previous) + "_" + IntToPadded(1, 10, kDigits);
    std::string stem(previous.substr(0, underscore + 1));
    // At most seven characters are read, so the number plus one stays well inside an int.
    std::string_view number = previous.substr(underscore + 1, 7);
    bool allDigits =
        !number.empty() && std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
    // A tail that is empty or not all digits is replaced, not kept: "my_game" gives "my_00001".
    if (!allDigits) return stem + IntToPadded(1, 10, kDigits);
    return stem + IntToPadded(ParseNumberBase(std::string(number).c_str(), 10) + 1, 10, kDigits);
}

// Null and empty texts are blank. As signed char, bytes from 128 up are negative and count as
// blank like the control characters, whether or not the platform's plain char is signed.
bool IsBlank(const char* text) {
    if (!text) return true;
    for (; *text; ++text)
        if (static_cast<signed char>(*text) > 32) return false;
    return true;
}

namespace {

locale_t CLocale() {
    // Made once on first use and kept for the life of the process, so callers must not free it.
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return cLocale;
}

}  // namespace

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the plain decimal number at the start of text: blanks, an optional sign, digits with an
// optional fraction, an optional exponent. text itself when no digit is there, so that "inf", "nan" and
// the letters of "0x1p4" after its "0" are no number.
const char* DecimalNumberEnd(const char* text) {
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    if (*p == '+' || *p == '-') ++p;
    const char* digits = p;
    while (IsDigit(*p)) ++p;
    bool any = p != digits;
    if (*p == '.') {
        const char* fraction = ++p;
        while (IsDigit(*p)) ++p;
        // One digit on either side of the point is enough: "5." and ".5" are numbers, a lone "."
        // is not.
        any = any || p != fraction;
    }
    if (!any) return text;
    if (*p == 'e' || *p == 'E') {
        // The exponent is tried on a second pointer and taken only with a digit in it, so "2em"
        // ends after the "2".
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        if (IsDigit(*q)) {
            while (IsDigit(*q)) ++q;
            p = q;
        }
    }
    return p;
}

}  // namespace

double TextToDouble(const char* text) { return TextToDouble(text, nullptr); }

double TextToDouble(const char* text, const char** pEnd) {
    // Set before anything can return, so a caller that finds *pEnd equal to text knows that no
    // number was read.
    if (pEnd) *pEnd = text;
    if (!text) return 0.0;
    // Blanks or a plus sign before the number, more digits or an exponent take the longer road below.
    if (double value = 0.0; ShortDecimalToDouble(text, value, pEnd)) return value;
    const char* end = DecimalNumberEnd(text);
    if (end == text) return 0.0;
    // What is left goes to the locale-free converter; what it leaves (blanks or a plus sign before the number,
    // values beyond a double's range) to the C library's, which rounds the same.
    const char* start = text;
    while (*start == ' ' || (*start >= '\t' && *start <= '\r')) ++start;
    if (*start == '+') ++start;
    double fast = 0.0;
    // The result counts only when the converter stopped exactly where DecimalNumberEnd did;
    // otherwise both could disagree on how much was read.
    if (const auto [stop, error] = std::from_chars(start, end, fast); error == std::errc() && stop == end) {
        if (pEnd) *pEnd = end;
        return fast;
    }
    // Only the decimal text itself reaches the converter, which would also read hexadecimal and names.
    char small[64];
    std::string large;
    const auto length = static_cast<size_t>(end - text);
    char* copy = small;
    if (length < sizeof small) {
        std::memcpy(small, text, length);
        small[length] = '\0';
    } else {
        large.assign(text, length);
        copy = large.data();
    }
    const double value = ::strtod_l(copy, nullptr, CLocale());
    if (pEnd) *pEnd = end;
    return value;
}

// Answers the length the whole text would have, so a result of size or more means that out holds a
// cut text. A negative result is a failed conversion and leaves out empty, as a null format does
// with 0.
int FormatTextV(char* out, size_t size, const char* format, va_list args) {
    if (size > 0) out[0] = '\0';
    if (!format || size == 0) return 0;
    // uselocale changes the calling thread only, and the thread's former locale has to be put back
    // before returning.
    locale_t previous = ::uselocale(CLocale());
    int length = std::vsnprintf(out, size, format, args);
    ::uselocale(previous);
    if (length < 0) out[0] = '\0';
    return length;
}

std::string FormatText(const char* format, ...) {
    if (!format) return {};
    locale_t previous = ::uselocale(CLocale());
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up args, so the writing pass needs a copy taken before it.
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length));
        // The size includes the terminator, which lands on the string's own closing null; without
        // the + 1 the last character would be lost.
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    }
    va_end(again);
    ::uselocale(previous);
    return text;
}

// Tells whether the widths and precisions written as digits in the format stay within bound. With
// a bound of 100, "%5.300s" passes its width 5 and fails on the precision. A null format counts as
// an empty one.
bool PrintfWidthsBounded(const char* format, size_t bound) {
    const std::string_view text = format ? format : "";
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (i + 1 < text.size() && text[i + 1] == '%') {
            ++i;
            continue;
        }
        for (++i; i < text.size() && std::strchr("-+ #0'", text[i]); ++i) {}
        // The first round reads the width, the second the precision, which is there only after a
        // ".".
        for (int part = 0; part < 2; ++part) {
            size_t value = 0;
            for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
                value = value * 10 + static_cast<size_t>(text[i] - '0');
                // Testing after each digit ends a long row of digits early, before value can grow
                // until it wraps.
                if (value > bound) return false;
            }
            if (part == 0 && i < text.size() && text[i] == '.')
                ++i;
            else
                break;
        }
    }
    return true;
}

// Reduces a format to the kinds of arguments it takes, in order: "%-5s: %03d%%" gives "si".
// Formats with equal results can stand in for each other as far as these kinds go. Anything else,
// such as "%f", "%ld" or a "*" width, gives no value.
std::optional<std::string> PrintfConversionKinds(const char* format) {
    if (!format) return std::nullopt;
    std::string kinds;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        // Has to come before the strchr below, which also finds the terminating null: a format
        // ending inside a conversion would count as an integer, and the loop would step past the
        // end of the text.
        if (!*p) return std::nullopt;
        if (std::strchr("diuxXo", *p))
            kinds += 'i';
        else if (*p == 'c' || *p == 's')
            kinds += *p;
        else
            return std::nullopt;
    }
    return kinds;
}
