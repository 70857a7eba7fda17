// Samples placed in the world are heard from the current location's camera focus, as the shell wires the
// sound manager to the location: the focus itself, not the OpenAL listener 50 units nearer the camera.

#include <gtest/gtest.h>

#include "app/EngineHooks.h"
#include "audio/SoundManager.h"
#include "location/Location.h"
#include "objects/GoList.h"
#include "objects/Object3D.h"
#include "support/WalkGrid.h"

namespace {

class SampleListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallEngineHooks();
        walkgrid::Make(location, 8, 8);
        SetCurrentLocation(&location);
        location.Camera().inputEnabled = false;
    }
    void TearDown() override {
        location.Camera().tracedId = -1;
        location.Objects()->Clear();
        SetCurrentLocation(nullptr);
    }
    Location location;
};

TEST_F(SampleListenerTest, SamplesAreHeardFromTheCameraFocus) {
    // The camera looks along -z and down at 45 degrees; +x is its right. Half the reach (425) from the focus a
    // sample is 40 dB x (1 - cos 45 degrees) down, and to the side it pans that much again, times two.
    struct Case {
        const char* name;
        bool traced;
        Vector3 offset;  // from the focus
        int32_t volume, pan;
    } cases[] = {
        {"at the focus", false, {0, 0, 0}, 0, 0},
        {"ahead of the focus", false, {0, 0, -425}, -1171, 0},
        {"right of the focus", false, {425, 0, 0}, -1171, 2343},
        {"left of the focus", false, {-425, 0, 0}, -1171, -2343},
        {"at a traced object's focus", true, {0, 0, 0}, 0, 0},
        {"right of a traced object's focus", true, {425, 0, 0}, -1171, 2343},
    };
    auto* object = new Object3D();
    location.Objects()->Add(object);
    object->Pose().SetPositionAlone({300, 20, -100});
    Vector3 view{0, -1, -1};
    view.Normalize();
    location.Camera().SetPositionDirection({200, 300, 500}, view);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        location.Camera().tracedId = c.traced ? object->id.Value() : -1;
        const Vector3 focus = c.traced ? Vector3{300, 75, -100} : Vector3{200, 0, 200};
        ASSERT_LT((location.Camera().FocusPoint() - focus).Length(), 1e-3f);
        int32_t volume = 0, pan = 77;
        PlaceSample3D(focus + c.offset, &pan, &volume, nullptr);
        EXPECT_NEAR(volume, c.volume, 1);
        EXPECT_NEAR(pan, c.pan, 1);
    }
}

}  // namespace
