// High-score files and the mini-game file "mg_av" under arbitrary bytes, through their script functions: the
// entries read are the whole 32-bit entries the file holds (the rest empty), every score entered leaves a file
// of exactly 12 bytes holding the score at the place answered, and the mini-game file is always written back
// as exactly 5 bytes. A fatal error (the engine exception) is a finding.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzFolder.h"
#include "bindings/GameBindings.h"
#include "bindings/ScoreBindings.h"
#include "foundation/Console.h"
#include "lua4/Lua4.h"
#include "platform/files/PathResolver.h"
#include "script/ScriptHooks.h"
#include "script/ScriptHost.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void WriteBytes(const char* path, const uint8_t* data, size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    pathResolver.ForgetAll();
}

uint32_t Entry(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The global as a number; -999 when it is no number (no place).
double Number(const char* name) {
    lua4::GetGlobal(luaState, name);
    const double value = lua4::GetType(luaState, -1) == lua4::kTypeNumber ? lua4::ToNumber(luaState, -1) : -999;
    lua4::SetTop(luaState, -2);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Console fuzzConsole;
    static const bool ready = [] {
        MakeFuzzGameFolder({"save", "home"});
        setenv("XDG_DATA_HOME", (std::filesystem::current_path() / "home").c_str(), 1);
        fuzzConsole.Init(64, 4096);
        console = &fuzzConsole;
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        RegisterScriptFunctions();
        lua4::DoString(luaState, "qz_savedGamesDir = 'save'");
        return true;
    }();
    (void)ready;
    if (size < 6) return 0;
    const uint8_t op = data[0];
    const int32_t score = static_cast<int32_t>(Entry(data + 1));
    const uint8_t* file = data + 5;
    const size_t fileSize = size - 5;

    WriteBytes("hs.bin", file, fileSize);
    for (bool floats : {false, true}) {
        const std::array<uint32_t, 3> entries = ReadHighScores("hs.bin", floats);
        const uint32_t empty = floats ? 0xBF800000u : 0xFFFFFFFFu;
        for (size_t i = 0; i < 3; ++i) Check(entries[i] == (i < fileSize / 4 ? Entry(file + 4 * i) : empty));
    }
    static const char* const kAdds[] = {"AddHighScore('hs.bin', s)", "AddHighScore2('hs.bin', s, s2)",
                                        "AddHighScoreFloat('hs.bin', s)"};
    const int add = op % 3;
    const int16_t second = static_cast<int16_t>(op * 257);
    const std::string script = "s = " + std::to_string(add == 2 ? score / 65536.0 : score) +
                               " s2 = " + std::to_string(second) + " place = " + kAdds[add] +
                               " list = GetHighScores('hs.bin') flist = GetHighScoresFloat('hs.bin')";
    Check(lua4::DoString(luaState, script.c_str()) == 0);
    Check(std::filesystem::file_size("hs.bin") == 12);
    const double place = Number("place");
    if (place != -999) {
        Check(place >= 1 && place <= 3);
        const std::array<uint32_t, 3> now = ReadHighScores("hs.bin", add == 2);
        const uint32_t entered = now[static_cast<size_t>(place) - 1];
        if (add == 0) Check(static_cast<int32_t>(entered) == score);
        if (add == 1)
            Check(entered == ((static_cast<uint32_t>(score) & 0xFFFF) << 16 | (static_cast<uint16_t>(second))));
    }

    WriteBytes("save/mg_av", file, fileSize);
    const std::string games = "SetMiniGameAvailable(" + std::to_string(static_cast<int>(op % 8)) + ", " +
                              std::to_string(score) + ") games = GetMiniGamesAvailable()";
    Check(lua4::DoString(luaState, games.c_str()) == 0);
    const int game = op % 8;
    if (game >= 1 && game <= 5) Check(std::filesystem::file_size("save/mg_av") == 5);
    // What the run made goes now: left to the collector's threshold it would look like a leak.
    lua4::DoString(luaState, "place = nil list = nil flist = nil games = nil");
    CollectScriptGarbage();
    return 0;
}
