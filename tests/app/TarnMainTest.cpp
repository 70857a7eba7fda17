/*
 * Checks how the program settles its video mode from a settings file and the command line, looks
 * up options, reacts to close requests and quit signals, and turns exceptions into an exit
 * message. The code under test keeps its results in globals such as videoWidth, quitState and
 * exitMessage, so tests set a known state before they act and clear up what they changed. A video
 * case runs in a fixed order: reset the defaults, write a settings record if one is needed, set
 * the command line, call SettleVideoMode, then compare the globals.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/TarnMain.h"
#include "foundation/CommandLine.h"
#include "foundation/Exception.h"
#include "platform/registry/Registry.h"
#include "platform/window/Window.h"
#include "support/CapturedLog.h"

namespace {

namespace fs = std::filesystem;

// The program's name goes in at index 0, so the first word a test passes is argument 1.
void SetArgs(std::vector<const char*> words) {
    words.insert(words.begin(), "veltrane");
    SetCommandLine(static_cast<int>(words.size()), words.data());
}

class VideoSettingsTest : public ::testing::Test {
protected:
    // Besides running before each test, this is called by the table tests at the start of every
    // case. It wipes the settings folder and puts the video globals back. The process id in the
    // folder's name keeps test programs running at the same time apart.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("veltrane-video-" + std::to_string(getpid()));
        fs::remove_all(dir);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        videoWidth = 1024;
        videoHeight = 768;
        videoBitDepth = 32;
        videoFsaa = false;
        desktopWidth = 1920;
        desktopHeight = 1080;
    }
    void TearDown() override {
        FreeCommandLine();
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(VideoSettingsTest, FileRoundTripAndMissingValues) {
    // 7 is neither off nor on, so a failed read that touched the fsaa output would show.
    int w = 0, h = 0, bits = 0, fsaa = 7;
    EXPECT_FALSE(ReadVideoSettings(&w, &h, &bits, &fsaa));
    EXPECT_EQ(fsaa, 7);

    ASSERT_TRUE(WriteVideoSettings(800, 600, 16, 1));
    EXPECT_TRUE(ReadVideoSettings(&w, &h, &bits, &fsaa));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(fsaa, 1);

    // A record without "fsaa" still counts and leaves the fsaa output alone.
    auto key = RegistryKey::Open("Software\\Corvane\\Veltrane", true);
    ASSERT_TRUE(key);
    // The record written above holds an fsaa value. Deleting the file and opening the key again
    // makes a record of just the three values written below.
    fs::remove(RegistryKey::SettingsFilePath());
    key = RegistryKey::Open("Software\\Corvane\\Veltrane", true);
    key->WriteDword("ScrWidth", 640);
    key->WriteDword("ScrHeight", 480);
    key->WriteDword("ScrBitDepth", 0x120);  // only the low byte is used
    fsaa = 5;
    EXPECT_TRUE(ReadVideoSettings(&w, &h, &bits, &fsaa));
    EXPECT_EQ(fsaa, 5);
    // With no options given, what SettleVideoMode leaves in the globals comes from the record: 640
    // wide, and 0x120 cut to its low byte 0x20, which is 32 bits.
    SetArgs({});
    SettleVideoMode(nullptr);
    EXPECT_EQ(videoWidth, 640);
    EXPECT_EQ(videoBitDepth, 0x20);
    EXPECT_FALSE(videoFsaa);
}

TEST_F(VideoSettingsTest, CommandLineOptions) {
    struct Case {
        std::vector<const char*> args;
        bool fullscreen;
        int width, height, bits;
        bool fsaa, maximize;
    } cases[] = {
        {{}, true, 1024, 768, 32, false, false},
        {{"-window", "-size", "800", "600"}, false, 800, 600, 32, false, false},
        {{"-WINDOW", "-Size", "800", "600"}, false, 800, 600, 32, false, false},
        {{"-size", "800"}, true, 1024, 768, 32, false, false},  // value words missing: ignored
        // Each value is the number the word starts with.
        {{"-size", "800x", "600"}, true, 800, 600, 32, false, false},
        {{"-size", " +640", "480px"}, true, 640, 480, 32, false, false},
        {{"-bit"}, true, 1024, 768, 32, false, false},
        {{"-bit", "16", "-fsaa", "1"}, true, 1024, 768, 16, true, false},
        {{"-fsaa", "0", "-maximize"}, true, 1024, 768, 32, false, true},
        // "-defaultVideoMode" is applied after "-size", so the desktop's size wins.
        {{"-defaultVideoMode", "-size", "640", "480", "-fsaa", "1"}, true, 1920, 1080, 32, false, false},
    };
    for (const Case& c : cases) {
        // SettleVideoMode leaves its results in the globals, so without this reset the 800 x 600
        // of one case would still stand in the next one that expects 1024 x 768.
        SetUp();
        SetArgs(c.args);
        bool maximize = false;
        bool fullscreen = SettleVideoMode(&maximize);
        std::string label = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(fullscreen, c.fullscreen) << label;
        EXPECT_EQ(videoWidth, c.width) << label;
        EXPECT_EQ(videoHeight, c.height) << label;
        EXPECT_EQ(videoBitDepth, c.bits) << label;
        EXPECT_EQ(videoFsaa, c.fsaa) << label;
        EXPECT_EQ(maximize, c.maximize) << label;
    }
}

// A size no window can have fell through to "Window creation failed" on every start: the default is used,
// and the log names the settings file and the value.
TEST_F(VideoSettingsTest, OutOfRangeSizesFallBackToTheDefault) {
    // Width and height stand or fall together: a record of 40000 x 600 gives 1024 x 768, not 1024
    // x 600. A bad "-size" does not fall back to the good 800 x 600 in the file either, but to the
    // default.
    struct Case {
        uint32_t width, height;
        std::vector<const char*> args;
        int expectWidth, expectHeight;
    } cases[] = {
        {0xFFFFFFFFu, 600, {}, 1024, 768},  // -1
        {0, 0, {}, 1024, 768},
        {40000, 600, {}, 1024, 768},
        {800, 1000000000u, {}, 1024, 768},
        {800, 600, {}, 800, 600},
        {800, 600, {"-size", "-1", "600"}, 1024, 768},
        {800, 600, {"-size", "1e9", "1e9"}, 1024, 768},
        {800, 600, {"-size", "40000", "480"}, 1024, 768},
        {800, 600, {"-size", "99999999999999999999", "480"}, 1024, 768},
        {800, 600, {"-size", "640", "480"}, 640, 480},
    };
    for (const Case& c : cases) {
        SetUp();
        auto key = RegistryKey::Open("Software\\Corvane\\Veltrane", true);
        ASSERT_TRUE(key);
        key->WriteDword("ScrWidth", c.width);
        key->WriteDword("ScrHeight", c.height);
        key->WriteDword("ScrBitDepth", 32);
        SetArgs(c.args);
        CapturedLog log;
        SettleVideoMode(nullptr);
        std::string label = std::to_string(c.width) + "x" + std::to_string(c.height) +
                            (c.args.empty() ? "" : std::string(" ") + c.args[1]);
        EXPECT_EQ(videoWidth, c.expectWidth) << label;
        EXPECT_EQ(videoHeight, c.expectHeight) << label;
        // No case asks for a width of 1024, so expecting it means a value was refused. Without
        // arguments the refused value came from the file, otherwise from "-size", and the log must
        // name that source.
        if (c.expectWidth == 1024) {
            bool fromFile = c.args.empty();
            EXPECT_NE(log.written.find(fromFile ? RegistryKey::SettingsFilePath() : std::string("from -size")),
                      std::string::npos)
                << label << ": " << log.written;
        }
    }
}

// FindArg answers with an index, and 0 means not found, which is why the program's own name at
// index 0 gives 0 too. An option's value is the word after it, so "-cheat", the last word, has
// none.
TEST(CommandLineTest, FindArgIgnoresCaseAndNeverMatchesTheProgram) {
    SetArgs({"-LuaMain", "x.lua", "-cheat"});
    EXPECT_EQ(FindArg("-luamain"), 1);
    EXPECT_STREQ(FindArgValue("-luamain"), "x.lua");
    EXPECT_EQ(FindArg("-cheat"), 3);
    EXPECT_EQ(FindArgValue("-cheat"), nullptr);
    EXPECT_EQ(FindArg("veltrane"), 0);
    EXPECT_EQ(FindArg("-missing"), 0);
    FreeCommandLine();
    EXPECT_EQ(argCount, 0);
    EXPECT_EQ(argValues, nullptr);
}

TEST(QuitSignalTest, CloseRequestsQuitAndTheNextCheckEndsTheLoop) {
    // quitState goes from 0, nothing asked, to 1, quit requested, to 2, quit thrown.
    quitState = 0;
    void (*savedHook)() = messagePumpHook;
    messagePumpHook = nullptr;
    EXPECT_TRUE(EndFrameCheck());  // nothing pending

    platform::WindowMessage close;
    close.kind = platform::WindowMessageKind::kClose;
    EXPECT_TRUE(HandleWindowMessage(close));
    EXPECT_EQ(quitState, 1);
    // The quit leaves by the quit exception: no code, no text, so nothing is shown at the end.
    try {
        EndFrameCheck();
        ADD_FAILURE() << "the quit did not throw";
    } catch (const Exception& e) {
        EXPECT_EQ(e.code, kErrorPlain);
        EXPECT_STREQ(e.message, "");
    }
    EXPECT_EQ(quitState, 2);
    EXPECT_FALSE(EndFrameCheck());  // the shutdown's own frames: a quit under way, thrown once
    EXPECT_TRUE(HandleWindowMessage(close));
    EXPECT_EQ(quitState, 2);  // never back
    quitState = 0;
    messagePumpHook = savedHook;
}

// The first quit signal takes the normal way out and runs the hook (which stops running scripts); a
// second one ends the process at once, whatever runs.
TEST(QuitSignalTest, FirstSignalRunsTheHookSecondEndsTheProcess) {
    // The hook runs on a signal, so it counts in a volatile sig_atomic_t. Being static, the
    // counter needs no capture in the lambda.
    static volatile std::sig_atomic_t hookRuns = 0;
    // The statement runs in a child process, so neither the handlers nor the exit reach the test
    // program. Status 3 means the process outlived the first signal and the hook ran exactly once.
    EXPECT_EXIT(
        {
            platform::InstallQuitSignals([] { hookRuns = hookRuns + 1; });
            std::raise(SIGTERM);
            std::_Exit(hookRuns == 1 ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
    for (int signal : {SIGTERM, SIGINT}) {
        // The child must die of the second signal itself. Reaching the exit with 0 would mean it
        // survived both, and the test fails.
        EXPECT_EXIT(
            {
                platform::InstallQuitSignals(nullptr);
                std::raise(signal);
                std::raise(signal);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(signal), "");
    }
}

// Code 3 replaces whatever text comes with it. The other codes here keep their text unchanged,
// even when it is empty.
TEST(ExitMessageTest, OutOfMemoryAlwaysShowsTheBuiltinText) {
    struct Case {
        int code;
        const char* text;
        const char* shown;
    } cases[] = {
        {3, "something else", "Not enough memory!"},
        {0, "", ""},
        {0, "Could not open file", "Could not open file"},
        {1, "Assertion failed!\na.cpp(1) : x", "Assertion failed!\na.cpp(1) : x"},
    };
    for (const Case& c : cases) {
        SetExitMessage(c.code, c.text);
        EXPECT_STREQ(exitMessage, c.shown);
    }
    exitMessage[0] = '\0';
}

// The two cases without a message come first, before another has left text in exitMessage.
// bad_alloc gives the same text as code 3, and a thrown int, which carries no text, gets the
// general one.
TEST(ExitMessageTest, EveryKindOfExceptionIsReported) {
    struct Case {
        void (*body)();
        const char* shown;
    } cases[] = {
        {[] {}, ""},
        {[] { Fatal(nullptr); }, ""},  // the quit signal
        {[] { Fatal("Could not load %s", "x.trn"); }, "Could not load x.trn"},
        {[] { ThrowError(3, "anything"); }, "Not enough memory!"},
        {[] { throw std::bad_alloc(); }, "Not enough memory!"},
        {[] { throw std::runtime_error("bad thing"); }, "bad thing"},
        {[] { throw 42; }, "Unknown error."},
    };
    for (const Case& c : cases) {
        RunReportingErrors(c.body);
        EXPECT_STREQ(exitMessage, c.shown);
    }
    exitMessage[0] = '\0';
}

}  // namespace
