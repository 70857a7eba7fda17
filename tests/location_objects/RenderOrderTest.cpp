/*
 * Checks how the placed objects' render list is rebuilt: which objects enter it, the order they
 * take and the distance stored on each. Both tests fix the global eye, add objects to a bare grid,
 * position them and update their cells, and only then call RebuildRenderList, which fills both
 * renderList and cameraDistance.
 */
#include <gtest/gtest.h>

#include <vector>

#include "graphics/Background.h"
#include "location/Location.h"
#include "location_objects/LocationObject.h"
#include "support/SceneDeviceFixture.h"

namespace {

// A location whose editorSwitch points at its own flag, set to 1, so these tests don't depend on a
// switch held elsewhere.
class EditorLocation : public Location {
public:
    EditorLocation() { editorSwitch = &on; }
    uint8_t on = 1;
};

class RenderOrderTest : public devtest::SceneDeviceTest {
protected:
    void SetUp() override {
        SceneDeviceTest::SetUp();
        // The eye is part of the global background, so it is put back for the tests that follow.
        savedEye = background.cs.pos;
    }
    void TearDown() override {
        background.cs.pos = savedEye;
        SceneDeviceTest::TearDown();
    }
    Vector3 savedEye;
};

}  // namespace

TEST_F(RenderOrderTest, PlacedObjectsInViewDrawFarthestFromTheSceneCameraFirst) {
    EditorLocation location;
    location.CreateGrid(32, 32, 10, 10, 1);
    background.cs.pos = {0, 10, 0};
    std::vector<PlacedObject*> placed;
    // With the eye at (0, 10, 0), the distances are about 10.01, 31.62, 10.03 and 11.18, which
    // gives the order 1, 3, 2, 0. Objects 0 and 2 differ by under 0.02, so a sort on whole units
    // would not separate them.
    for (const Vector3& at :
         {Vector3{0, 10, 0.5f}, Vector3{0, 10, -30}, Vector3{0.75f, 10, 0}, Vector3{5, 0, 0}, Vector3{-150, 0, -150}}) {
        auto* object = new LocationObject;
        location.Placed().Add(object);
        object->number = object->locationId.Value();
        object->SetPosition(at);
        object->UpdateCells();
        placed.push_back(object);
    }
    location.Placed().RebuildRenderList();
    EXPECT_EQ(location.Placed().renderList, (std::vector<PlacedObject*>{placed[1], placed[3], placed[2], placed[0]}))
        << "nearer than a unit apart, in order all the same; the one out of view left out";
    EXPECT_FLOAT_EQ(placed[3]->cameraDistance, Vector3(5, -10, 0).Length());
}

TEST_F(RenderOrderTest, TheDistanceThatSortsPlacedObjectsIsTakenOnTheGround) {
    // The eye 10 up: a lamp hung 100 up but 20 away stands nearer than a post 30 away, whatever its height.
    EditorLocation location;
    location.CreateGrid(32, 32, 10, 10, 1);
    background.cs.pos = {0, 10, 0};
    struct Case {
        Vector3 at;
        float distance;  // from the eye to the point below the object at height 0
    };
    // The distances come to about 22.4, 31.6 and 26.9. Measured to the objects' real heights they
    // would be about 92.2, 31.6 and 55.9, exactly the reverse order.
    const Case cases[] = {{{0, 100, 20}, Vector3(0, -10, 20).Length()},
                          {{0, 0, 30}, Vector3(0, -10, 30).Length()},
                          {{0, -40, 25}, Vector3(0, -10, 25).Length()}};
    std::vector<PlacedObject*> placed;
    for (const Case& c : cases) {
        auto* object = new LocationObject;
        location.Placed().Add(object);
        object->number = object->locationId.Value();
        object->SetPosition(c.at);
        object->UpdateCells();
        placed.push_back(object);
    }
    location.Placed().RebuildRenderList();
    for (size_t i = 0; i < placed.size(); ++i) EXPECT_FLOAT_EQ(placed[i]->cameraDistance, cases[i].distance) << i;
    EXPECT_EQ(location.Placed().renderList, (std::vector<PlacedObject*>{placed[1], placed[2], placed[0]}));
}
