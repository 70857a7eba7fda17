#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Random.h"
#include "support/ScratchDirectory.h"

namespace {

std::string FloatBytes(const std::vector<float>& values) {
    std::string bytes;
    for (float value : values) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>(bits >> (8 * i));
    }
    return bytes;
}

TEST(RandomTableTest, DrawsRoundTheTable) {
    RandomTable table;
    table.SetValues({0.5f, 0.75f, 0.96f});
    EXPECT_EQ(table.NextInt(0, 1), 0);  // an exact half rounds down
    EXPECT_EQ(table.NextInt(0, 1), 1);
    EXPECT_EQ(table.NextInt(0, 10), 10);
    EXPECT_EQ(table.Index(), 0);  // round again
    EXPECT_EQ(table.NextInt(5, 5), 5);
    EXPECT_EQ(table.NextInt(7, 3), 7);
    EXPECT_EQ(table.Index(), 0);  // empty ranges use no value
    EXPECT_FLOAT_EQ(table.NextFloat(2.0f, 4.0f), 3.0f);
    EXPECT_FLOAT_EQ(table.NextFloat(2.0f, 1.0f), 2.0f);
    EXPECT_EQ(table.Index(), 1);
    table.Free();
    EXPECT_EQ(table.NextInt(0, 10), 0);
    EXPECT_EQ(table.Index(), -1);
}

TEST(RandomTableTest, LoadsWholeFloatsAndKeepsFractions) {
    ScratchDirectory scratch;
    std::string bytes = FloatBytes({0.25f, 1.5f, -0.25f, 1e30f, std::numeric_limits<float>::quiet_NaN()});
    ScratchDirectory::Write("Data/Config/random.bin", bytes.substr(0, 10));
    RandomTable table;
    table.Load("data\\config\\random.bin");
    EXPECT_EQ(table.Count(), 2);  // 10 bytes: two whole values
    EXPECT_EQ(table.Index(), 0);

    ScratchDirectory::Write("Data/Config/random.bin", bytes);
    table.Load("data\\config\\random.bin");
    ASSERT_EQ(table.Count(), 5);
    std::vector<float> drawn;
    for (int i = 0; i < 5; ++i) drawn.push_back(table.NextFloat(0.0f, 1.0f));
    for (float value : drawn) {
        EXPECT_GE(value, 0.0f);
        EXPECT_LT(value, 1.0f);
    }
    // One shift for all: the values keep their distances modulo 1.
    auto distance = [](float from, float to) { return std::fmod(to - from + 2.0f, 1.0f); };
    EXPECT_NEAR(distance(drawn[0], drawn[1]), 0.25f, 1e-4);
    EXPECT_NEAR(distance(drawn[0], drawn[2]), 0.5f, 1e-4);

    table.Load("data\\config\\missing.bin");
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.Index(), -1);
}

TEST(RandomTest, RuntimeGeneratorWithoutTable) {
    randomTable.Free();
    SeedRand(1);
    // The platform generator's well-known sequence for seed 1.
    EXPECT_EQ(Rand(), 41);
    EXPECT_EQ(Rand(), 18467);
    EXPECT_EQ(Rand(), 6334);
    int lowest = kRandMax;
    int highest = 0;
    for (int i = 0; i < 100000; ++i) {
        int r = Rand();
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, kRandMax);

    EXPECT_EQ(RandomInt(5, 5), 5);
    EXPECT_EQ(RandomInt(7, 3), 0);
    EXPECT_EQ(RandomFloat(2.0f, 1.0f), 0.0f);
    bool sawLow = false;
    bool sawHigh = false;
    for (int i = 0; i < 1000; ++i) {
        int r = RandomInt(-2, 2);
        ASSERT_GE(r, -2);
        ASSERT_LE(r, 2);
        sawLow |= r == -2;
        sawHigh |= r == 2;
        float f = RandomFloat(0.5f, 0.7f);
        ASSERT_GE(f, 0.5f);
        ASSERT_LE(f, 0.7f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // A fractional chance, drawn as RandomFloat(0, 1) < chance, holds without the table: the bounds are not
    // truncated to integers (which would make every draw 0 and every chance certain).
    int hits = 0;
    for (int i = 0; i < 20000; ++i) hits += RandomFloat(0.0f, 1.0f) < 0.25f;
    EXPECT_NEAR(hits / 20000.0, 0.25, 0.02);
    int wide = RandomInt(INT32_MIN, INT32_MAX);  // no overflow in the span
    (void)wide;

    randomTable.SetValues({0.5f});
    EXPECT_EQ(RandomInt(7, 3), 7);  // with a table an empty range gives its start
    EXPECT_EQ(RandomInt(0, 4), 2);
    randomTable.Free();
}

}  // namespace
