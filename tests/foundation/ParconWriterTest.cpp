// Texts written as Parcon tokens read back through the parser as they were, whatever characters they hold;
// numbers are written with a point in any locale.

#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <string>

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
    for (const char* text : kept) EXPECT_EQ(RoundTrip(text), text);
    // What the format cannot hold comes back changed, but still one token and no include.
    EXPECT_EQ(RoundTrip("two\nlines"), "two lines");
    EXPECT_EQ(RoundTrip("<file.txt>"), "<file.txt> ");
    EXPECT_EQ(RoundTrip("ends in \\"), "ends in /");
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

}  // namespace
