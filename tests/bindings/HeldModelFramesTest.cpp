// Placed models the scripts load and let go, then the game's frames on the real device: the model the
// editor held when LoadModelExt let it go is named by no list the next steps and drawings walk. The
// sanitizer build checks that nothing freed is read.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bindings/GameBindings.h"
#include "foundation/AppState.h"
#include "foundation/Console.h"
#include "foundation/InputFrame.h"
#include "location_objects/PlacedObjectTest.h"
#include "models/ExtendedModel.h"
#include "script/ScriptErrorLog.h"
#include "script/ScriptHooks.h"
#include "script/ScriptHost.h"
#include "script/ScriptTasks.h"
#include "support/SceneDeviceFixture.h"

namespace {

class HeldModelFramesTest : public PlacedObjectTestOn<devtest::SceneDeviceTest> {
protected:
    void SetUp() override {
        PlacedObjectTestOn::SetUp();
        previousConsole = console;
        console = &testConsole;
        console->Init(256, 16384);
        tasksEnabled = true;
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        RegisterScriptFunctions();
        locationEditorEnabled = 0;
        locationUpdateEnabled = 1;
        location.Camera().inputEnabled = false;
        ScratchDirectory::Write("defs/post.txt", "(mdl (fileName m\\post.mdl))");
    }
    void TearDown() override {
        CloseScripting();
        scriptHostHooks.functionGroups[kScriptGroupGame] = {};
        testConsole.Free();
        console = previousConsole;
        locationEditorEnabled = 1;
        PlacedObjectTestOn::TearDown();
        FreeExtModelDefs();
    }
    int Run(const std::string& text) {
        ScratchDirectory::Write("data/lua_scripts/test.lua", text);
        return RunScriptFile(luaState, "data\\lua_scripts\\test.lua");
    }
    // A whole frame as the program runs it: the steps owed, the update, the drawing.
    void RunFrame() {
        location.Step();
        location.Update(InputFrame::Devices());
        location.Render();
        location.DrawEditorOverlay();
    }
    bool Listed(const void* object) {
        auto in = [object](const auto& list) {
            return std::any_of(list.begin(), list.end(), [object](const auto* o) { return o == object; });
        };
        return in(location.Lists().renderList) || in(location.Lists().transparentList) ||
               in(location.Lists().fadingObjects) || in(location.Placed().renderList);
    }

    Console testConsole;
    Console* previousConsole = nullptr;
};

TEST_F(HeldModelFramesTest, AModelLetGoByLoadModelExtIsNotReadByTheFramesAfter) {
    // Three models in one frame, the last held, in view round the middle.
    ASSERT_EQ(Run("a = LoadModel(\"m\\\\post.mdl\", 1, 0, {x = -10, y = 0, z = 0})\n"
                  "b = LoadModel(\"m\\\\post.mdl\", 1, 0, {x = 0, y = 0, z = 0})\n"
                  "c = LoadModel(\"m\\\\post.mdl\", 1, 1, {x = 10, y = 0, z = 0})\n"),
              0);
    // LoadModel leaves a model unfiled in the location's buckets (the editor files what it holds as it moves
    // it): filed here, as the editor's frames would, so that the frames draw them.
    for (PlacedObject* object : location.Placed().objects) object->UpdateCells();
    location.Look().viewChanged = 1;
    RunFrame();
    RunFrame();
    PlacedObject* held = location.Placed().heldObject;
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(Listed(held)) << "the held model is drawn in the frames before it goes";

    ASSERT_EQ(Run("d = LoadModelExt(\"defs\\\\post.txt\")\n"), 0);
    EXPECT_EQ(location.Placed().objects.size(), 3u) << "two loaded models stay, the held one gave way";
    EXPECT_FALSE(Listed(held));
    for (int i = 0; i < 10; ++i) RunFrame();
    EXPECT_FALSE(Listed(held));
    EXPECT_EQ(location.Placed().objects.size(), 3u);
}

}  // namespace
