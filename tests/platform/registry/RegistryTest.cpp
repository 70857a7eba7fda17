/*
 * Checks registry keys and values kept as lines of a text settings file. The fixture points
 * XDG_CONFIG_HOME at a directory of its own before a test opens its first key, so the user's real
 * settings are not touched. The tests then either write through one key and read through another,
 * or place a file by hand and check what is read from it and what a write leaves in it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "platform/registry/Registry.h"

namespace {

namespace fs = std::filesystem;

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs at the same time apart; the removal clears what an
        // earlier run with the same id may have left.
        dir = fs::temp_directory_path() / ("veltrane-reg-" + std::to_string(getpid()));
        fs::remove_all(dir);
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Copied before the setenv below, which may invalidate the text getenv points to.
        saved = old ? old : "";
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    void TearDown() override {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
        fs::remove_all(dir);
    }
    fs::path dir;
    std::string saved;
};

TEST_F(RegistryTest, ValuesRoundTripAndNamesIgnoreCase) {
    EXPECT_FALSE(RegistryKey::Open("Software\\Corvane\\Veltrane", false).has_value());
    auto key = RegistryKey::Open("Software\\Corvane\\Veltrane", true);
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->WriteDword("ScrWidth", 800));
    EXPECT_TRUE(key->WriteDword("ScrWidth", 1280));  // replaced, not repeated
    EXPECT_TRUE(key->WriteString("CD", "/games/with spaces=and equals"));

    // The first key is still open, so its writes have to be visible without waiting for it to
    // close.
    auto again = RegistryKey::Open("software\\CORVANE\\veltrane", false);
    ASSERT_TRUE(again);
    uint32_t v = 0;
    EXPECT_TRUE(again->ReadDword("scrwidth", &v));
    EXPECT_EQ(v, 1280u);
    std::string s;
    EXPECT_TRUE(again->ReadString("cd", &s));
    EXPECT_EQ(s, "/games/with spaces=and equals");
    EXPECT_FALSE(again->ReadDword("CD", &v));  // a string is not a number
    EXPECT_FALSE(again->ReadDword("fsaa", &v));
    EXPECT_EQ(RegistryKey::SettingsFilePath(), (dir / "veltrane/settings").string());
}

TEST_F(RegistryTest, DamagedFileAndUnsafeNames) {
    fs::create_directories(dir / "veltrane");
    std::ofstream(dir / "veltrane/settings")
        << "garbage line\n[Software\\Corvane\\Tarn]\nCD=string:/x\nBad=dword:12abc\n"
        << "\0\xff\n";
    auto key = RegistryKey::Open("Software\\Corvane\\Tarn", false);
    ASSERT_TRUE(key);
    std::string s;
    EXPECT_TRUE(key->ReadString("CD", &s));
    EXPECT_EQ(s, "/x");
    uint32_t v = 0;
    // The leading digits are not taken as 12: the whole text has to be a number.
    EXPECT_FALSE(key->ReadDword("Bad", &v));
    // Names and values that would change the file's structure are refused.
    EXPECT_FALSE(key->WriteString("A=B", "x"));
    // Written as it stands, this value would end its line and start a section named Other, which
    // would take in the lines after it.
    EXPECT_FALSE(key->WriteString("Name", "line\n[Other]"));
    EXPECT_FALSE(RegistryKey::Open("Bad]Key", true).has_value());
}

// The engine owns only its values' lines: everything else stays where it was, and a settings file that is
// a link stays a link, its target rewritten.
TEST_F(RegistryTest, WritingKeepsEveryLineTheEngineDoesNotOwn) {
    fs::create_directories(dir / "real");
    const std::string original =
        "; my settings, do not lose\n"
        "loose line before any section\n"
        "[Software\\Corvane\\Veltrane]\n"
        "# width chosen for my monitor\n"
        "  ScrWidth = dword:0800\n"
        "a line without equals\n"
        "\n"
        "[Other\\Program]\n"
        "Keep=string:yes\n";
    std::ofstream(dir / "real/settings.txt") << original;
    fs::create_directories(dir / "veltrane");
    fs::create_symlink(dir / "real/settings.txt", dir / "veltrane/settings");

    auto key = RegistryKey::Open("Software\\Corvane\\Veltrane", true);
    ASSERT_TRUE(key);
    uint32_t v = 0;
    EXPECT_TRUE(key->ReadDword("ScrWidth", &v));
    EXPECT_EQ(v, 800u);  // decimal, not bad octal
    EXPECT_TRUE(key->WriteDword("ScrWidth", 1280));
    EXPECT_TRUE(key->WriteDword("ScrHeight", 0x400));
    // No section has this name yet, so one is added at the end of the file, after a blank line.
    ASSERT_TRUE(RegistryKey::Open("New\\Key", true)->WriteString("Name", "text"));

    // A save that renamed a new file over this path would leave a plain file here and the target
    // unchanged.
    EXPECT_TRUE(fs::is_symlink(dir / "veltrane/settings"));
    std::ifstream in(dir / "real/settings.txt");
    std::string text(std::istreambuf_iterator<char>(in), {});
    // The old width line is rewritten in place and loses its spaces. The new height goes right
    // after it, before the line without equals, and 0x400 is stored in decimal as 1024.
    EXPECT_EQ(text,
              "; my settings, do not lose\n"
              "loose line before any section\n"
              "[Software\\Corvane\\Veltrane]\n"
              "# width chosen for my monitor\n"
              "ScrWidth=dword:1280\n"
              "ScrHeight=dword:1024\n"
              "a line without equals\n"
              "\n"
              "[Other\\Program]\n"
              "Keep=string:yes\n"
              "\n"
              "[New\\Key]\n"
              "Name=string:text\n");
    // Only the 0x prefix changes the base: 0x1F is 31, while 010 is ten and not octal 8. A prefix
    // with no digits after it is no number.
    std::ofstream(dir / "real/settings.txt") << "[K]\nA=dword:0x1F\nB=dword:010\nC=dword:0x\n";
    auto k = RegistryKey::Open("K", false);
    ASSERT_TRUE(k);
    EXPECT_TRUE(k->ReadDword("A", &v));
    EXPECT_EQ(v, 31u);
    EXPECT_TRUE(k->ReadDword("B", &v));
    EXPECT_EQ(v, 10u);
    EXPECT_FALSE(k->ReadDword("C", &v));
}

}  // namespace
