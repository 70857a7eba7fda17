/*
 * Checks how numbered step sound names are made from a printf pattern and a range. Set stores
 * pattern and range but leaves the counter alone, and NextFileName advances the counter and prints
 * it into the caller's buffer. Patterns are checked in Set, because whatever it accepts is later
 * used as a format string with one integer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/StepSounds.h"
#include "foundation/Console.h"

namespace {

// Takes the next count names and so moves the counter on by as many; a null name is recorded as
// "(none)".
std::vector<std::string> Names(StepSound& step, int count) {
    std::vector<std::string> names;
    char buffer[StepSound::kNameSize];
    for (int i = 0; i < count; ++i) {
        const char* name = step.NextFileName(buffer, sizeof buffer);
        names.push_back(name ? name : "(none)");
    }
    return names;
}

TEST(StepSoundTest, NamesCycleThroughTheRangeAndASetKeepsTheCounter) {
    StepSound step;
    ASSERT_TRUE(step.Set("data\\sounds\\step%d.wav", 1, 3));
    EXPECT_EQ(Names(step, 4), (std::vector<std::string>{"data\\sounds\\step1.wav", "data\\sounds\\step2.wav",
                                                        "data\\sounds\\step3.wav", "data\\sounds\\step1.wav"}));
    Names(step, 1);  // the counter is at 2
    ASSERT_TRUE(step.Set("s%02d", 5, 8));
    // The counter is raised first and goes back to the start of the range only when it passes the
    // end. From 2 it therefore gives 3 and 4, below the new range, then 5 to 8, then 5 again.
    EXPECT_EQ(Names(step, 7), (std::vector<std::string>{"s03", "s04", "s05", "s06", "s07", "s08", "s05"}));
    ASSERT_TRUE(step.Set("only%d%%", 4, 4));
    EXPECT_EQ(Names(step, 2), (std::vector<std::string>{"only4%", "only4%"}));
    ASSERT_TRUE(step.Set("none%d", 3, 2));
    // An empty range, with its end before its start, gives no name at all.
    EXPECT_EQ(Names(step, 1), std::vector<std::string>{"(none)"});
    EXPECT_EQ(Names(stepSounds[21], 1), std::vector<std::string>{"(none)"});  // never set
}

TEST(StepSoundTest, PatternsOtherThanOneIntegerAreRefusedWithAMessage) {
    Console testConsole;
    Console* previous = console;
    console = &testConsole;
    console->Init(64, 4096);
    StepSound step;
    ASSERT_TRUE(step.Set("a%ub", 1, 2));
    // Each of these has no integer conversion, more than one, a wrong or wider argument type, or a
    // percent sign left open at the end.
    const char* const refused[] = {"plain", "%s.wav", "%d%d", "%n%d", "%*d", "%ld", "%5.2f", "end%", "%d%"};
    for (const char* pattern : refused) {
        EXPECT_FALSE(StepSound::IsValidPattern(pattern)) << pattern;
        EXPECT_FALSE(step.Set(pattern, 7, 9)) << pattern;
    }
    // A refused Set changes nothing: the range and pattern accepted before stay in use.
    EXPECT_EQ(step.first, 1);
    EXPECT_STREQ(step.pattern.get(), "a%ub");
    EXPECT_STREQ(console->Line(0), "Bad step sound pattern: %d%");
    for (const char* pattern : {"%d", "%-+ #05.3x", "x%%y%o", "%X%%"})
        EXPECT_TRUE(StepSound::IsValidPattern(pattern)) << pattern;
    testConsole.Free();
    console = previous;
}

TEST(StepSoundTest, ANameLongerThanTheBufferIsNotHandedOut) {
    StepSound step;
    ASSERT_TRUE(step.Set((std::string(300, 'p') + "%d").c_str(), 1, 1));
    char buffer[StepSound::kNameSize];
    EXPECT_EQ(step.NextFileName(buffer, sizeof buffer), nullptr);
    // The width sets the length: 250 digits and the terminator fit in the buffer, 256 digits would
    // need 257 bytes.
    ASSERT_TRUE(step.Set("%0250d", 1, 1));
    EXPECT_NE(step.NextFileName(buffer, sizeof buffer), nullptr);
    ASSERT_TRUE(step.Set("%0256d", 1, 1));
    EXPECT_EQ(step.NextFileName(buffer, sizeof buffer), nullptr);
}

}  // namespace
