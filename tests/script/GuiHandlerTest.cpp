// Script handlers named by GUI files: a protected call with the caller's arguments, a name forgotten for
// good when its global is nil, and a failing handler reported as the script error it is.

#include <gtest/gtest.h>

#include "lua4/Lua4.h"
#include "script/GuiHandler.h"
#include "support/ScriptTestFixture.h"

namespace {

// Checks how a handler finds a script global by name and calls it. The test defines the global
// with Run, names it with SetName, and Call takes this callback, which pushes two numbers from the
// caller's array and returns how many it pushed. Results are read from script globals, the
// handler's name and the console state.
int PushTwoNumbers(lua4::State* state, void* data) {
    const auto* values = static_cast<const double*>(data);
    lua4::PushNumber(state, values[0]);
    lua4::PushNumber(state, values[1]);
    return 2;
}

class GuiHandlerTest : public ScriptTest {};

TEST_F(GuiHandlerTest, CallsTheGlobalWithThePushedArguments) {
    ASSERT_EQ(Run("function Sum(a, b) total = a + b; count = (count or 0) + 1 end\n"), 0);
    GuiHandler handler;
    handler.SetName("Sum");
    double values[2] = {3, 4.5};
    // Called twice to show that the name survives a call: 3 + 4.5 gives 7.5 and count reaches 2.
    EXPECT_TRUE(handler.Call(PushTwoNumbers, values));
    EXPECT_TRUE(handler.Call(PushTwoNumbers, values));
    ExpectGlobals({{"total", "7.5"}, {"count", "2"}});
    EXPECT_EQ(handler.name, "Sum") << "a plain handler keeps its name";
    EXPECT_EQ(lua4::GetTop(luaState), 0) << "nothing is left on the stack";
}

TEST_F(GuiHandlerTest, ANilGlobalMakesTheHandlerForgetTheNameUntilItIsSetAnew) {
    GuiHandler handler;
    handler.SetName("Later");
    double values[2] = {1, 2};
    // The global must still be undefined here, as this call is what clears the name.
    EXPECT_FALSE(handler.Call(PushTwoNumbers, values));
    EXPECT_FALSE(handler.name.has_value());
    ASSERT_EQ(Run("function Later(a, b) seen = a + b end\n"), 0);
    EXPECT_FALSE(handler.Call(PushTwoNumbers, values)) << "defined too late: the name is gone";
    EXPECT_EQ(Global("seen"), "nil");
    handler.SetName("Later");
    EXPECT_TRUE(handler.Call(PushTwoNumbers, values));
    EXPECT_EQ(Global("seen"), "3");

    GuiHandler none;
    EXPECT_FALSE(none.Call(PushTwoNumbers, values)) << "no name, no call";
}

TEST_F(GuiHandlerTest, AFailingHandlerIsAScriptErrorAndKeepsItsAnswer) {
    ASSERT_EQ(Run("function Broken(a, b) error('handler broke') end\n"), 0);
    // Makes sure that the state 2 seen below comes from the failing call.
    ASSERT_EQ(console->GetState(), 0);
    GuiHandler handler;
    handler.SetName("Broken");
    double values[2] = {1, 2};
    // The result tells whether a function was found and called, not whether it succeeded.
    EXPECT_TRUE(handler.Call(PushTwoNumbers, values)) << "the function was called";
    EXPECT_EQ(console->GetState(), 2) << "the script error stops the game";
    EXPECT_NE(ErrorLog().find("handler broke"), std::string::npos);
    EXPECT_EQ(handler.name, "Broken") << "an error does not make the handler forget its function";
    // The failed call must also leave the stack empty.
    EXPECT_EQ(lua4::GetTop(luaState), 0);
}

}  // namespace
