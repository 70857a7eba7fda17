/*
 * Checks the start and end of the program: settling the video mode from the settings file and the
 * command line, finding arguments, turning a closed window into a quit, and choosing the message
 * shown at exit. Much of this works on process-wide variables, such as the video mode, quitState
 * and exitMessage, so the tests set them beforehand or put them back afterwards. The order in a
 * start is arguments first, then SettleVideoMode, which reads both sources.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/CommandLine.h"
#include "foundation/Exception.h"
#include "foundation/app/TarnMain.h"
#include "platform/registry/Registry.h"
#include "platform/window/Window.h"

namespace {

namespace fs = std::filesystem;

void SetArgs(std::vector<const char*> words) {
    // The program's name takes index 0, so the first option is found at 1 and 0 is free to mean
    // "not found".
    words.insert(words.begin(), "veltrane");
    SetCommandLine(static_cast<int>(words.size()), words.data());
}

class VideoSettingsTest : public ::testing::Test {
protected:
    // The process id in the folder name keeps parallel runs apart, and XDG_CONFIG_HOME points the
    // settings there instead of at the user's own. The mode variables get fixed values because
    // SettleVideoMode leaves alone what no source sets.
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
    // 7 is neither on nor off, so an output left untouched can be told from one that was written.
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
    // Removing the file and opening the key again starts an empty record; the fsaa value of 1
    // written above would otherwise still be found.
    fs::remove(RegistryKey::SettingsFilePath());
    key = RegistryKey::Open("Software\\Corvane\\Veltrane", true);
    key->WriteDword("ScrWidth", 640);
    key->WriteDword("ScrHeight", 480);
    key->WriteDword("ScrBitDepth", 0x120);  // only the low byte is used
    fsaa = 5;
    EXPECT_TRUE(ReadVideoSettings(&w, &h, &bits, &fsaa));
    EXPECT_EQ(fsaa, 5);
    SetArgs({});
    SettleVideoMode(nullptr);
    EXPECT_EQ(videoWidth, 640);
    // 0x120 cut to its low byte is 0x20, which is 32 bits.
    EXPECT_EQ(videoBitDepth, 0x20);
    EXPECT_FALSE(videoFsaa);
}

TEST_F(VideoSettingsTest, CommandLineOptions) {
    // The expected fields are the state after settling. A row that still shows 1024, 768 and 32
    // had no size or depth option take effect. In the last row "-fsaa 1" has no effect either,
    // because "-defaultVideoMode" leaves it off.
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
        {{"-bit"}, true, 1024, 768, 32, false, false},
        {{"-bit", "16", "-fsaa", "1"}, true, 1024, 768, 16, true, false},
        {{"-fsaa", "0", "-maximize"}, true, 1024, 768, 32, false, true},
        // "-defaultVideoMode" is applied after "-size", so the desktop's size wins.
        {{"-defaultVideoMode", "-size", "640", "480", "-fsaa", "1"}, true, 1920, 1080, 32, false, false},
    };
    for (const Case& c : cases) {
        // The framework calls SetUp once per test, not per row; without this call an 800 x 600
        // from one row would still be there in the next.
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

TEST(CommandLineTest, FindArgIgnoresCaseAndNeverMatchesTheProgram) {
    SetArgs({"-LuaMain", "x.lua", "-cheat"});
    EXPECT_EQ(FindArg("-luamain"), 1);
    EXPECT_STREQ(FindArgValue("-luamain"), "x.lua");
    EXPECT_EQ(FindArg("-cheat"), 3);
    // "-cheat" is the last word, so there is no value after it and the answer is null.
    EXPECT_EQ(FindArgValue("-cheat"), nullptr);
    // The program's name sits at index 0, so even a match there could not be told from a missing
    // argument.
    EXPECT_EQ(FindArg("veltrane"), 0);
    EXPECT_EQ(FindArg("-missing"), 0);
    FreeCommandLine();
    EXPECT_EQ(argCount, 0);
    EXPECT_EQ(argValues, nullptr);
}

TEST(QuitSignalTest, CloseRequestsQuitAndTheNextCheckThrows) {
    quitState = 0;
    // The hook is taken out so that EndFrameCheck depends on quitState alone, and it goes back at
    // the end.
    void (*savedHook)() = messagePumpHook;
    messagePumpHook = nullptr;
    EndFrameCheck();  // nothing pending

    platform::WindowMessage close;
    close.kind = platform::WindowMessageKind::kClose;
    // A close moves the state from 0 to 1. The next check throws an exception with code 0 and no
    // text, and leaves the state at 2.
    EXPECT_TRUE(HandleWindowMessage(close));
    EXPECT_EQ(quitState, 1);
    try {
        EndFrameCheck();
        ADD_FAILURE() << "EndFrameCheck did not throw";
    } catch (const Exception& e) {
        EXPECT_EQ(e.code, 0);
        EXPECT_STREQ(e.message, "");
    }
    EXPECT_EQ(quitState, 2);
    // A second close is still handled, but going back to 1 would make the next check throw again.
    EXPECT_TRUE(HandleWindowMessage(close));
    EXPECT_EQ(quitState, 2);  // never back
    quitState = 0;
    messagePumpHook = savedHook;
}

TEST(ExitMessageTest, OutOfMemoryAlwaysShowsTheBuiltinText) {
    // Code 3 replaces whatever text came with it; the other codes here pass their text through,
    // the empty one included.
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

TEST(ExitMessageTest, EveryKindOfExceptionIsReported) {
    // The lambdas capture nothing, which lets them convert to plain function pointers. The last
    // one throws an int, which no handler for std::exception would catch.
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
    // The buffer is shared by the whole process, so it is emptied for the tests that follow.
    exitMessage[0] = '\0';
}

}  // namespace
