#pragma once
// A script state with the game's functions and a current location of its own, for the tests that
// call object methods through "go" as the game's scripts do.

#include <memory>

#include "bindings/GameBindings.h"
#include "foundation/Angles.h"
#include "foundation/AppState.h"
#include "foundation/FoundationHooks.h"
#include "gameflow/GameManager.h"
#include "location/Location.h"
#include "script/ScriptHooks.h"
#include "script/ScriptHost.h"
#include "support/ScriptTestFixture.h"

class GoTest : public ScriptTest {
protected:
    void SetUp() override {
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        ScriptTest::SetUp();
        RegisterScriptClasses();
        RegisterFactoryClasses();
        location = std::make_unique<Location>();
        // Flat walkable ground at height 0 from -16 to 16 on both axes.
        location->CreateGrid(32, 32, 32, 32, 0.1f);
        location->WalkArea().Build(true);
        SetCurrentLocation(location.get());
    }
    void TearDown() override {
        SetCurrentLocation(nullptr);
        location.reset();
        foundationHooks.resolvePositionName = nullptr;
        scriptHostHooks.functionGroups[kScriptGroupGame] = {};
        ScriptTest::TearDown();
    }

    std::unique_ptr<Location> location;
};
