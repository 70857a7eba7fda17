// The scripts' editor functions from Lua 4.0: the brush's size, shape and falloff, ComputeLights with and
// without its argument, and the group files' functions with their arguments.

#include <gtest/gtest.h>

#include <string>

#include "bindings/GameBindings.h"
#include "location/Location.h"
#include "script/ScriptHooks.h"
#include "support/ScratchDirectory.h"
#include "support/ScriptTestFixture.h"

namespace {

// The script functions act on whichever location is current, so a test that needs one makes a
// Location on its own stack and sets it. The function group has to be in the hooks before the base
// set-up, because the Lua state takes its functions from there when they are registered.
class EditorBindingsTest : public ScriptTest {
protected:
    void SetUp() override {
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        ScriptTest::SetUp();
    }
    void TearDown() override {
        // A test's Location is a local of the test body and is already destroyed here, so the
        // current location must stop naming it.
        SetCurrentLocation(nullptr);
        scriptHostHooks.functionGroups[kScriptGroupGame] = {};
        ScriptTest::TearDown();
    }
};

}  // namespace

TEST_F(EditorBindingsTest, WithoutALocationTheyAnswerAndDoNothing) {
    // Lua 4.0 needs no separator between statements, so one chunk makes all the calls. Status 0
    // shows that a missing location is no script error, and the three brush functions answer nil.
    ASSERT_EQ(Run("a = BrushSize(5) b = BrushShape(\"rect\") c = BrushSmooth(1)\n"
                  "ComputeLights(1) ComputeLights() LoadGroup(\"g.gr\") SaveGroup(\"g.gr\", 1)\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"a", "nil"}, {"b", "nil"}, {"c", "nil"}});
}

TEST_F(EditorBindingsTest, TheBrushSizeShapeAndFalloffAreReadAndSet) {
    Location location;
    SetCurrentLocation(&location);
    TerrainBrushes& brush = location.Brushes();
    struct Case {
        const char* script;
        const char* answer;
        // All cases share one brush and run in order, so each row starts from the state the row
        // above left.
        int radius, shape, falloff;  // afterwards
    } cases[] = {
        {"a = BrushSize()", "1", 0, kBrushCircle, kBrushCosine},
        {"a = BrushSize(2)", "1", 0, kBrushCircle, kBrushCosine},
        {"a = BrushSize(3)", "3", 1, kBrushCircle, kBrushCosine},
        {"a = BrushSize(4)", "3", 1, kBrushCircle, kBrushCosine},
        {"a = BrushSize(100)", "11", 5, kBrushCircle, kBrushCosine},
        {"a = BrushSize(\"big\")", "11", 5, kBrushCircle, kBrushCosine},
        {"a = BrushSize(0)", "1", 0, kBrushCircle, kBrushCosine},
        {"a = BrushSize(-7)", "1", 0, kBrushCircle, kBrushCosine},
        {"a = BrushShape()", "circle", 0, kBrushCircle, kBrushCosine},
        {"a = BrushShape(\"RECT\")", "rect", 0, kBrushSquare, kBrushCosine},
        {"a = BrushShape(\"line_X\")", "line_x", 0, kBrushRow, kBrushCosine},
        {"a = BrushShape(\"zigzag\")", "line_x", 0, kBrushRow, kBrushCosine},
        {"a = BrushShape(\"line_z\")", "line_z", 0, kBrushColumn, kBrushCosine},
        {"a = BrushShape(\"CIRCLE\")", "circle", 0, kBrushCircle, kBrushCosine},
        {"a = BrushSmooth()", "1", 0, kBrushCircle, kBrushCosine},
        {"a = BrushSmooth(0)", "nil", 0, kBrushCircle, kBrushFlat},
        {"a = BrushSmooth()", "nil", 0, kBrushCircle, kBrushFlat},
        {"a = BrushSmooth(-2)", "1", 0, kBrushCircle, kBrushCosine},
    };
    // The answered size is 2 * radius + 1, with the radius kept within 0 to 5. An even size falls
    // to the odd one below (4 gives radius 1, answered as 3), 100 ends at 11 and -7 at 1. A text
    // for the size or an unknown shape name leaves the brush as it was.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        ASSERT_EQ(Run(k.script), 0) << ErrorLog();
        ExpectGlobals({{"a", k.answer}});
        EXPECT_EQ(brush.radius, k.radius);
        EXPECT_EQ(brush.shape, k.shape);
        EXPECT_EQ(brush.falloff, k.falloff);
    }
    // A shape value without a name, written straight into the brush, is answered as "unknow".
    brush.shape = 16;
    ASSERT_EQ(Run("a = BrushShape()"), 0) << ErrorLog();
    ExpectGlobals({{"a", "unknow"}});
}

TEST_F(EditorBindingsTest, ComputeLightsWithAnArgumentCastsTheSunsShadowsAndWithoutResets) {
    // A wall 40 high along vertex column 3; the sun comes from -x and -z, so the ground behind it is shaded.
    Location location;
    location.CreateGrid(10, 10, 10, 10, 2);
    SetCurrentLocation(&location);
    // Ten cells need eleven vertices a row, so vertex (column, row) has the index row * 11 +
    // column. The loop runs to row 10 inclusive to leave no gap at the edge; the last index is 113
    // of 121.
    for (int row = 0; row <= 10; ++row) location.Ramps().ChangeVertexHeight(row * 11 + 3, 20, 0, false);
    // Column 5 lies beyond the wall at column 3 and column 1 on the sun's side. The references are
    // taken once, so the checks read what ComputeLights writes into the grid in place.
    TerrainVertex& behind = *location.Grid().VertexAt(5, 5);
    TerrainVertex& before = *location.Grid().VertexAt(1, 5);
    // Only the presence of an argument counts: 0, a text and a table all cast shadows. The calls
    // without one in between bring the light back to 1, so each shaded result is computed anew and
    // not left over.
    struct Case {
        const char* script;
        float behind;
    } cases[] = {
        {"ComputeLights(0)", static_cast<ModelLocation&>(location).ShadowLight()},     {"ComputeLights()", 1.0f},
        {"ComputeLights(7)", static_cast<ModelLocation&>(location).ShadowLight()},     {"ComputeLights()", 1.0f},
        {"ComputeLights(\"x\")", static_cast<ModelLocation&>(location).ShadowLight()}, {"ComputeLights()", 1.0f},
        {"ComputeLights({})", static_cast<ModelLocation&>(location).ShadowLight()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        ASSERT_EQ(Run(k.script), 0) << ErrorLog();
        EXPECT_FLOAT_EQ(behind.staticLight, k.behind);
        EXPECT_FLOAT_EQ(before.staticLight, 1.0f);
    }
}

TEST_F(EditorBindingsTest, GroupFunctionsCheckTheirArguments) {
    ScratchDirectory scratch;
    Location location;
    location.CreateGrid(4, 4, 10, 10, 1);
    SetCurrentLocation(&location);
    // An empty name does nothing; a missing file holds nothing.
    ASSERT_EQ(
        Run("LoadGroup(\"\") SaveGroup(\"\", 3) LoadGroup(\"data\\\\groups\\\\none.gr\") SaveGroup(\"g.gr\", 99)"), 0)
        << ErrorLog();
    // None of the four calls may leave the editor holding an object.
    EXPECT_EQ(location.Placed().heldObject, nullptr);
    EXPECT_NE(Run("LoadGroup()"), 0);
    EXPECT_NE(ErrorLog().find("bad argument #1 to \"LoadGroup\""), std::string::npos) << ErrorLog();
    // The name alone is not enough for SaveGroup: the error names argument 2, so the first was
    // accepted.
    EXPECT_NE(Run("SaveGroup(\"g.gr\")"), 0);
    EXPECT_NE(ErrorLog().find("bad argument #2 to \"SaveGroup\""), std::string::npos) << ErrorLog();
}
