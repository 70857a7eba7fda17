/*
 * Fills the table of localised texts from the language's folder and answers lookups in it. Init
 * builds the folder from languageCode and has Load open each file. Read then parses the lines into
 * a list of pairs, which AddAll merges into the sorted table in one go. Get and Add find their
 * place by binary search, so pairs must stay sorted by the same case-blind comparison that Search
 * uses. The player identity in ident changes what Get finds from one call to the next, because a
 * text made for that name is preferred.
 */
#include "foundation/Local.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/CaseFold.h"
#include "foundation/AppState.h"
#include "foundation/DataFile.h"
#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "foundation/SortedTable.h"
#include "foundation/Tokenizer.h"
#include "platform/files/PathResolver.h"
#include "platform/window/Window.h"

Ident ident = {{}, 1};

void SetPlayerIdent(const char* name, int32_t number) {
    // strncpy writes no terminator when the name fills the space, so the last byte is set by hand:
    // "Christopher" becomes "Christoph".
    std::strncpy(ident.name, name, sizeof ident.name - 1);
    ident.name[sizeof ident.name - 1] = 0;
    ident.number = number;
}
const char* languageCode = nullptr;
Local localTable;

namespace {

std::string languageCodeStore;

// Fatal does not return, so Read can treat each check that calls this as passed on the next line.
[[noreturn]] void FormatError(const char* path, int lineNumber, const char* line) {
    Fatal("File format error!\n  File: \"%s\"\n  Line number: %d\n  Data: \"%s\"", path, lineNumber, line);
}

}  // namespace

// languageCode points into languageCodeStore, so the copy is made first and the pointer taken from
// it afterwards. The caller's buffer need not outlive the call.
void SetLanguageCode(const char* code) {
    languageCodeStore = code ? code : "";
    languageCode = code ? languageCodeStore.c_str() : nullptr;
}

void Local::Init() {
    std::string path = "data\\local\\";
    if (languageCode) {
        path += languageCode;
        path += '\\';
    }
    dir = path;
    // The order matters: a key found in both files ends with the text of strings.txt, since the
    // later pair replaces the earlier one.
    Load((path + "strings_errors.txt").c_str());
    Load((path + "strings.txt").c_str());

    if (const std::optional<std::string> title = WindowTitle())
        platform::SetNativeWindowTitle(mainWindow, title->c_str());
}

std::optional<std::string> Local::WindowTitle() {
    // The quiet lookup gives null for a missing key, so the "not found" text never becomes a
    // window title.
    const char* title = Get("zor.gameTitle", true);
    if (!title) return std::nullopt;
    return utf8TextMode == 1 ? std::string(title) : Windows1250ToUtf8(title);
}

void Local::Load(const char* path) {
    DataFile file;
    file.Open(path, 'r');
    if (file.GetError() != 0) Fatal("Could not open \"%s\".", path);
    Read(file, path);
    file.Close();
}

void Local::Read(DataStream& stream, const char* path) {
    // A file of two bytes or fewer cannot hold the signature and is read from its start.
    if (stream.Size() > 2) {
        unsigned char signature[3] = {};
        stream.Read(signature, 3);
        if (signature[0] == 0xEF && signature[1] == 0xBB && signature[2] == 0xBF) {
            if (utf8TextMode != 1) {
                appLog->Printf("UTF8 (Local.Add on loading file \"%s\")\n", path);
                SetUtf8TextMode();
            }
        } else {
            // The three bytes were ordinary text, so they are read again as part of the first
            // line.
            stream.Seek(0);
        }
    }

    // A token can be no longer than its line, so these buffers bound every token.
    std::unique_ptr<char[]> buffers(new char[4 * kLineLimit]);
    char* line = buffers.get();
    char* key = line + kLineLimit;
    char* equals = key + kLineLimit;
    char* value = equals + kLineLimit;
    std::string expanded;

    // The file's pairs go into the table together (one sort, not one insertion each).
    std::vector<LocalPair> added;
    int lineNumber = 0;
    for (;;) {
        // Leaving the loop here still reaches AddAll, so the pairs read before the quit signal are
        // kept.
        if (platform::QuitSignalReceived()) {
            appLog->Printf("Reading \"%s\" stopped at line %d: the program is closing\n", path, lineNumber + 1);
            break;
        }
        // The start position is taken before the read because LineWasCut needs it, with the length
        // received, to tell a cut line from a whole one.
        const int lineStart = stream.Tell();
        if (!stream.ReadLine(line, kLineLimit)) break;
        ++lineNumber;
        const size_t length = std::strlen(line);
        // Shipped text files hold such lines: the text is read as far as the limit, and the log says where.
        if (stream.LineWasCut(lineStart, length, kLineLimit))
            appLog->Printf("Line %d of \"%s\" is longer than %d characters: cut there\n", lineNumber, path,
                           kLineLimit - 1);

        const char* rest = NextToken(key, kLineLimit, line);
        if (!rest) continue;
        rest = NextToken(equals, kLineLimit, rest);
        // The equals sign must be a token of its own: the second token of the line has to be
        // exactly "=".
        if (!rest || std::strcmp(equals, "=") != 0) FormatError(path, lineNumber, line);
        if (!NextToken(value, kLineLimit, rest)) FormatError(path, lineNumber, line);
        if (std::strlen(key) > kMaxKey) FormatError(path, lineNumber, line);

        const char* text = value;
        // Only the first "<>" is filled in. With key "greet", the value "Hi <> you" becomes "Hi
        // <voices\greet.wav> you".
        if (const char* voice = std::strstr(value, "<>")) {
            expanded.assign(value, static_cast<size_t>(voice - value));
            expanded += "<voices\\";
            expanded += key;
            expanded += ".wav>";
            expanded += voice + 2;
            // The inserted path can make the text longer than the line it came from, so the limit
            // is checked again here.
            if (expanded.size() > kMaxValue) FormatError(path, lineNumber, line);
            text = expanded.c_str();
        }
        // Pairs wait in this list until the whole file is parsed, so a malformed line ends the
        // load before the table has changed.
        added.push_back(LocalPair{key, text});
    }
    AddAll(std::move(added));
}

std::vector<LocalPair>::iterator Local::Search(const char* key, bool* found) {
    // Finds the first pair not less than key: either the match itself or the place where inserting
    // key keeps the order.
    auto it = std::lower_bound(pairs.begin(), pairs.end(), key,
                               [](const LocalPair& pair, const char* k) { return CompareNoCase(pair.key, k) < 0; });
    *found = it != pairs.end() && CompareNoCase(it->key, key) == 0;
    return it;
}

const LocalPair* Local::Find(const char* key) {
    bool found = false;
    auto it = Search(key, &found);
    return found ? &*it : nullptr;
}

void Local::Add(const char* key, const char* text) {
    if (!key) return;
    if (!text) text = "";
    bool found = false;
    auto it = Search(key, &found);
    // The old and new spelling compare equal, so overwriting the key in place cannot disturb the
    // order.
    if (found) {
        it->key = key;
        it->text = text;
    } else {
        pairs.insert(it, LocalPair{key, text});
    }
}

void Local::AddAll(std::vector<LocalPair> added) {
    // The new spelling of a key comes with its pair.
    MergeIntoSorted(pairs, std::move(added),
                    [](const LocalPair& a, const LocalPair& b) { return CompareNoCase(a.key, b.key) < 0; });
}

const char* Local::Get(const char* key, bool quiet) {
    if (!key) key = "";
    if (ident.name[0] != '\0') {
        // Only the first 52 characters of the key go into the probe. For the name "Anna",
        // "zor.gameTitle" is first looked up as "zor.gameTitle.Anna", then as it stands.
        std::string probe(key, std::min(std::strlen(key), kIdentKeyPrefix));
        probe += '.';
        probe.append(ident.name, strnlen(ident.name, sizeof ident.name));
        if (const LocalPair* pair = Find(probe.c_str())) return pair->text.c_str();
    }
    if (const LocalPair* pair = Find(key)) return pair->text.c_str();
    if (quiet) return nullptr;
    // The fixed words take 17 characters, so a key of up to 102 fits in the 128-byte result with
    // its terminator. Longer keys are left out, not cut.
    std::snprintf(result, sizeof result, "-- not found --: %s", std::strlen(key) < 103 ? key : "");
    return result;
}

std::string Local::MakePath(const char* name) const { return dir + (name ? name : ""); }

void Local::Clear() { pairs.clear(); }

std::string NextLocalisedName(ParconCursor& values) {
    const char* first = values.NextString(false, nullptr);
    if (!first) return std::string();
    // When "local" is the last value on the line it is taken as an ordinary file name and returned
    // as it is.
    if (strcasecmp(first, "local") == 0)
        if (const char* word = values.NextString(false, nullptr)) return localTable.MakePath(word);
    return first;
}
