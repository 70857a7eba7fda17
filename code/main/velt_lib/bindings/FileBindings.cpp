#include "bindings/FileBindings.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/CaseFold.h"
#include "base/Utf8.h"
#include "bindings/DescriptLine.h"
#include "foundation/DataFile.h"
#include "foundation/GameFileWriter.h"
#include "foundation/Local.h"
#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "foundation/TextMode.h"
#include "gameflow/GameManager.h"
#include "gameflow/SavedGames.h"
#include "lua4/Lua4.h"
#include "platform/files/PathResolver.h"
#include "script/ScriptArgs.h"

namespace {

// ---- arguments and results ----

// The text at index (a number counts as its text); anything else is the argument error with the detail.
const char* TextArg(lua4::State* state, int index, const char* detail = nullptr) {
    if (lua4::GetTop(state) < index || !lua4::IsString(state, index)) ScriptArgError(state, index, detail);
    return lua4::ToString(state, index);
}

// An optional number: the default when absent or of another type.
double OptionalNumber(lua4::State* state, int index, double otherwise) {
    if (lua4::GetTop(state) < index || !lua4::IsNumber(state, index)) return otherwise;
    return lua4::ToNumber(state, index);
}

// The text cut to at most limit characters.
void PushLimited(lua4::State* state, const std::string& text, size_t limit) {
    lua4::PushLString(state, text.data(), std::min(text.size(), limit));
}

void PushTrue(lua4::State* state) { lua4::PushNumber(state, 1); }

void SetField(lua4::State* state, const char* key, double value) {
    lua4::PushString(state, key);
    lua4::PushNumber(state, value);
    lua4::SetTable(state, -3);
}

std::tm LocalTime(time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    return local;
}

// ---- files and folders ----

// Seconds since 1970 of the first match's last write, then that time as local year, month, day, hour,
// minute and second.
int FDateTime(lua4::State* state) {
    const char* path = TextArg(state, 1, "file name expected");
    FileFindRecord record;
    if (TestFileAttribute(path, ~0u, &record) == 0) return 0;
    const std::tm local = LocalTime(record.writeTime);
    lua4::PushNumber(state, static_cast<double>(record.writeTime));
    for (int value : {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec})
        lua4::PushNumber(state, value);
    return 7;
}

int FindDir(lua4::State* state) {
    const char* path = TextArg(state, 1, "dir name expected");
    if (TestFileAttribute(path, kFileAttributeDirectory, nullptr) != 1) return 0;
    PushTrue(state);
    return 1;
}

// The folder and its missing parents, made by the engine's writer: a path leading out is refused.
int CreateDirectoryBinding(lua4::State* state) {
    const char* path = TextArg(state, 1, "dir name expected");
    if (MakeGameFolder(path) != GameWrite::kWritten) return 0;
    PushTrue(state);
    return 1;
}

// Only a folder inside the save folder is removed.
int RemoveDirectoryBinding(lua4::State* state) {
    const char* path = TextArg(state, 1, "dir name expected");
    const bool withContents = OptionalNumber(state, 2, 0) != 0;
    // Where scripts may remove files at all: inside the game folder or the data home, never either itself.
    bool removed = RemoveFolderInside(path, ".", withContents);
    if (!removed) {
        const std::string home = DataHomeFolder();
        removed = !home.empty() && RemoveFolderInside(path, home.c_str(), withContents);
    }
    if (!removed) return 0;
    PushTrue(state);
    return 1;
}

// The matches of the pattern: folders only, or files only; names, or records with their times. The second
// result tells whether the search met the parent entry "..", which a folder below the game folder has.
int GetFilesList(lua4::State* state) {
    const char* pattern = TextArg(state, 1);
    const bool folders = OptionalNumber(state, 2, 0) != 0;
    const int detail = TruncateToInt(OptionalNumber(state, 3, 0));
    lua4::NewTable(state);
    int n = 0;
    for (const FileFindRecord& match : SearchFiles(pattern)) {
        if (((match.attributes & kFileAttributeDirectory) != 0) != folders) continue;
        if (detail <= 0) {
            lua4::PushString(state, match.name.c_str());
        } else {
            lua4::NewTable(state);
            lua4::PushString(state, "name");
            lua4::PushString(state, match.name.c_str());
            lua4::SetTable(state, -3);
            SetField(state, "time", static_cast<double>(match.writeTime));
            if (detail >= 2) {
                const std::tm local = LocalTime(match.writeTime);
                SetField(state, "year", local.tm_year + 1900);
                SetField(state, "month", local.tm_mon + 1);
                SetField(state, "day", local.tm_mday);
                SetField(state, "hour", local.tm_hour);
                SetField(state, "min", local.tm_min);
                SetField(state, "sec", local.tm_sec);
            }
        }
        lua4::RawSetI(state, -2, ++n);
    }
    const std::string folder = DirectoryPart(pattern);
    const bool parent = !folder.empty() && MatchesWildcard(FileNamePart(pattern, true), "..") &&
                        TestFileAttribute(folder, kFileAttributeDirectory, nullptr) == 1;
    if (parent)
        PushTrue(state);
    else
        lua4::PushNil(state);
    return 2;
}

// The name a save file holds at its start (ReadSaveName); nothing for an empty one.
int NameSavedGame(lua4::State* state) {
    const char* path = TextArg(state, 1, "file name expected");
    if (!*path) return 0;
    const std::string name = ReadSaveName(path);
    if (name.empty()) return 0;
    lua4::PushLString(state, name.data(), name.size());
    return 1;
}

// ---- texts ----

int Str(lua4::State* state) {
    lua4::PushString(state, localTable.Get(TextArg(state, 1), false));
    return 1;
}

int StrInFile(lua4::State* state) {
    const char* file = TextArg(state, 1);
    const char* key = TextArg(state, 2);
    char value[1024];
    if (!StrInFileValue(file, key, value, 1023)) return 0;
    lua4::PushString(state, value);
    return 1;
}

int StrChr(lua4::State* state) {
    const char* text = TextArg(state, 1);
    const char* characters = TextArg(state, 2);
    const char* found = std::strchr(text, characters[0]);
    if (!found) return 0;
    lua4::PushNumber(state, static_cast<double>(found - text + 1));
    return 1;
}

int StrCmp(lua4::State* state) {
    const int order = std::strcmp(TextArg(state, 1), TextArg(state, 2));
    lua4::PushNumber(state, order < 0 ? -1 : order > 0 ? 1 : 0);
    return 1;
}

// Letters A to Z only change case: the game's texts are compared and shown the same whatever the locale.
int ChangeCase(lua4::State* state, char from, char to) {
    std::string text(TextArg(state, 1), 0, 1023);
    for (char& c : text)
        if (c >= from && c <= from + 25) c = static_cast<char>(c - from + to);
    lua4::PushString(state, text.c_str());
    return 1;
}
int CharUpper(lua4::State* state) { return ChangeCase(state, 'a', 'A'); }
int CharLower(lua4::State* state) { return ChangeCase(state, 'A', 'a'); }

// The letter at the 1-based byte index and its length in bytes: a whole UTF-8 sequence in UTF-8 mode.
int GetLetter(lua4::State* state) {
    const char* text = TextArg(state, 1);
    const size_t length = lua4::StrLen(state, 1);
    const double index = std::max(1.0, OptionalNumber(state, 2, 1));
    if (index - 1 > static_cast<double>(length)) return 0;
    const size_t at = static_cast<size_t>(index) - 1;
    int bytes = 0;
    if (at < length) bytes = utf8TextMode ? std::max(1, Utf8SequenceLength(text + at)) : 1;
    lua4::PushLString(state, text + at, static_cast<size_t>(bytes));
    lua4::PushNumber(state, bytes);
    return 2;
}

int SLen(lua4::State* state) {
    const char* text = TextArg(state, 1);
    if (!utf8TextMode) {
        lua4::PushNumber(state, static_cast<double>(lua4::StrLen(state, 1)));
        return 1;
    }
    constexpr int kMaxUnits = 2047;
    std::vector<uint16_t> units(kMaxUnits + 1);
    lua4::PushNumber(state, Utf8ToUtf16(text, units.data(), kMaxUnits));
    return 1;
}

int IntToShort(lua4::State* state) {
    const auto n = static_cast<uint32_t>(GetIntArg(state, 1, lua4::GetTop(state)));
    lua4::PushNumber(state, n >> 16);
    lua4::PushNumber(state, n & 0xFFFF);
    return 2;
}

int ShortToInt(lua4::State* state) {
    const int top = lua4::GetTop(state);
    const auto high = static_cast<uint32_t>(GetIntArg(state, 1, top));
    const auto low = static_cast<uint32_t>(GetIntArg(state, 2, top));
    lua4::PushNumber(state, static_cast<int32_t>(((high << 16) & 0xFFFF0000u) | (low & 0xFFFF)));
    return 1;
}

int GetIdent(lua4::State* state) {
    if (!ident.name[0]) return 0;
    lua4::PushString(state, ident.name);
    lua4::PushNumber(state, ident.number);
    return 2;
}

int SetIdent(lua4::State* state) {
    const char* name = TextArg(state, 1);
    const int number = GetIntArg(state, 2, lua4::GetTop(state));
    SetPlayerIdent(name, number);
    return 0;
}

// ---- names taken apart, file tests and text files ----

int CutFileExt(lua4::State* state) {
    PushLimited(state, StripExtension(TextArg(state, 1)), 1023);
    return 1;
}

int ExtractFileExt(lua4::State* state) {
    PushLimited(state, ExtensionPart(TextArg(state, 1)), 127);
    return 1;
}

int ExtractFileName(lua4::State* state) {
    const char* path = TextArg(state, 1);
    const bool keepExtension = OptionalNumber(state, 2, 1) != 0;
    PushLimited(state, FileNamePart(path, keepExtension), 255);
    return 1;
}

// The text without the first occurrence of the part; nil when it does not occur.
int StrCutSubStr(lua4::State* state) {
    const char* text = TextArg(state, 1);
    const char* part = TextArg(state, 2);
    if (!*part) {  // found at the start: nothing is cut
        PushLimited(state, text, 511);
        return 1;
    }
    const std::optional<std::string> rest = RemoveSubstring(text, part);
    if (!rest) {
        lua4::PushNil(state);
        return 1;
    }
    PushLimited(state, *rest, 511);
    return 1;
}

int IsFileInDir(lua4::State* state) {
    const char* pattern = TextArg(state, 1);
    const bool recurse = OptionalNumber(state, 2, 0) != 0;
    if (!FindFile(pattern, recurse)) return 0;
    PushTrue(state);
    return 1;
}

// SaveScreenToFile (file, [width], [height], [saving]): one frame drawn at once and written as a TGA picture of
// that size (0 keeps the screen's), in the GUI's save-picture mode when saving is not 0.
int SaveScreenToFile(lua4::State* state) {
    const char* file = TextArg(state, 1, "file name expected");
    const auto size = [state](int index) { return TruncateToInt(OptionalNumber(state, index, 0)); };
    SaveScreenImage(file, size(2), size(3), OptionalNumber(state, 4, 0) != 0);
    return 0;
}

// Lower-cased file names to their descriptions, from the folder's "descript.ion".
int GetFilesDescription(lua4::State* state) {
    std::string path;
    if (lua4::GetTop(state) >= 1 && lua4::IsString(state, 1)) path.assign(lua4::ToString(state, 1), 0, 511);
    constexpr std::string_view kListName = "descript.ion";
    const bool namesList =
        path.size() >= kListName.size() && EqualNoCase(std::string_view(path).substr(path.size() - 12), kListName);
    if (!namesList) {
        if (path.empty() || path.back() != '\\') path += '\\';
        path += kListName;
    }
    lua4::NewTable(state);
    DataFile file;
    file.Open(path.c_str(), 'r');
    if (file.GetError() != kStreamOk) return 1;
    char line[1024];
    std::string name, description;
    while (file.ReadLine(line, sizeof line)) {
        if (!SplitDescriptLine(line, &name, &description)) continue;
        lua4::PushLString(state, name.data(), name.size());
        lua4::PushLString(state, description.data(), description.size());
        lua4::SetTable(state, -3);
    }
    file.Close();
    return 1;
}

// The text file's lines (their line ends kept) joined with "|".
int FileToStr(lua4::State* state) {
    DataFile file;
    file.Open(TextArg(state, 1), 'r');
    if (file.GetError() != kStreamOk) return 0;
    constexpr size_t kMaxResult = 16383;
    std::string result;
    std::vector<char> line(8192);
    while (file.ReadLine(line.data(), static_cast<int>(line.size()))) {
        if (!result.empty()) result += '|';
        result += line.data();
        if (result.size() >= kMaxResult) break;
    }
    file.Close();
    PushLimited(state, result, kMaxResult);
    return 1;
}

const ScriptFunctionDef kFileFunctions[] = {
    {"FDateTime", FDateTime},
    {"FindDir", FindDir},
    {"CreateDirectory", CreateDirectoryBinding},
    {"RemoveDirectory", RemoveDirectoryBinding},
    {"GetFilesList", GetFilesList},
    {"NameSavedGame", NameSavedGame},
    {"Str", Str},
    {"StrInFile", StrInFile},
    {"strchr", StrChr},
    {"StrCmp", StrCmp},
    {"CharUpper", CharUpper},
    {"CharLower", CharLower},
    {"GetLetter", GetLetter},
    {"SLen", SLen},
    {"IntToShort", IntToShort},
    {"ShortToInt", ShortToInt},
    {"GetIdent", GetIdent},
    {"SetIdent", SetIdent},
    {"CutFileExt", CutFileExt},
    {"ExtractFileExt", ExtractFileExt},
    {"ExtractFileName", ExtractFileName},
    {"StrCutSubStr", StrCutSubStr},
    {"IsFileInDir", IsFileInDir},
    {"GetFilesDescription", GetFilesDescription},
    {"FileToStr", FileToStr},
    {"SaveScreenToFile", SaveScreenToFile},
};

// ---- removing a folder without following links ----

// Empties the open folder: files and links are unlinked, folders emptied and removed, depth first.
bool EmptyFolderAt(int folder) {
    DIR* listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return false;
    }
    bool ok = true;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    for (const std::string& name : names) {
        struct stat info;
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            break;
        }
        if (S_ISDIR(info.st_mode)) {
            const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ok = inner >= 0 && EmptyFolderAt(inner) && ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0;
        } else {
            ok = ::unlinkat(folder, name.c_str(), 0) == 0;
        }
        if (!ok) break;
    }
    ::closedir(listing);
    return ok;
}

std::string RealPath(const std::string& path) {
    char real[PATH_MAX];
    return ::realpath(path.c_str(), real) ? std::string(real) : std::string();
}

}  // namespace

std::span<const ScriptFunctionDef> FileBindingFunctions() { return kFileFunctions; }

bool StrInFileValue(const char* file, const char* key, char* out, int size) {
    Parcon parser;
    parser.Parse(file, true);
    ParconCursor top(parser.root);
    while (top.Next()) {
        if (!top.IsList()) continue;
        ParconCursor values(top.GetList());
        const char* name = values.ListName();
        if (!name || std::strcmp(name, key) != 0) continue;
        const char* value = values.NextString(true, nullptr);
        if (!value) value = "";  // a list in the value's place gives no text
        const size_t length = std::strlen(value);
        const size_t copied = size >= 1 ? std::min(length, static_cast<size_t>(size - 1)) : length;
        std::memcpy(out, value, copied);
        out[copied] = 0;
        return true;
    }
    return false;
}

bool RemoveFolderInside(const char* gamePath, const char* inside, bool withContents) {
    if (!inside || !*inside) return false;
    const std::string realInside = RealPath(pathResolver.Resolve(inside));
    std::string target = pathResolver.Resolve(gamePath);
    while (target.size() > 1 && target.back() == '/') target.pop_back();
    const size_t slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string parent = RealPath(slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash));
    if (realInside.empty() || parent.empty() || name.empty() || name == "." || name == "..") return false;
    if (parent != realInside && parent.compare(0, realInside.size() + 1, realInside + "/") != 0) return false;
    const int folder = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return false;
    struct stat info;
    bool ok = ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
    if (ok && withContents) {
        const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ok = inner >= 0 && EmptyFolderAt(inner);
    }
    ok = ok && ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0;
    ::close(folder);
    pathResolver.ForgetAll();
    return ok;
}
