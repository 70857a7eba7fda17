// A location whose update is switched off (a script's pause, a window over the game) still keeps the actor its
// camera follows up to date: what changed of its characteristics is worked out again each frame, as the shell
// wires it. Other actors wait for the update to run again.

#include <gtest/gtest.h>

#include "actors/Actor.h"
#include "app/EngineHooks.h"
#include "foundation/InputFrame.h"
#include "items/Items.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location/LocationLook.h"
#include "objects/GoList.h"
#include "support/WalkGrid.h"

namespace {

class PausedLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallEngineHooks();
        walkgrid::Make(location, 8, 8);
        SetCurrentLocation(&location);
    }
    void TearDown() override {
        locationUpdateEnabled = 1;
        location.Objects()->Clear();
        SetCurrentLocation(nullptr);
    }
    Location location;
};

TEST_F(PausedLocationTest, TheFollowedActorsCharacteristicsAreRefreshedWhileTheUpdateIsOff) {
    struct Case {
        const char* name;
        bool traced;
        bool pendingAfter;
    } cases[] = {{"followed by the camera", true, false}, {"not followed", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* actor = new Actor();
        location.Objects()->Add(actor, -1);
        location.Camera().tracedId = c.traced ? actor->id.Value() : -1;
        // An item taken off: the item bonus and what follows from it are due again.
        Item loose;
        actor->Equipment().DetachItem(&loose);
        ASSERT_TRUE(actor->RecomputePending());
        locationUpdateEnabled = 0;
        location.Update(InputFrame::Devices(), nullptr);
        EXPECT_EQ(actor->RecomputePending(), c.pendingAfter);
        location.Objects()->Remove(actor, true);
    }
}

}  // namespace
