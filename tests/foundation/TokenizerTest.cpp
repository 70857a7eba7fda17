/*
 * Checks how text is cut into tokens and how text is turned into integers. NextToken writes one
 * token into the caller's buffer and returns the position to go on from, so the tests hand each
 * result back in as the next start until null tells that nothing is left. They cover the splitting
 * itself, the returned positions and a buffer too short for its token. The last test takes
 * TextToInt from plain numbers to ones beyond 32 bits.
 */
#include "foundation/Tokenizer.h"

#include <gtest/gtest.h>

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
    // Inside quotes a doubled quote gives one quote character. Two slashes open a comment only
    // where a token could start: "a//b" stays whole, while " //b c" is dropped up to the line end.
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
        {"a\x01"
         "b\x1F"
         "c",
         {"a", "b", "c"}},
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
    // The quotes stand at 3 and 5, d at 6 and the brace at 7, so the brace token ends at 8.
    rest = NextToken(token, rest);
    EXPECT_EQ(rest, text + 8);  // after the brace
    EXPECT_EQ(NextToken(token, nullptr), nullptr);
    EXPECT_STREQ(token, "");
}

TEST(Tokenizer, CutsTokensToTheCallersBufferAndConsumesThemWhole) {
    const std::string longWord(100, 'w');
    const std::string text = longWord + " \"" + longWord + "\" next";
    char small[8];
    // Seven letters and the terminating zero fill the 8 bytes, yet the position moves past all 100
    // letters; otherwise the next call would return more of the same word.
    const char* rest = NextToken(small, sizeof small, text.c_str());
    EXPECT_EQ(std::string(small), std::string(7, 'w'));
    rest = NextToken(small, sizeof small, rest);
    EXPECT_EQ(std::string(small), std::string(7, 'w'));
    rest = NextToken(small, sizeof small, rest);
    EXPECT_STREQ(small, "next");
    EXPECT_EQ(NextToken(small, sizeof small, rest), nullptr);

    char one[1];
    // One byte holds only the terminator, so the non-null result alone tells that a token was
    // found.
    EXPECT_NE(NextToken(one, sizeof one, "abc"), nullptr);
    EXPECT_STREQ(one, "");
}

TEST(TextNumbers, ReadIntegersAsThe32BitRuntimeDid) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // Larger values keep their low 32 bits: 4294967295 is 0xFFFFFFFF, which reads as -1, and
    // 4294967296 leaves 0.
    const Case cases[] = {
        {"42", 42},
        {"  -17 ", -17},
        {"+8", 8},
        {"0042", 42},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"1.9", 1},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"4294967295", -1},
        {"4294967296", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(TextToInt(c.text), c.value) << "text: " << c.text;
    EXPECT_EQ(TextToInt(nullptr), 0);
}

}  // namespace
