#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ProgramRun.h"

namespace {

namespace fs = std::filesystem;

struct ProgramOptions {
    std::vector<std::string> args;
    fs::path folder;                     // the game folder it runs in; empty: the build folder
    std::string marker = "OS Version:";  // the signals go once this has been logged
    std::vector<int> signals = {SIGTERM};
    std::vector<std::pair<std::string, std::string>> environment;  // added to the tests' own
    int waitMs = 300;                                              // after the marker, before the signals: a few passes
};

// Starts the program headless, waits until the marker is in its log (the log header by default: the
// engine is up), sends the signals and collects what it wrote until it ends. A run that does not end
// within 30 s is killed (exit status 128 + SIGKILL); signalled tells whether the marker came.
ProgramRun RunProgram(const ProgramOptions& options) {
    auto markerSeen = [&options](const std::string& output, std::chrono::duration<double>) {
        if (output.find(options.marker) == std::string::npos) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(options.waitMs));
        return true;
    };
    return RunProgramIn(VeltraneProgram(), options.folder, options.args, options.environment, options.signals,
                        markerSeen);
}

ProgramRun RunUntilSignal(const fs::path& folder, const std::vector<std::string>& args, int signal) {
    ProgramOptions options;
    options.args = args;
    options.folder = folder;
    options.signals = {signal};
    return RunProgram(options);
}

// A game folder of its own, with a main script, under the build folder; removed afterwards.
class GameFolder {
public:
    // With texts, the localised-text files every game's start-up reads are there too.
    explicit GameFolder(const std::string& mainScript, bool texts = true) {
        std::string pattern = (fs::current_path() / "game-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        path = pattern;
        if (!mainScript.empty()) Write("data/lua_scripts/_main.lua", mainScript);
        if (texts) WriteTexts();
    }
    void WriteTexts() const {
        Write("data/local/strings_errors.txt", "");
        Write("data/local/strings.txt", "zor.gameTitle = \"Test game\"\n");
    }
    ~GameFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    void Write(const std::string& file, const std::string& text) const {
        fs::create_directories((path / file).parent_path());
        std::ofstream(path / file) << text;
    }
    std::string Read(const std::string& file) const {
        std::ifstream in(path / file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path path;
};

TEST(ProgramTest, RunsHeadlessUntilSignalledThenShutsDownCleanly) {
    GameFolder game("function Update() end\nfunction Render() end\n");
    for (int signal : {SIGTERM, SIGINT}) {
        ProgramRun run = RunUntilSignal(game.path, {"-window", "-size", "320", "240"}, signal);
        EXPECT_EQ(run.exitStatus, 0) << run.output;
        EXPECT_NE(run.output.find("----------------------------------------------------------------\nDate: "),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("BUILD_NUMBER        6\n"), std::string::npos);
        EXPECT_NE(run.output.find("BUILD_DATESTRING    May 29, 2003\n"), std::string::npos);
        // A close is no error: nothing is reported at the end.
        EXPECT_EQ(run.output.find("Message:"), std::string::npos) << run.output;
    }
}

// A small window, in the game folder given.
ProgramOptions SmallWindowIn(const fs::path& folder) {
    ProgramOptions options;
    options.args = {"-window", "-size", "320", "240"};
    options.folder = folder;
    return options;
}

// A script that never returns, wherever it runs, or long library work: the first signal stops it with a
// script error and the normal shutdown runs.
TEST(ProgramTest, FirstSignalStopsEndlessScriptsAndShutsDown) {
    // Each says when it starts spinning: the signal must find it spinning, however slow the start-up.
    const char* scripts[] = {
        "write(_STDERR, 'spinning\\n') while 1 do end",
        "function Update() write(_STDERR, 'spinning\\n') while 1 do end end function Render() end",
        "function T() write(_STDERR, 'spinning\\n') while 1 do end end CreateTask('T') function Update() end "
        "function Render() end",
        "function Update() write(_STDERR, 'spinning\\n') x = strrep('', 2147483647) end function Render() end",
        // Frames of the load screen a script asks for, before the main loop and in it: they end, and the loop
        // after them is stopped.
        "write(_STDERR, 'spinning\\n') ClearScene(nil, 2147483647) while 1 do end",
        "function Update() write(_STDERR, 'spinning\\n') ClearScene(nil, 2147483647) while 1 do end end function Render() end",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        GameFolder game(script);
        ProgramOptions options = SmallWindowIn(game.path);
        options.marker = "spinning";
        ProgramRun run = RunProgram(options);
        EXPECT_EQ(run.exitStatus, 0) << run.output;
        EXPECT_NE(game.Read("script_error.log").find("error: interrupted"), std::string::npos) << run.output;
    }
}

// exit(n) from a script runs the normal shutdown (which removes tmpname's files) and ends with n; the
// game's Exit() (what Esc calls in the game's scripts) ends the same way with 0.
TEST(ProgramTest, ExitShutsDownNormallyThenEndsWithItsStatus) {
    struct Case {
        const char* script;
        int status;
    } cases[] = {
        {"name = tmpname() exit(7) print('not reached')", 7},
        {"name = tmpname() function Update() exit(7) end function Render() end", 7},
        {"name = tmpname() function Update() Exit() end function Render() end", 0},
    };
    for (const auto& [script, status] : cases) {
        SCOPED_TRACE(script);
        GameFolder game(script);
        ProgramOptions options = SmallWindowIn(game.path);
        options.signals = {};
        options.environment = {{"XDG_DATA_HOME", (game.path / "home").string()}};
        ProgramRun run = RunProgram(options);
        EXPECT_EQ(run.exitStatus, status) << run.output;
        EXPECT_EQ(run.output.find("Message:"), std::string::npos) << run.output;  // no error at the end
        EXPECT_TRUE(fs::is_directory(game.path / "home/veltrane/tmp")) << run.output;
        EXPECT_TRUE(fs::is_empty(game.path / "home/veltrane/tmp"));
        EXPECT_EQ(game.Read("script_error.log"), "");
    }
}

// A fatal data error inside a script's protected call is no script error the script may catch: the
// script stops there, its handler and the rest unrun, and the program shows the message.
TEST(ProgramTest, AFatalDataErrorStopsTheScriptThroughItsHandlers) {
    GameFolder game(
        "call(function() BkgLoad('data\\\\missing.bkg') end, {}, 'x', function(m) writeto('handled.txt') end)\n"
        "writeto('reached.txt')\nfunction Update() end function Render() end\n");
    ProgramOptions options = SmallWindowIn(game.path);
    options.signals = {};
    ProgramRun run = RunProgram(options);
    EXPECT_NE(run.output.find("Message: Could not open \"data\\missing.bkg\"."), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(game.path / "handled.txt"));
    EXPECT_FALSE(fs::exists(game.path / "reached.txt"));
}

// Every fatal stop (a file the game needs missing, at start-up or in the frame, through the engine or a script
// function) shows its message, shuts down and tells whatever started the program with a status that is not 0.
TEST(ProgramTest, AFatalStopEndsWithAStatusThatIsNotZero) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"AddGUI('data\\\\gui\\\\missing.gui') function Update() end function Render() end", "missing.gui"},
        {"function Update() BkgLoad('data\\\\missing.bkg') end function Render() end", "missing.bkg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        GameFolder game(c.script);
        ProgramOptions options = SmallWindowIn(game.path);
        options.signals = {};
        ProgramRun run = RunProgram(options);
        EXPECT_NE(run.output.find("Message: "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(run.exitStatus, 1) << run.output;
    }
}

// Under a file-size limit (ulimit -f) a save too big for it fails like one on a full disk: SaveGame answers
// nil, the slot keeps its previous save whole and no temporary file is left; the game goes on.
TEST(ProgramTest, ASaveOverTheFileSizeLimitFailsAndTheGameGoesOn) {
    GameFolder game(
        "function Update() if not done then done = 1 saved = SaveGame('new', 'save\\\\s.sav') "
        "writeto('answer.txt') write(tostring(saved)) writeto() exit(0) end end function Render() end");
    const std::string previous = "(loaded (+ old.trn))\n";
    game.Write("save/s.sav", previous);
    game.Write("save/s.inf", std::string(12, '\0') + "old" + std::string(1, '\0'));
    ProgramOptions options = SmallWindowIn(game.path);
    options.signals = {};
    // The 256 x 256 thumbnail alone is bigger than 16 KiB; the limit holds for the program started.
    rlimit limit = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit lowered = {16 * 1024, limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    ProgramRun run = RunProgram(options);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(game.Read("answer.txt"), "nil") << run.output;
    EXPECT_EQ(game.Read("save/s.sav"), previous);
    EXPECT_EQ(game.Read("save/s.inf").substr(12), std::string("old") + '\0');
    for (const fs::directory_entry& entry : fs::directory_iterator(game.path / "save"))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

// A game folder without data, or a main script without Update and Render, says what was looked for and
// where, instead of only "attempt to call a nil value" every frame.
TEST(ProgramTest, MissingGameDataIsNamed) {
    // Without a data folder the start-up names it before the first file it cannot open stops the game, which
    // is a fatal stop.
    GameFolder empty("", false);
    ProgramOptions options = SmallWindowIn(empty.path);
    options.marker = "No \"data\" folder";
    const std::vector<int> signals = options.signals;
    options.signals = {};
    ProgramRun run = RunProgram(options);
    options.signals = signals;
    EXPECT_TRUE(run.signalled) << run.output;
    EXPECT_EQ(run.exitStatus, 1) << run.output;
    std::string folder = fs::canonical(empty.path).string();
    EXPECT_NE(run.output.find("No \"data\" folder in the working folder \"" + folder + "\""), std::string::npos)
        << run.output;

    empty.WriteTexts();
    options.marker = "defines no Render function";
    run = RunProgram(options);
    EXPECT_TRUE(run.signalled) << run.output;
    EXPECT_NE(run.output.find("Script file \"data\\lua_scripts\\_main.lua\" not found"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("defines no Update function (working folder \"" + folder + "\")"), std::string::npos);

    options.args.insert(options.args.end(), {"-luamain", "missing.lua"});
    options.marker = "defines no Update function";
    run = RunProgram(options);
    EXPECT_NE(run.output.find("Script file \"missing.lua\" not found"), std::string::npos) << run.output;
}

// A FIFO (or device) where a game file should be blocked start-up for ever: it counts as missing.
TEST(ProgramTest, FifosInPlaceOfGameFilesDoNotBlock) {
    GameFolder game("");
    fs::create_directories(game.path / "data/lua_scripts");
    for (const char* file : {"data/lua_scripts/_main.lua", "data/lua_scripts/def.lua", "History.txt"})
        ASSERT_EQ(mkfifo((game.path / file).c_str(), 0600), 0) << file;
    ProgramOptions options = SmallWindowIn(game.path);
    options.marker = "defines no Render function";
    ProgramRun run = RunProgram(options);
    EXPECT_TRUE(run.signalled) << run.output;
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.output.find("_main.lua\" not found, unreadable or not a regular file"), std::string::npos)
        << run.output;
}

// A script opening a FIFO (twice, so the first signal cannot break the wait) blocked the whole program
// past SIGTERM: script files open only as regular files, and the open fails at once.
TEST(ProgramTest, ScriptOpensOfAFifoDoNotBlock) {
    GameFolder game("readfrom('pipe') readfrom('pipe') appendto('pipe') function Update() end function Render() end");
    ASSERT_EQ(mkfifo((game.path / "pipe").c_str(), 0600), 0);
    ProgramRun run = RunProgram(SmallWindowIn(game.path));
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(game.Read("script_error.log"), "");
}

// Sizes no window can have in the settings start with the default size instead of failing every start.
TEST(ProgramTest, OutOfRangeScreenSizeInTheSettingsStillStarts) {
    for (const char* width : {"4294967295", "0", "40000", "1000000000"}) {
        SCOPED_TRACE(width);
        GameFolder game("function Update() end function Render() end");
        game.Write("config/veltrane/settings", std::string("[Software\\Corvane\\Veltrane]\nScrWidth=dword:") + width +
                                                   "\nScrHeight=dword:600\nScrBitDepth=dword:32\n");
        ProgramOptions options;
        options.args = {"-window"};
        options.folder = game.path;
        options.environment = {{"XDG_CONFIG_HOME", (game.path / "config").string()}};
        ProgramRun run = RunProgram(options);
        EXPECT_EQ(run.exitStatus, 0) << run.output;
        EXPECT_EQ(run.output.find("Message:"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("is out of range"), std::string::npos) << run.output;
    }
}

// Texts and key actions by the hundred thousand, duplicates among them (in other letters too), load at once.
// A load that inserts each entry into the sorted table would take most of a minute here.
TEST(ProgramTest, LargeTextAndKeyMapTablesLoadQuickly) {
    constexpr int kEntries = 150000;
    GameFolder game("exit(5)");
    std::string texts = "zor.gameTitle = \"Test game\"\n";
    std::string keys = "(shortCutKeys\n";
    for (int i = 0; i < kEntries; ++i) {
        const int n = static_cast<int>((i * 7919LL) % (kEntries / 2));  // every name comes twice
        texts += (i % 2 ? "TEXT." : "text.") + std::to_string(n) + " = \"line " + std::to_string(i) + "\"\n";
        keys += "  (" + std::string(i % 2 ? "ACTION" : "action") + std::to_string(n) + " enter space)\n";
    }
    game.Write("data/local/strings.txt", texts);
    game.Write("data/config/config.txt", keys + ")\n");
    ProgramOptions options = SmallWindowIn(game.path);
    options.signals = {};
    const auto start = std::chrono::steady_clock::now();
    ProgramRun run = RunProgram(options);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.exitStatus, 5) << run.output;  // the main script ran: both tables were read
    EXPECT_LT(took, std::chrono::seconds(10));
}

// A quit signal while a huge text table loads stops the load: the normal shutdown runs at once.
TEST(ProgramTest, QuitSignalStopsAHugeTextLoad) {
    GameFolder game("function Update() end function Render() end");
    std::string texts;
    for (int i = 0; i < 1500000; ++i) texts += "text." + std::to_string(i) + " = \"a line of text\"\n";
    game.Write("data/local/strings.txt", texts);
    ProgramOptions options = SmallWindowIn(game.path);
    options.waitMs = 0;
    const auto start = std::chrono::steady_clock::now();
    ProgramRun run = RunProgram(options);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find("strings.txt\" stopped at line "), std::string::npos) << run.output;
    EXPECT_LT(took, std::chrono::seconds(10));
}

// Headless, a game whose script failed shows the error on the console every frame, as fast as frames go:
// its memory must stay flat.
TEST(ProgramTest, HeadlessRunKeepsItsMemoryFlat) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own memory hides the program's";
#endif
    GameFolder game("function Update() end function Render() end x = nil + 1");
    // Ten seconds, the program's log read all the while.
    const auto tenSeconds = [](const std::string&, std::chrono::duration<double> elapsed) {
        return elapsed > std::chrono::seconds(10);
    };
    ProgramRun run = RunProgramIn(VeltraneProgram(), game.path, {}, {}, {SIGTERM}, tenSeconds);
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(game.Read("script_error.log").find("error:"), std::string::npos);
    EXPECT_LT(run.peakResidentKb, 300 * 1024);
}

}  // namespace

// Bolts the scripts leave, with their textures, go back before the texture cache at shutdown.
TEST(ProgramTest, LightningLeftByTheScriptsEndsCleanly) {
    GameFolder game(
        "a = CreateLightning({x = 0, y = 0, z = 0}, {x = 40, y = 0, z = 0}, 1, 'data\\\\bolt1;data\\\\bolt2')\n"
        "function Update() exit(3) end function Render() end");
    ProgramOptions options = SmallWindowIn(game.path);
    options.signals = {};
    options.environment = {{"XDG_DATA_HOME", (game.path / "home").string()}};
    ProgramRun run = RunProgram(options);
    EXPECT_EQ(run.exitStatus, 3) << run.output;
    EXPECT_EQ(game.Read("script_error.log"), "");
}
