// The game configuration over arbitrary bytes, read as the game reads it at start: "data\config\config.txt"
// and then the language's "config.txt" (the input's bytes up to its first NUL, and after it). Every value
// stays in the range the game can live with whatever the files hold; the kill comments' sample name, made
// from the file's format, never runs past its buffer; the enemies' increases stay within what the scaling can
// take; the game locations are kept sorted, each once; the light caps stay within the device's; and the save
// folder, made at once, lies inside the game folder or the data home, whatever "saveDir" names. Parcon's
// fatal reports are the engine exception; a crash, a sanitizer report or a value out of range is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "FuzzFolder.h"
#include "actors/GameSettings.h"
#include "actors/KillSpeak.h"
#include "base/CaseFold.h"
#include "foundation/Exception.h"
#include "foundation/Local.h"
#include "gameflow/EnemyScaling.h"
#include "gameflow/GameManager.h"
#include "graphics/Lights.h"
#include "platform/files/PathResolver.h"

namespace {

namespace fs = std::filesystem;

fs::path gameFolder, dataHome;

void WriteFile(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Empties the game folder and the data home of what the last run made.
void ClearFolders() {
    std::error_code ignored;
    for (const fs::path& folder : {gameFolder, dataHome})
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored))
            if (entry.path() != dataHome) fs::remove_all(entry.path(), ignored);
    pathResolver.ForgetAll();
}

bool Inside(const fs::path& root, const fs::path& path) {
    const fs::path relative = path.lexically_relative(root);
    return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MakeFuzzGameFolder({});
    gameFolder = fs::canonical(fs::current_path());
    dataHome = gameFolder / "home";
    fs::create_directories(dataHome);
    ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    ClearFolders();
    WriteFile(gameFolder / "data" / "config" / "config.txt", input.substr(0, split));
    std::string local = localTable.MakePath("config.txt");
    for (char& c : local)
        if (c == '\\') c = '/';
    if (split != std::string_view::npos) WriteFile(gameFolder / local, input.substr(split + 1));
    game.ClearConfig();
    try {
        game.LoadConfig();
    } catch (const Exception&) {
        return 0;
    }
    const GameSettings& s = gameSettings;
    if (!(s.expLevel1 >= 1) || !(s.qExp >= 1) || s.pointsOnNewLevel < 0 || !(s.maxResist >= 0 && s.maxResist <= 100) ||
        s.difficulty < 1 || s.difficulty > 3)
        __builtin_trap();
    for (int32_t points : s.pointsOnLevel1)
        if (points < 0) __builtin_trap();
    for (float increase : {enemyScaling.charIncrMin, enemyScaling.charIncrMax, enemyScaling.energyDamIncr})
        if (!(increase >= 0 && increase <= 10)) __builtin_trap();
    const std::vector<std::string>& names = game.Progress().GameLocations();
    for (size_t i = 1; i < names.size(); ++i)
        if (CompareNoCase(names[i - 1], names[i]) >= 0) __builtin_trap();
    for (const std::string& name : names) {
        if (name.empty()) __builtin_trap();
        // A name with a folder never matches a file's base name; every other one is found.
        if (name.find_first_of("\\/") == std::string::npos && !game.Progress().IsGameLocation(name.c_str()))
            __builtin_trap();
    }
    for (bool dynamic : {true, false}) {
        lightManager.EnableDynamic(dynamic);
        if (lightManager.MaxActive() < 0 || lightManager.MaxActive() > LightManager::kMaxActive) __builtin_trap();
    }
    // The game folder read whole, so a save folder is set, and it was made inside the game folder or the data
    // home: nothing the files name is made anywhere else.
    if (game.Saves().SaveDir().empty()) __builtin_trap();
    std::string saveDir = game.Saves().SaveDir();
    for (char& c : saveDir)
        if (c == '\\') c = '/';
    std::error_code error;
    const fs::path inGame = fs::weakly_canonical(gameFolder / saveDir, error);
    const fs::path inHome = fs::weakly_canonical(dataHome / "veltrane" / saveDir, error);
    if (!(Inside(gameFolder, inGame) && fs::is_directory(inGame, error)) && !Inside(dataHome, inHome)) {
        std::fprintf(stderr, "save folder outside: \"%s\"\n", game.Saves().SaveDir().c_str());
        __builtin_trap();
    }
    std::string sample;
    for (int i = 0; i < 8; ++i)
        if (killSpeak.NextComment(i % 2 ? 100.0f : 1.0f, 10.0f, &sample) && sample.size() > KillSpeak::kMaxFormat + 16)
            __builtin_trap();
    return 0;
}
