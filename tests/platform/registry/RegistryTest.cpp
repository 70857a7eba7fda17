#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/registry/Registry.h"

namespace {

namespace fs = std::filesystem;

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("veltrane-reg-" + std::to_string(getpid()));
        fs::remove_all(dir);
        const char* old = std::getenv("XDG_CONFIG_HOME");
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
    EXPECT_FALSE(key->ReadDword("Bad", &v));
    // Names and values that would change the file's structure are refused.
    EXPECT_FALSE(key->WriteString("A=B", "x"));
    EXPECT_FALSE(key->WriteString("Name", "line\n[Other]"));
    EXPECT_FALSE(RegistryKey::Open("Bad]Key", true).has_value());
}

}  // namespace
