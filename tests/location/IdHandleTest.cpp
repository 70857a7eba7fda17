/*
 * Checks the typed id handles at two stages: the static asserts stop the build if kinds of id
 * start to mix, and the test checks the stored number, the empty state and the comparisons at run
 * time.
 */
#include "base/Handle.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "location/BridgeView.h"
#include "location/DevObjectView.h"
#include "location/PlacedObjects.h"

// One kind of id cannot stand for another, nor a bare number for either, while each keeps its 32 bits.
static_assert(!std::is_convertible_v<int32_t, BridgeId>);
// Asks for constructible, not convertible, so that even an explicit cast between kinds is refused.
static_assert(!std::is_constructible_v<BridgeId, DevObjectId>);
static_assert(!std::is_constructible_v<DevObjectId, BridgeId>);
static_assert(!std::is_convertible_v<BridgeId, int32_t>);
static_assert(!std::is_convertible_v<int32_t, PlacedObjectId>);
static_assert(!std::is_constructible_v<PlacedObjectId, BridgeId>);
static_assert(!std::is_constructible_v<PlacedObjectId, DevObjectId>);
static_assert(!std::is_constructible_v<BridgeId, PlacedObjectId>);
static_assert(sizeof(BridgeId) == 4 && sizeof(DevObjectId) == 4 && sizeof(PlacedObjectId) == 4);

TEST(Handle, KeepsTheNumberFilesAndScriptsSee) {
    const BridgeId none, first{1}, last{INT32_MAX}, negative{-7};
    EXPECT_FALSE(none);
    EXPECT_EQ(none.Value(), 0);
    EXPECT_TRUE(first);
    EXPECT_EQ(last.Value(), INT32_MAX);
    EXPECT_EQ(negative.Value(), -7);
    // The order is signed: -7 comes before 1, where an unsigned comparison would put it after.
    EXPECT_LT(negative, first);
    EXPECT_NE(first, last);
    EXPECT_EQ(BridgeId{1}, first);
}
