// What actors run of the scripts: a queued script text runs in the update that reaches it, and a walking
// point's properties go to C_WalkingPointProperties when the scripts define it.

#include <gtest/gtest.h>

#include "actors/Actors.h"
#include "actors/WalkingPath.h"
#include "support/ScriptTestFixture.h"

namespace {

using ActorScriptTest = ScriptTest;

TEST_F(ActorScriptTest, QueuedScriptsRunWhenTheQueueReachesThem) {
    Actor actor;
    ASSERT_TRUE(actor.Commands().QueueDelay(0.1f));  // three updates
    ASSERT_TRUE(actor.Commands().QueueScript("ran = (ran or 0) + 1"));
    for (int i = 0; i < 3; ++i) actor.RunCommandQueue();
    ExpectGlobals({{"ran", "nil"}});
    actor.RunCommandQueue();
    ExpectGlobals({{"ran", "1"}});
    actor.RunCommandQueue();
    ExpectGlobals({{"ran", "1"}});
    EXPECT_EQ(actor.Commands().HeldTexts(), 0u);
}

TEST_F(ActorScriptTest, PointPropertiesGoToTheScriptsWhenTheyDefineTheFunction) {
    Actor actor;
    actor.id = GameObjectId(42);
    Ai ai(actor);
    WalkingPath path;
    path.AddPoint({0, 0, 0}, {0, 0, -1}, -1);
    path.AddPoint({5, 0, 0}, {0, 0, -1}, -1);
    EXPECT_FALSE(path.ShowPointProperties(1));  // no owner
    path.owner = &ai;
    EXPECT_FALSE(path.ShowPointProperties(1));  // not defined
    ASSERT_EQ(Run("function C_WalkingPointProperties(id, index) shown = id .. \"/\" .. index end\n"), 0) << ErrorLog();
    EXPECT_FALSE(path.ShowPointProperties(2));
    EXPECT_TRUE(path.ShowPointProperties(1));
    ExpectGlobals({{"shown", "42/1"}});
}

}  // namespace
