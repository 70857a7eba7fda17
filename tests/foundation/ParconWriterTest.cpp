// Texts written as Parcon tokens read back through the parser as they were, whatever characters they hold;
// numbers are written with a point in any locale; the list writer lays lists out one a line by depth.

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"
#include "support/DecimalCommaLocale.h"

namespace {

// The text written into a list and read back as the list's second element.
std::string RoundTrip(const char* text) {
    std::string out = "(key ";
    AppendParconText(out, text);
    out += ")\n";
    std::map<std::string, std::string> files{{"f", out}};
    Parcon parser(MemoryFileOpener(&files));
    EXPECT_TRUE(parser.Parse("f", false)) << out;
    ParconCursor root(parser.root);
    EXPECT_TRUE(root.Next()) << out;
    ParconCursor values(root.GetList());
    const char* back = values.NextString(false, "<missing>");
    EXPECT_FALSE(values.Next()) << "one token: " << out;
    return back;
}

TEST(ParconWriterTest, TextsReadBackAsOneTokenWithWhatTheyHeld) {
    const char* kept[] = {"plain", "two words", "(paren)", "say \"hi\"", "# not a comment", "tab\tand\fform feed",
                          "a\\b",  "",          "[x]",     "<half"};
    for (const char* text : kept) {
        EXPECT_EQ(RoundTrip(text), text);
        EXPECT_EQ(ParconTextAsReadBack(text), text);
    }
    // What the format cannot hold comes back changed, but still one token and no include, and as the writer
    // says it will.
    const char* changed[][2] = {{"two\nlines", "two lines"},
                                {"cr\rand lf\n", "cr and lf "},
                                {"<file.txt>", "<file.txt> "},
                                {"ends in \\", "ends in /"},
                                {"a\\\"b", "a/\"b"}};
    for (const auto& [text, back] : changed) {
        EXPECT_EQ(RoundTrip(text), back);
        EXPECT_EQ(ParconTextAsReadBack(text), back);
        EXPECT_EQ(ParconTextAsReadBack(back), back) << "read back once, it stays";
    }
}

TEST(ParconWriterTest, NumbersUseAPointInAnyLocale) {
    const bool comma = UseDecimalCommaLocale();
    std::string out;
    AppendParconFixed(out, -1.25, 3);
    out += ' ';
    AppendParconFixed(out, 1.0 / 0.0, 1);
    out += ' ';
    AppendParconBase36(out, 71);
    out += ' ';
    AppendParconBase36(out, -36);
    EXPECT_EQ(out, "-1.250 0.0 1z -10");  // a value that is no number is written as 0
    if (comma) std::setlocale(LC_NUMERIC, "C");
}

// The digits of a number are those of the exactly rounded conversion for every size, sign and count of
// decimals: halves that are exact in binary, values a hair either side of a half, negative zero and values
// that round to it, and numbers too large for a whole number of 32 bits once scaled.
TEST(ParconWriterTest, NumbersHaveTheDigitsOfTheExactlyRoundedValue) {
    std::vector<double> values = {0,      -0.0,       0.5,    1.5,     2.5,          0.125,        -0.125,
                                  0.0005, 0.0015,     1e-300, -2.5e-9, 4294967295.5, 4294967296.5, 1e15,
                                  -1e20,  123456.789, 0.45,   0.55,    0.3 + 1e-9,   1234.5678};
    std::mt19937 random(78);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int i = 0; i < 4000; ++i) {
        const double magnitude = std::pow(10.0, static_cast<int>(random() % 14) - 4);
        values.push_back(static_cast<float>(unit(random) * magnitude));
        // Halves at a few decimals, and the floats next to them.
        const float half = static_cast<float>((static_cast<int>(random() % 20001) - 10000) + 0.5) /
                           static_cast<float>(std::pow(10.0, random() % 4));
        values.push_back(half);
        values.push_back(std::nextafter(half, 1e9f));
        values.push_back(std::nextafter(half, -1e9f));
    }
    for (const double value : values) {
        for (int decimals = 0; decimals <= 7; ++decimals) {
            char expected[400];
            const auto written =
                std::to_chars(expected, expected + sizeof expected, value, std::chars_format::fixed, decimals);
            ASSERT_EQ(written.ec, std::errc());
            std::string out;
            AppendParconFixed(out, value, decimals);
            ASSERT_EQ(out, std::string(expected, written.ptr)) << value << " with " << decimals << " decimals";
        }
    }
}

// Each layout the list writer makes: a list of values closes on its line, one holding lists (or opened as a
// block) closes on a line of its own at its depth, lists written in the older form sit inside at their depth.
TEST(ParconWriterTest, ListsAreLaidOutOneALineByDepth) {
    struct Case {
        const char* what;
        void (*write)(ParconWriter&);
        const char* expected;
    };
    const Case cases[] = {
        {"values only",
         [](ParconWriter& w) {
             w.Begin("av");
             w.Text("a b");
             w.Int(-3);
             w.Fixed(1.25, 1);
             w.Word("en2");
             w.End();
         },
         "(av \"a b\" -3 1.2 en2)\n"},
        {"an empty block",
         [](ParconWriter& w) {
             w.Begin("portal0", true);
             w.End();
         },
         "(portal0\n)\n"},
        {"lists in lists",
         [](ParconWriter& w) {
             w.Begin("enemyProp", true);
             w.Begin("ep");
             w.Begin("once");
             w.Word("1");
             w.End();
             w.End();
             w.End();
             w.Begin("q");
             w.End();
         },
         "(enemyProp\n (ep\n  (once 1)\n )\n)\n(q)\n"},
        {"the older form inside",
         [](ParconWriter& w) {
             w.Begin("trn");
             w.Text("x");
             w.Nested([](std::string& out, int depth) { out.append(static_cast<size_t>(depth), ' ') += "(cam 1)\n"; });
             w.End();
         },
         "(trn x\n (cam 1)\n)\n"},
    };
    for (const Case& c : cases) {
        std::string out;
        ParconWriter writer(out);
        c.write(writer);
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

// A writer begun inside another's list (a record among a location's) indents its lists from that depth and counts
// its own top lists; a long list of numbers goes one a line, at the start of the line.
TEST(ParconWriterTest, AWriterBegunAtADepthIndentsFromIt) {
    std::string out = "(trn x\n";
    ParconWriter writer(out, 2);
    writer.Begin("obj");
    writer.Word(std::string_view("D_OBJ and more").substr(0, 5));
    writer.Begin("id");
    writer.Base36(71);
    writer.End();
    writer.Begin("vis", true);
    writer.IntLine(3);
    writer.IntLine(-12);
    writer.End();
    writer.Nested([](std::string& text, int depth) { text.append(static_cast<size_t>(depth), ' ') += "(cam 1)\n"; });
    writer.End();
    EXPECT_EQ(out, "(trn x\n  (obj D_OBJ\n   (id 1z)\n   (vis\n3\n-12\n   )\n   (cam 1)\n  )\n");
    EXPECT_EQ(writer.TopLists(), 1);
}

}  // namespace
