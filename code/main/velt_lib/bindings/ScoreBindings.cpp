/*
 * Keeps score tables of three places and a record of five mini-games in small files for the
 * scripts. Each AddHighScore function turns its score into a 32-bit word, and EnterScore reads the
 * table, inserts the word and writes the table back. The file does not say whether its words are
 * integers, packed pairs or floats, so a script has to use the matching functions for one file
 * throughout. A mini-game change likewise reads all the bytes, sets one and replaces the file. A
 * file that cannot be read counts as empty.
 */
#include "bindings/ScoreBindings.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "foundation/DataFile.h"
#include "foundation/DataStream.h"
#include "foundation/FileSystem.h"
#include "foundation/GameFileWriter.h"
#include "lua4/Lua4.h"
#include "script/ScriptArgs.h"
#include "script/ScriptCallOuts.h"

namespace {

constexpr uint32_t kEmpty = 0xFFFFFFFFu;  // -1
// Floats need their own empty mark: the bits of kEmpty read as a float are not a number, and no
// score would compare greater than that.
const uint32_t kEmptyFloat = std::bit_cast<uint32_t>(-1.0f);
// Both the number of bytes in the record and the highest mini-game number a script may set.
constexpr int kMiniGames = 5;

// The high-score and mini-game files are read where the game writes them: in the game folder only.
constexpr GameWriteOptions kInGameFolder{.makeGameFolders = true, .dataHome = false};

const char* FileArg(lua4::State* state) {
    if (lua4::GetTop(state) < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, "string expected");
    return lua4::ToString(state, 1);
}

// The new packed pair beats the entry: greater difference first minus second, or the same and a greater first.
bool PairBeats(uint32_t score, uint32_t entry) {
    // Tested first because kEmpty would unpack as 65535 and 65535, a difference of 0 that beats
    // any pair with a negative one.
    if (entry == kEmpty) return true;
    const int scoreFirst = static_cast<int>(score >> 16), scoreSecond = static_cast<int>(score & 0xFFFF);
    const int entryFirst = static_cast<int>(entry >> 16), entrySecond = static_cast<int>(entry & 0xFFFF);
    // 5 and 3 beat 3 and 1: both differ by 2, and 5 is the greater first. 4 and 1 beat them both
    // with a difference of 3.
    const int scoreDiff = scoreFirst - scoreSecond, entryDiff = entryFirst - entrySecond;
    return scoreDiff > entryDiff || (scoreDiff == entryDiff && scoreFirst > entryFirst);
}

enum class ScoreKind { kInteger, kPair, kFloat };

// The comparisons are strict, so a score equal to an entry does not push it down but is tried
// against the next place.
bool Beats(ScoreKind kind, uint32_t score, uint32_t entry) {
    switch (kind) {
    // Compared as signed numbers, an empty place is -1: a score of 0 takes it, a negative score
    // never does.
    case ScoreKind::kInteger: return static_cast<int32_t>(entry) < static_cast<int32_t>(score);
    case ScoreKind::kPair: return PairBeats(score, entry);
    case ScoreKind::kFloat: return std::bit_cast<float>(entry) < std::bit_cast<float>(score);
    }
    return false;
}

// Enters the score, writes the file back whole (also when the score found no place) and returns its place;
// nothing when the file could not be written (a path leading out is refused), as the place was not kept.
int EnterScore(lua4::State* state, const char* file, ScoreKind kind, uint32_t score) {
    std::array<uint32_t, 3> entries = ReadHighScores(file, kind == ScoreKind::kFloat);
    const auto place = std::find_if(entries.begin(), entries.end(), [&](uint32_t e) { return Beats(kind, score, e); });
    if (place != entries.end()) {
        // Entries from the found place on move down one and the last drops out. With 50, 30, 20 a
        // score of 40 gives 50, 40, 30 and the answer 2. The move runs backward because source and
        // target overlap.
        std::move_backward(place, entries.end() - 1, entries.end());
        *place = score;
    }
    if (!WriteHighScores(file, entries) || place == entries.end()) return 0;
    lua4::PushNumber(state, static_cast<double>(place - entries.begin() + 1));
    return 1;
}

int AddHighScore(lua4::State* state) {
    const char* file = FileArg(state);
    const int score = GetIntArg(state, 2, lua4::GetTop(state));
    return EnterScore(state, file, ScoreKind::kInteger, static_cast<uint32_t>(score));
}

int AddHighScore2(lua4::State* state) {
    const char* file = FileArg(state);
    const int top = lua4::GetTop(state);
    // Only the low 16 bits of each number are kept, so 70000 becomes 4464 and -1 becomes 65535.
    // The pair 3 and 1 is packed as 0x00030001.
    const auto first = static_cast<uint32_t>(GetIntArg(state, 2, top)) & 0xFFFF;
    const auto second = static_cast<uint32_t>(GetIntArg(state, 3, top)) & 0xFFFF;
    return EnterScore(state, file, ScoreKind::kPair, (first << 16) | second);
}

int AddHighScoreFloat(lua4::State* state) {
    const char* file = FileArg(state);
    const auto score = static_cast<float>(GetNumberArg(state, 2, lua4::GetTop(state)));
    return EnterScore(state, file, ScoreKind::kFloat, std::bit_cast<uint32_t>(score));
}

// A pair comes back as its one packed number, 3 and 1 as 196609. Empty places are skipped and n
// counts just the listed ones, so the table has no gaps.
int ListScores(lua4::State* state, bool floats) {
    const std::array<uint32_t, 3> entries = ReadHighScores(FileArg(state), floats);
    lua4::NewTable(state);
    int n = 0;
    for (uint32_t entry : entries) {
        // Written as "not at least 0" so that a value that is not a number is skipped along with
        // the negative ones.
        if (floats ? !(std::bit_cast<float>(entry) >= 0) : entry == kEmpty) continue;
        lua4::PushNumber(state, floats ? static_cast<double>(std::bit_cast<float>(entry))
                                       : static_cast<double>(static_cast<int32_t>(entry)));
        lua4::RawSetI(state, -2, ++n);
    }
    return 1;
}
int GetHighScores(lua4::State* state) { return ListScores(state, false); }
int GetHighScoresFloat(lua4::State* state) { return ListScores(state, true); }

// ---- the mini-games made available ----

// "<qz_savedGamesDir>\mg_av"; none when the saved-games folder is not set (no text, or an empty one, which
// would name a file at the root) or the path is too long for the system.
bool MiniGamePath(std::string* path) {
    const std::string dir = GetSavedGamesDir();
    if (dir.empty()) return false;
    *path = dir + "\\mg_av";
    return path->size() <= FileSystem::kMaxPath;
}

std::array<uint8_t, kMiniGames> ReadMiniGames(const std::string& path) {
    std::array<uint8_t, kMiniGames> games{};
    DataFile file;
    file.Open(path.c_str(), 'r');
    if (file.GetError() != kStreamOk) return games;
    // Limits the reads to the array. A shorter file fills the first mini-games and leaves the
    // others 0.
    const int count = std::clamp(file.Size(), 0, kMiniGames);
    for (int i = 0; i < count; ++i) games[static_cast<size_t>(i)] = file.ReadU8();
    // A read error discards the bytes already read too, so half a record is not used.
    if (file.GetError() != kStreamOk) games = {};
    file.Close();
    return games;
}

int SetMiniGameAvailable(lua4::State* state) {
    const int top = lua4::GetTop(state);
    if (top < 1 || !lua4::IsNumber(state, 1)) ScriptArgError(state, 1, "number expected");
    const int game = TruncateToInt(lua4::ToNumber(state, 1));
    uint8_t value = 1;
    // A nil that is passed means 0, while an argument left out keeps the 1. Other types, a string
    // "0" included, keep the 1 as well.
    if (top >= 2 && lua4::GetType(state, 2) == lua4::kTypeNil) value = 0;
    if (top >= 2 && lua4::GetType(state, 2) == lua4::kTypeNumber)
        value = static_cast<uint8_t>(TruncateToInt(lua4::ToNumber(state, 2)) & 0xFF);
    std::string path;
    // Checked before game - 1 is used as an index; a number outside 1 to 5 changes nothing.
    if (game < 1 || game > kMiniGames || !MiniGamePath(&path)) return 0;
    // The file is replaced whole, so the other mini-games' bytes must be read first to survive.
    std::array<uint8_t, kMiniGames> games = ReadMiniGames(path);
    games[static_cast<size_t>(game - 1)] = value;
    ReplaceGameFile(
        path.c_str(),
        [&](DataStream* out) {
            for (uint8_t byte : games) out->WriteU8(byte);
            return true;
        },
        nullptr, kInGameFolder);
    return 0;
}

// Unlike the score lists, the index is the mini-game's own number, so gaps remain: bytes 0, 1, 0,
// 0, 2 give {[2] = 1, [5] = 2}.
int GetMiniGamesAvailable(lua4::State* state) {
    std::string path;
    if (!MiniGamePath(&path)) return 0;
    const std::array<uint8_t, kMiniGames> games = ReadMiniGames(path);
    lua4::NewTable(state);
    for (int i = 0; i < kMiniGames; ++i) {
        if (!games[static_cast<size_t>(i)]) continue;
        lua4::PushNumber(state, games[static_cast<size_t>(i)]);
        lua4::RawSetI(state, -2, i + 1);
    }
    return 1;
}

const ScriptFunctionDef kScoreFunctions[] = {
    {"AddHighScore", AddHighScore},
    {"AddHighScore2", AddHighScore2},
    {"AddHighScoreFloat", AddHighScoreFloat},
    {"GetHighScores", GetHighScores},
    {"GetHighScoresFloat", GetHighScoresFloat},
    {"SetMiniGameAvailable", SetMiniGameAvailable},
    {"GetMiniGamesAvailable", GetMiniGamesAvailable},
};

}  // namespace

std::span<const ScriptFunctionDef> ScoreBindingFunctions() { return kScoreFunctions; }

std::array<uint32_t, 3> ReadHighScores(const char* file, bool floats) {
    const uint32_t empty = floats ? kEmptyFloat : kEmpty;
    std::array<uint32_t, 3> entries{empty, empty, empty};
    DataFile in;
    in.Open(file, 'r');
    if (in.GetError() != kStreamOk) return entries;
    // Each place takes 4 bytes: a file of 10 bytes yields two entries and the third stays empty,
    // and anything past 12 bytes is ignored.
    const int count = std::clamp(in.Size() / 4, 0, 3);
    for (int i = 0; i < count; ++i) entries[static_cast<size_t>(i)] = in.ReadU32();
    // After a read error the whole table is empty again, not partly filled.
    if (in.GetError() != kStreamOk) entries = {empty, empty, empty};
    in.Close();
    return entries;
}

// True only when the file was really replaced; EnterScore reports no place otherwise.
bool WriteHighScores(const char* file, const std::array<uint32_t, 3>& entries) {
    return ReplaceGameFile(
               file,
               [&](DataStream* out) {
                   for (uint32_t entry : entries) out->WriteU32(entry);
                   return true;
               },
               nullptr, kInGameFolder) == GameWrite::kWritten;
}
