#include "foundation/Tokenizer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Every token of text, with the final empty answer checked on the way.
std::vector<std::string> Tokens(const std::string& text) {
    std::vector<std::string> tokens;
    char token[256];
    const char* rest = text.c_str();
    while ((rest = NextToken(token, rest)) != nullptr) tokens.push_back(token);
    EXPECT_STREQ(token, "") << "a text without further tokens leaves the token empty";
    return tokens;
}

using TokenList = std::vector<std::string>;

TEST(Tokenizer, SplitsWordsStringsBracesAndComments) {
    struct Case {
        std::string text;
        TokenList tokens;
    };
    const Case cases[] = {
        {"  abc def", {"abc", "def"}},
        {"  \t\r\n ", {}},
        {"// only a comment", {}},
        {"\"a\"\"b\"", {"a\"b"}},
        {"\"\" x", {"", "x"}},
        {"abc{def}", {"abc", "{", "def", "}"}},
        {"a//b c", {"a//b", "c"}},
        {"a //b c\nd", {"a", "d"}},
        {"\"one\ntwo\" three", {"one\ntwo", "three"}},
        {"\"unclosed to the end", {"unclosed to the end"}},
        {"\"end\"\"\"", {"end\""}},
        {"\xC5\xBC\xF3\xB3w x", {"\xC5\xBC\xF3\xB3w", "x"}},
        {"key=\"v\" // c", {"key=\"v\""}},
        {"a\x01" "b\x1F" "c", {"a", "b", "c"}},
        {"x/y \"q//r\"", {"x/y", "q//r"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << "text: " << c.text;
}

TEST(Tokenizer, ReturnsThePositionAfterEachToken) {
    const char* text = "ab \"c\"d{e";
    char token[16];
    const char* rest = NextToken(token, text);
    EXPECT_EQ(rest, text + 2);  // the blank that ended the word
    rest = NextToken(token, rest);
    EXPECT_EQ(rest, text + 6);  // just after the closing quote
    rest = NextToken(token, rest);
    EXPECT_STREQ(token, "d");
    rest = NextToken(token, rest);
    EXPECT_EQ(rest, text + 8);  // after the brace
    EXPECT_EQ(NextToken(token, nullptr), nullptr);
    EXPECT_STREQ(token, "");
}

TEST(Tokenizer, CutsTokensToTheCallersBufferAndConsumesThemWhole) {
    const std::string longWord(100, 'w');
    const std::string text = longWord + " \"" + longWord + "\" next";
    char small[8];
    const char* rest = NextToken(small, sizeof small, text.c_str());
    EXPECT_EQ(std::string(small), std::string(7, 'w'));
    rest = NextToken(small, sizeof small, rest);
    EXPECT_EQ(std::string(small), std::string(7, 'w'));
    rest = NextToken(small, sizeof small, rest);
    EXPECT_STREQ(small, "next");
    EXPECT_EQ(NextToken(small, sizeof small, rest), nullptr);

    char one[1];
    EXPECT_NE(NextToken(one, sizeof one, "abc"), nullptr);
    EXPECT_STREQ(one, "");
}

TEST(TextNumbers, ReadDecimalFormsOnly) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"1.5", 1.5},       {"  -2.25xyz", -2.25}, {"+3", 3.0},       {".5", 0.5},     {"5.", 5.0},
        {"1e3", 1000.0},    {"1E-2", 0.01},        {"2e", 2.0},       {"2e+", 2.0},    {"1.5.7", 1.5},
        {"abc", 0.0},       {"", 0.0},             {"-", 0.0},        {".e5", 0.0},    {"0x10", 0.0},
        {"inf", 0.0},       {"nan", 0.0},          {"\t\n7", 7.0},    {"1,5", 1.0},    {"-0.0", -0.0},
    };
    for (const Case& c : cases) EXPECT_EQ(TextToDouble(c.text), c.value) << "text: " << c.text;
    EXPECT_EQ(TextToDouble(nullptr), 0.0);
    EXPECT_TRUE(std::isinf(TextToDouble("1e400")));
    EXPECT_LT(TextToDouble("-1e400"), 0.0);
    EXPECT_EQ(TextToDouble("1e-400"), 0.0);
    EXPECT_EQ(TextToDouble("4.9406564584124654e-324"), 4.9406564584124654e-324);
}

// Switches LC_NUMERIC to a locale whose decimal mark is a comma, compiling one under the working directory
// when the system has none installed. Answers false when neither works.
bool UseDecimalCommaLocale() {
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return true;
    const std::string dir = "test-home/locale";
    const std::string command =
        "mkdir -p " + dir + " && localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    setenv("LOCPATH", dir.c_str(), 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST(TextNumbers, IgnoreTheProcessLocale) {
    if (!UseDecimalCommaLocale()) GTEST_SKIP() << "no locale with a decimal comma can be made here";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(TextToDouble("1.25"), 1.25);
    EXPECT_EQ(TextToDouble("1,25"), 1.0);
    EXPECT_EQ(TextToDouble("1e400"), HUGE_VAL);
    std::setlocale(LC_NUMERIC, "C");
}

TEST(TextNumbers, ReadIntegersAsThe32BitRuntimeDid) {
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {
        {"42", 42},          {"  -17 ", -17},        {"+8", 8},           {"0042", 42},
        {"12abc", 12},       {"abc", 0},             {"", 0},             {"1.9", 1},
        {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"4294967295", -1}, {"4294967296", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(TextToInt(c.text), c.value) << "text: " << c.text;
    EXPECT_EQ(TextToInt(nullptr), 0);
}

}  // namespace
