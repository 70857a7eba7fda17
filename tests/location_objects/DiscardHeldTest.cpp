// The editor letting go of what it holds on a generated location: a held group goes whole, a held object
// alone, a held bridge with its parts, a held game object from the object manager; removing the held object
// also clears the current object, and a current object left over restarts the frame timer.

#include <gtest/gtest.h>

#include "graphics/GraphicsHooks.h"
#include "location_objects/DiscardHeld.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/ObjectGroup.h"
#include "location_objects/PlacedObjectTest.h"
#include "objects/GameObject.h"

namespace {

int timerResets = 0;

class DiscardHeldTest : public PlacedObjectTest {
protected:
    void SetUp() override {
        PlacedObjectTest::SetUp();
        timerResets = 0;
        displayModeHooks.requestTimerReset = [] { ++timerResets; };
    }
    void TearDown() override {
        displayModeHooks.requestTimerReset = nullptr;
        PlacedObjectTest::TearDown();
    }
    size_t Objects() const { return location.Placed().objects.size(); }
};

TEST_F(DiscardHeldTest, AHeldGroupGoesWholeAndAHeldObjectAlone) {
    LocationModel* keep = Model({-40, 0, -40});
    LocationModel* a = Model({0, 0, 0});
    LocationModel* b = Model({10, 0, 0});
    LocationModel* c = Model({20, 0, 0});
    auto* group = new ObjectGroup;
    group->AddAll({a, b, c});
    ASSERT_EQ(Objects(), 4u);
    location.Placed().heldObject = b;
    location.SetCurrentObject(b);
    DiscardHeldObject(location);
    EXPECT_EQ(Objects(), 1u);
    EXPECT_EQ(location.Placed().objects[0], keep);
    EXPECT_EQ(location.Placed().heldObject, nullptr);
    EXPECT_EQ(location.CurrentObject(), nullptr);
    EXPECT_EQ(timerResets, 0) << "the current object went with the group";
    // No bucket keeps a member (the sanitizers see the group itself freed).
    for (const auto& bucket : location.Grid().ObjectBuckets())
        for (const SceneObject* o : bucket->objects) EXPECT_EQ(o, keep);

    // Alone: only it goes. Removing the held object clears the current one too.
    LocationModel* held = Model({30, 0, 30});
    location.Placed().heldObject = held;
    location.SetCurrentObject(held);
    RemoveObject(location, held, true);
    EXPECT_EQ(location.Placed().heldObject, nullptr);
    EXPECT_EQ(location.CurrentObject(), nullptr);
    held = Model({30, 0, 30});
    location.Placed().heldObject = held;
    location.SetCurrentObject(keep);  // another object is current: it is let go and the timer restarts
    DiscardHeldObject(location);
    EXPECT_EQ(Objects(), 1u);
    EXPECT_EQ(location.CurrentObject(), nullptr);
    EXPECT_EQ(timerResets, 1);
    // Nothing held: nothing happens.
    DiscardHeldObject(location);
    EXPECT_EQ(Objects(), 1u);
    EXPECT_EQ(timerResets, 1);
}

TEST_F(DiscardHeldTest, AHeldBridgeAndAHeldGameObjectAreDeleted) {
    LocationModel* keep = Model({-40, 0, -40});
    Bridge* bridge = MakeBridge({0, 0, 0});
    ASSERT_EQ(Objects(), 3u);
    location.Bridges().heldBridge = bridge;
    DiscardHeldObject(location);
    EXPECT_TRUE(location.Bridges().bridges.empty());
    EXPECT_EQ(location.Bridges().heldBridge, nullptr);
    ASSERT_EQ(Objects(), 1u) << "its deck and roof went with it";
    EXPECT_EQ(location.Placed().objects[0], keep);

    auto* object = new GameObject;
    object->location = &location;
    const GameObjectId id = location.Objects()->Add(object, -1);
    location.SetCurrentObject(object);
    DiscardHeldObject(location);
    EXPECT_EQ(location.Objects()->Get(id), nullptr);
    EXPECT_EQ(location.CurrentObject(), nullptr);
    EXPECT_EQ(timerResets, 0);
}

}  // namespace
