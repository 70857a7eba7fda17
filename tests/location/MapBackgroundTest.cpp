// The map background's quad: the texture's corners for each rotation.

#include <gtest/gtest.h>

#include "location/MapBackground.h"

TEST(MapBackgroundTest, EachQuarterTurnStartsTheCornersOneLater) {
    // Q0..Q3 run min x min z, max x min z, max x max z, min x max z.
    const float expected[4][8] = {
        {0, 0, 1, 0, 1, 1, 0, 1}, {1, 0, 1, 1, 0, 1, 0, 0}, {1, 1, 0, 1, 0, 0, 1, 0}, {0, 1, 0, 0, 1, 0, 1, 1}};
    for (int turns = 0; turns < 4; ++turns) {
        float uv[8];
        MapBackground::QuadUv(turns, uv);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(uv[i], expected[turns][i]) << turns << " " << i;
    }
}
