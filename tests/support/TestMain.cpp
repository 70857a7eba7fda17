// The main of every test program: tests run headless, and whatever they write (settings, the data home,
// scratch folders, fuzz seeds) stays inside the build tree, never in the user's own folders or the sources.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    const std::string home = VELT_TEST_BINARY_DIR "/test-home";
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    // Scratch folders of the tests (ScratchDirectory, FuzzSeeds), whatever folder the program runs in.
    setenv("VELT_TEST_SCRATCH", (home + "/scratch").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("VELT_SOURCE_DIR", VELT_TEST_SOURCE_DIR, 0);
    setenv("VELT_BUILD_DIR", VELT_TEST_BINARY_DIR, 0);
    ::testing::InitGoogleTest(&argc, argv);

    // Each program works in a folder of its own: a fixture that writes its files where it stands, without a
    // scratch folder, never meets the files of a test program running beside it.
    const std::filesystem::path scratch = home + "/scratch";
    std::error_code error;
    std::filesystem::create_directories(scratch, error);
    std::string pattern = (scratch / "run-XXXXXX").string();
    const bool own = ::mkdtemp(pattern.data()) != nullptr;
    if (own) std::filesystem::current_path(pattern, error);
    const int result = RUN_ALL_TESTS();
    if (own) {
        std::filesystem::current_path(VELT_TEST_BINARY_DIR, error);
        std::filesystem::remove_all(pattern, error);
    }
    return result;
}
