/*
 * Calls the vector functions from script snippets and compares what they answer as text. Result
 * wraps an expression in a small script that prints a table's x, y and z or another value's text,
 * then reads it back from the global r. ExpectArgError runs an expression that must fail and
 * checks the position named in the error. Both tests are tables of cases, so a new case is
 * normally one more row.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/ScriptTestFixture.h"

namespace {

class VectorFunctionsTest : public ScriptTest {
protected:
    // The snippet's result r as "x y z" (vectors) or as the value's text.
    std::string Result(const std::string& snippet) {
        // %g prints six significant digits, which hides small rounding errors but keeps tiny
        // residues and the sign of zero visible.
        std::string script =
            "function show(v) if type(v) == \"table\" then return format(\"%g %g %g\", v.x, v.y, "
            "v.z) end return tostring(v) end\nr = show(" +
            snippet + ")\n";
        EXPECT_EQ(Run(script), 0) << snippet << "\n" << ErrorLog();
        return Global("r");
    }
    // The snippet fails with the argument error of this position, without a reason.
    void ExpectArgError(const std::string& snippet, const std::string& function, int index) {
        ExpectScriptError("r = " + snippet + "\n", "bad argument #" + std::to_string(index) + " to \"" + function +
                                                       "\"\nfile data\\lua_scripts\\test.lua, line 1");
    }
};

TEST_F(VectorFunctionsTest, ComputeOnTablesAndLooseNumbers) {
    // Some rows pin fine points. A difference equal to the tolerance still counts as equal (2
    // against 2.5 with 0.5). A weight that is not a number falls back to the middle. 6.12323e-17
    // is the cosine of 90 degrees in double precision; in the row turning about (1, 1, 0) it
    // vanishes when the centre is added back. Negating 0 gives -0.
    const std::pair<const char*, const char*> cases[] = {
        {"Vector(1, 2, 3)", "1 2 3"},
        {"Vector({x = 1, y = 2, z = 3, w = 9})", "1 2 3"},
        {"Vector(\"1\", 2, \"0\")", "1 2 0"},
        {"VectorAdd({x = 1, y = 1, z = 1}, 1, 2, 3)", "2 3 4"},
        {"VectorSub({x = 1, y = 1, z = 1}, {x = 1, y = 2, z = 3})", "0 -1 -2"},
        {"VectorScale({x = 1, y = -2, z = 3}, 2)", "2 -4 6"},
        {"VectorMid({x = 0, y = 0, z = 0}, {x = 2, y = 4, z = 6})", "1 2 3"},
        {"VectorMid({x = 0, y = 0, z = 0}, {x = 2, y = 4, z = 6}, 0)", "0 0 0"},
        {"VectorMid({x = 0, y = 0, z = 0}, {x = 2, y = 4, z = 6}, \"half\")", "1 2 3"},
        {"DotProduct({x = 1, y = 2, z = 3}, 4, 5, 6)", "32"},
        {"CrossProduct({x = 1, y = 0, z = 0}, {x = 0, y = 1, z = 0})", "0 0 1"},
        {"VectorLength(3, 0, 4)", "5"},
        {"VectorNormalize({x = 3, y = 0, z = 4})", "0.6 0 0.8"},
        {"VectorNormalize(0, 0, 0)", "nil"},
        {"VectorNegate(1, -2, 0)", "-1 2 -0"},
        {"VectorEquals({x = 1, y = 2, z = 3}, {x = 1, y = 2, z = 3})", "1"},
        {"VectorEquals({x = 1, y = 2, z = 3}, {x = 1, y = 2.5, z = 3})", "nil"},
        {"VectorEquals({x = 1, y = 2, z = 3}, {x = 1, y = 2.5, z = 3}, 0.5)", "1"},
        {"VectorEquals({x = 1, y = 2, z = 3}, 1, 2.5, 3, 0.5)", "1"},
        {"VectorRotZ({x = 1, y = 0, z = 0}, 90)", "6.12323e-17 1 0"},
        {"VectorRotZ({x = 2, y = 1, z = 0}, 90, {x = 1, y = 1, z = 0})", "1 2 0"},
        {"VectorRotX({x = 0, y = 1, z = 0}, 90)", "0 6.12323e-17 1"},
        {"VectorRotY({x = 0, y = 0, z = 1}, 90, 0, 0, 0)", "1 0 6.12323e-17"},
        {"Distance({x = 0, y = 0, z = 0}, 3, 4, 0)", "5"},
    };
    for (const auto& [snippet, expected] : cases) {
        EXPECT_EQ(Result(snippet), expected) << snippet;
    }
    // Normalising in place changes the table given and returns it.
    ASSERT_EQ(Run("v = {x = 0, y = 2, z = 0}\nu = VectorUnify(v)\nsame = u == v and 1\ny = v.y\n"
                  "zero = VectorUnify({x = 0, y = 0, z = 0})\n"),
              0);
    // Lua compares tables by identity, so same is 1 only if VectorUnify returned the very table it
    // was given. A zero vector has no direction and yields nil.
    ExpectGlobals({{"same", "1"}, {"y", "1"}, {"zero", "nil"}});
    // The midpoint is computed in single precision.
    ASSERT_EQ(Run("m = VectorMid({x = 0, y = 0, z = 0}, {x = 1, y = 0, z = 0}, 0.1)\nsingle = m.x ~= 0.1 and "
                  "abs(m.x - 0.1) < 1e-7 and 1\n"),
              0);
    // 0.1 as a float is about 0.1000000015, so it differs from the script's double 0.1 but by far
    // less than 1e-7.
    ExpectGlobals({{"single", "1"}});
}

// Positions count the arguments as written, so a vector given as three loose numbers takes up
// three. In VectorEquals(table, 1, 2, 3, nil) the numbers are arguments 2 to 4 and the bad
// tolerance is 5. An incomplete vector is reported at its first argument, as in VectorSub(table,
// 1, 2), which names 2. An explicit nil for an optional argument is an error, unlike leaving it
// out.
TEST_F(VectorFunctionsTest, ABadArgumentNamesItsPosition) {
    const struct {
        const char* snippet;
        const char* function;
        int index;
    } cases[] = {
        {"Vector(1, 2)", "Vector", 1},
        {"VectorAdd(1, 2, 3, {x = 1, y = 1, z = 1})", "VectorAdd", 1},
        {"VectorAdd({x = 1, y = 2})", "VectorAdd", 1},
        {"VectorSub({x = 1, y = 2, z = 3}, 1, 2)", "VectorSub", 2},
        {"VectorMid({x = 1, y = 2, z = 3}, 1, 2, 3)", "VectorMid", 2},
        {"VectorScale({x = 1, y = 2, z = 3}, \"s\")", "VectorScale", 2},
        {"VectorEquals({x = 1, y = 2, z = 3}, {x = 1, y = 2, z = 3}, {})", "VectorEquals", 3},
        {"VectorEquals({x = 1, y = 2, z = 3}, 1, 2, 3, nil)", "VectorEquals", 5},
        {"VectorRotX({x = 1, y = 2, z = 3}, 30, nil)", "VectorRotX", 3},
        {"VectorRotY({x = 1, y = 2, z = 3})", "VectorRotY", 2},
        {"VectorUnify(1, 2, 3)", "VectorUnify", 1},
        {"Distance({x = 1, y = 2, z = 3})", "Distance", 2},
        {"DotProduct(nil, {x = 1, y = 2, z = 3})", "DotProduct", 1},
    };
    for (const auto& c : cases) ExpectArgError(c.snippet, c.function, c.index);
}

}  // namespace
