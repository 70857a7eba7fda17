// The mouse-action call the program installs for the location's mouse commands: "onOver" once for each
// call with the hero's id, "onClick" once for a click and only with a hero; the answer tells the commands
// whether the hero is kept from walking there; a handler that removes the mouse action ends the call.

#include <gtest/gtest.h>

#include "location_objects/DevMouseAction.h"
#include "location_objects/PlacedObjectTest.h"
#include "lua4/Lua4.h"
#include "objects/GoList.h"
#include "objects/MovingObject.h"
#include "support/ScriptTestFixture.h"

namespace {

class MouseActionTest : public PlacedObjectTestOn<ScriptTest> {
protected:
    void SetUp() override {
        PlacedObjectTestOn::SetUp();
        ASSERT_EQ(Run("overs, clicks = 0, 0\n"
                      "function Over(id, actor) overs = overs + 1 overActor = actor end\n"
                      "function Click(id, actor) clicks = clicks + 1 clickedId = id end\n"),
                  0)
            << ErrorLog();
    }
    void TearDown() override {
        location.Objects()->Clear();
        PlacedObjectTestOn::TearDown();
    }
    // A mouse action shown by a post at the point, with the handlers named.
    DevMouseAction* AddAction(const char* over, const char* click) {
        auto* action = new DevMouseAction;
        Dev(action, {0, 0, 0});
        if (over) action->onOver.SetName(over);
        if (click) action->onClick.SetName(click);
        return action;
    }
    int Number(const char* name) {
        const std::string text = Global(name);
        return text == "nil" ? -1 : std::stoi(text);
    }
};

TEST_F(MouseActionTest, OverRunsForEachCallAndClickOnceWithAHero) {
    auto* hero = new MovingObject;
    hero->kind |= kKindActor;
    location.Objects()->Add(hero, -1);
    DevMouseAction* action = AddAction("Over", "Click");
    const int modelId = action->pModel->locationId.Value();

    EXPECT_TRUE(RunMouseAction(action, hero, false)) << "a click handler keeps the hero from walking";
    EXPECT_EQ(Number("overs"), 1);
    EXPECT_EQ(Number("overActor"), hero->id.Value());
    EXPECT_EQ(Number("clicks"), 0);

    EXPECT_TRUE(RunMouseAction(action, hero, true));
    EXPECT_EQ(Number("overs"), 2);
    EXPECT_EQ(Number("clicks"), 1);
    EXPECT_EQ(Number("clickedId"), modelId);

    // Without a hero the mouse is over it all the same, but a click does nothing.
    EXPECT_TRUE(RunMouseAction(action, nullptr, true));
    EXPECT_EQ(Number("overs"), 3);
    EXPECT_EQ(Global("overActor"), "nil");
    EXPECT_EQ(Number("clicks"), 1);
}

TEST_F(MouseActionTest, WithoutAClickHandlerTheHeroWalks) {
    DevMouseAction* action = AddAction("Over", nullptr);
    EXPECT_FALSE(RunMouseAction(action, nullptr, true));
    EXPECT_EQ(Number("overs"), 1);
    EXPECT_EQ(Number("clicks"), 0);
}

int RemoveAction(lua4::State* state) {
    const auto id = static_cast<int32_t>(lua4::ToNumber(state, 1));
    CurrentLocation()->Placed().RemoveById(PlacedObjectId{id}, true);
    return 0;
}

// "onOver" deleting the mouse action (with its model): the click's handler is not looked for on it.
TEST_F(MouseActionTest, AnOverHandlerRemovingTheActionEndsTheCall) {
    lua4::Register(luaState, "RemoveAction", RemoveAction);
    ASSERT_EQ(Run("function Gone(id, actor) RemoveAction(id) end\n", "gone.lua"), 0) << ErrorLog();
    auto* hero = new MovingObject;
    location.Objects()->Add(hero, -1);
    DevMouseAction* action = AddAction("Gone", "Click");
    EXPECT_FALSE(RunMouseAction(action, hero, true));
    EXPECT_EQ(Number("clicks"), 0);
    EXPECT_TRUE(location.DevObjects().objects.empty());
}

}  // namespace
