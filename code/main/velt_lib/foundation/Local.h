#pragma once
// Localised texts: every text the player reads, looked up by a dotted key ("zor.gameTitle") in localTable,
// which start-up fills from "strings_errors.txt" and then "strings.txt" in the language's folder.
//
// File format: an optional UTF-8 signature, then lines of "key = value" split with NextToken (so a value with
// blanks is quoted, "" stands for a double quote, "//" starts a comment, tokens after the value are ignored).
// Lines without tokens are skipped. A value's first "<>" names the key's voice recording:
// "<voices\<key>.wav>". A later line with the same key (any letter case) wins.

#include "foundation/TextMode.h"
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class DataStream;

// The player identity: while its name is set, lookups try "<key>.<name>" first.
struct Ident {
    char name[10];  // at most 9 characters; empty: no identity
    int32_t number;
};
extern Ident ident;
// Sets the identity: the name cut to 9 characters (empty: none), and its number.
void SetPlayerIdent(const char* name, int32_t number);

// The game's language code, the name of its folder under data\local; null when none ("-lang" absent).
extern const char* languageCode;
// Sets languageCode to a copy of code (null clears it).
void SetLanguageCode(const char* code);

struct LocalPair {
    std::string key;
    std::string text;
};

class Local {
public:
    static constexpr size_t kMaxKey = 1023;
    static constexpr int kLineLimit = 8192;    // a line holds at most 8191 characters, its line feed included
    static constexpr size_t kMaxValue = 8191;  // also after the voice reference is filled in
    static constexpr size_t kIdentKeyPrefix = 52;

    // Builds the language folder from languageCode, loads both files and sets the main window's title to
    // WindowTitle. Missing files and malformed lines are fatal.
    void Init();
    // "zor.gameTitle" as UTF-8 for the window system: as it is in UTF-8 mode, else read as 8-bit text of the
    // game's code page (Windows-1250). None when the key is missing.
    std::optional<std::string> WindowTitle();
    // Reads one file into the table (fatal when it cannot be opened or holds a malformed line, and then
    // nothing of the file is taken). A line over the limit is cut there, with a line in the log. A quit
    // signal stops the reading, with a line in the log: the program is closing and must not wait for a
    // long file.
    void Load(const char* path);
    // Load's work on an open stream; path names the file in messages.
    void Read(DataStream& stream, const char* path);
    // Adds or replaces a pair; the new key's spelling is kept.
    void Add(const char* key, const char* text);
    // Add of every pair in order, at the cost of one sort: of pairs with the same key the last wins.
    void AddAll(std::vector<LocalPair> added);
    // The text for key; a missing key gives null when quiet, else "-- not found --: <key>" (the key only when
    // shorter than 103 characters), valid until the next missing lookup.
    const char* Get(const char* key, bool quiet);
    // The language folder followed by name; only after Init.
    std::string MakePath(const char* name) const;
    void Clear();

    size_t Count() const { return pairs.size(); }
    const std::vector<LocalPair>& Pairs() const { return pairs; }
    const std::string& Dir() const { return dir; }

private:
    // Where key is or belongs in pairs; found tells which.
    std::vector<LocalPair>::iterator Search(const char* key, bool* found);
    const LocalPair* Find(const char* key);

    std::vector<LocalPair> pairs;  // sorted by key without regard to the case of ASCII letters
    char result[128] = {};
    std::string dir;
};

extern Local localTable;

class ParconCursor;
// A file name of a configuration line that may be localised: the next value, or, when it is the word "local"
// (any case) and another word follows, that word in the language's folder. Empty when no value follows.
std::string NextLocalisedName(ParconCursor& values);
