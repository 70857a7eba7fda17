// The facade the engine calls: tags, interned userdata, references, protected calls and exceptions.

#include "support/Lua4TestUtil.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Shared between CountGc and the test below. The test zeroes gcCalls before it pushes its first
// userdata, so the counts of 1 and then 2 that it expects come from its own two collections.
int gcCalls = 0;
void* lastCollected = nullptr;

// Installed as a "gc" tag method. The userdata being collected arrives as argument 1; its host
// pointer is recorded for the test to compare, and no results are returned.
int CountGc(lua4::State* state) {
    ++gcCalls;
    lastCollected = lua4::ToUserdata(state, 1);
    return 0;
}

TEST(Lua4State, UserdataIsOnePerPointerAndTagAndCollectedOnce) {
    ScriptRunner runner;
    lua4::State* s = runner.state;
    int tag = lua4::NewTag(s);
    int otherTag = lua4::NewTag(s);
    // The method goes on tag and not on otherTag, so the collection of the userdata held under
    // otherTag leaves gcCalls alone.
    lua4::PushCClosure(s, CountGc, 0);
    lua4::SetTagMethod(s, tag, "gc");
    static int object;
    gcCalls = 0;

    // Three pushes should leave two distinct userdata. Slots -3 and -2 share pointer and tag, so
    // they are the same value; slot -1 wraps the same pointer under another tag and must compare
    // unequal.
    lua4::PushUserTag(s, &object, tag);
    lua4::PushUserTag(s, &object, tag);
    lua4::PushUserTag(s, &object, otherTag);
    EXPECT_TRUE(lua4::RawEqual(s, -3, -2));
    EXPECT_FALSE(lua4::RawEqual(s, -3, -1));
    EXPECT_EQ(lua4::Tag(s, -3), tag);
    EXPECT_EQ(lua4::Tag(s, -1), otherTag);
    EXPECT_EQ(lua4::ToUserdata(s, -1), &object);

    // Emptying the stack drops the last references, and a threshold of 0 then makes a collection
    // due at once. One call is expected although the pair was pushed twice, because both slots
    // held a single userdata.
    lua4::SetTop(s, 0);
    lua4::SetGCThreshold(s, 0);
    EXPECT_EQ(gcCalls, 1);
    EXPECT_EQ(lastCollected, &object);

    // The pair is free again: a new userdata, collected again.
    lua4::PushUserTag(s, &object, tag);
    lua4::SetTop(s, 0);
    lua4::SetGCThreshold(s, 0);
    EXPECT_EQ(gcCalls, 2);
}

TEST(Lua4State, SettagMovesAUserdataToItsNewTag) {
    ScriptRunner runner;
    lua4::State* s = runner.state;
    int tagA = lua4::NewTag(s);
    int tagB = lua4::NewTag(s);
    static int object;
    lua4::PushUserTag(s, &object, tagA);
    // Retags the value on top of the stack in place. The lookup by pointer and tag has to follow:
    // the next push with tagB must find this same userdata, and the push with tagA must make a new
    // one. An entry left behind under tagA would make the last comparison equal.
    lua4::SetTag(s, tagB);
    lua4::PushUserTag(s, &object, tagB);
    EXPECT_TRUE(lua4::RawEqual(s, -1, -2));
    lua4::PushUserTag(s, &object, tagA);
    EXPECT_FALSE(lua4::RawEqual(s, -1, -2));
}

TEST(Lua4State, ReferencesLockedAndWeak) {
    ScriptRunner runner;
    lua4::State* s = runner.state;
    lua4::NewTable(s);
    // Ref takes the value off the stack. With true the reference keeps the table alive; with false
    // it merely names it, so the collection below may take the table away.
    int locked = lua4::Ref(s, true);
    lua4::NewTable(s);
    int weak = lua4::Ref(s, false);
    // Nil has a fixed reference, kRefNil, so referencing it uses up no number of its own.
    lua4::PushNil(s);
    EXPECT_EQ(lua4::Ref(s, true), lua4::kRefNil);
    EXPECT_NE(locked, weak);
    EXPECT_EQ(lua4::GetTop(s), 0);

    lua4::SetGCThreshold(s, 0);
    ASSERT_TRUE(lua4::GetRef(s, locked));
    EXPECT_TRUE(lua4::IsTable(s, -1));
    EXPECT_FALSE(lua4::GetRef(s, weak));  // nothing held it: collected, nothing pushed
    EXPECT_EQ(lua4::GetTop(s), 1);

    // Once released, the number no longer resolves even though the table was locked before, and
    // GetRef answers false as it does for a collected one.
    lua4::Unref(s, locked);
    EXPECT_FALSE(lua4::GetRef(s, locked));
    lua4::PushNumber(s, 7);
    EXPECT_EQ(lua4::Ref(s, true), locked);  // released numbers are used again
}

TEST(Lua4State, StatusCodesAndResults) {
    ScriptRunner runner;
    lua4::State* s = runner.state;
    // Code to run, status expected and number of values left on the stack. The row that replaces
    // _ERRORMESSAGE stands last because all rows share one state: a failing script run after it
    // would meet the failing handler too and return kErrorError instead of kErrorRun.
    const struct {
        const char* code;
        int status;
        int results;
    } cases[] = {
        {"return 1, 2", lua4::kOk, 2},
        {"x = 1", lua4::kOk, 0},
        {"error('no')", lua4::kErrorRun, 0},
        {"x = = 1", lua4::kErrorSyntax, 0},
        {"function _ERRORMESSAGE(m) error('again') end error('no')", lua4::kErrorError, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        int top = lua4::GetTop(s);
        EXPECT_EQ(lua4::DoString(s, c.code), c.status);
        // Results are counted from the height before the run, and the stack is cut back
        // afterwards, so "return 1, 2" counts as 2 whatever the earlier rows left.
        EXPECT_EQ(lua4::GetTop(s) - top, c.results);
        lua4::SetTop(s, top);
    }
    EXPECT_EQ(lua4::DoFile(s, "/nonexistent/lua4/script.lua"), lua4::kErrorFile);
}

TEST(Lua4State, CallIsProtectedAndReportsThroughErrorMessage) {
    ScriptRunner runner;
    lua4::State* s = runner.state;
    ASSERT_EQ(runner.Run("function Update(a, b) return a + b end function Fail() local t t.x = 1 end"), lua4::kOk);
    lua4::GetGlobal(s, "Update");
    lua4::PushNumber(s, 2);
    // The string argument checks that arithmetic converts it: 2 + "3" gives the number 5.
    lua4::PushString(s, "3");
    EXPECT_EQ(lua4::Call(s, 2, 1), lua4::kOk);
    EXPECT_EQ(lua4::ToNumber(s, -1), 5);
    lua4::SetTop(s, 0);

    lua4::GetGlobal(s, "Fail");
    EXPECT_EQ(lua4::Call(s, 0, 1), lua4::kErrorRun);
    // One result was asked for, yet a failed call leaves none: the function is gone from the stack
    // and no nil stands in for the result.
    EXPECT_EQ(lua4::GetTop(s), 0);
    // Searching backwards from position 0 can match nowhere but at the start, so this is a prefix
    // test. The traceback lines that follow the header are not compared.
    EXPECT_EQ(runner.alerted.rfind("error: attempt to index local `t' (a nil value)\nstack traceback:\n", 0), 0u)
        << runner.alerted;
}

int ThrowingHost(lua4::State*) { throw std::runtime_error("engine failure"); }

// The upvalue is found at the top index, since it comes last. For Up(3) with upvalue 7 the stack
// is 3, 7 and the result is 3 * 100 + 7 = 307.
int UpvalueHost(lua4::State* state) {
    // 4.0 passes a closure's upvalues after its arguments.
    lua4::PushNumber(state, lua4::ToNumber(state, 1) * 100 + lua4::ToNumber(state, lua4::GetTop(state)));
    return 1;
}

int ArgErrorHost(lua4::State* state) {
    lua4::FrameInfo info;
    // Level 1 is the function that called this one, so the line reported is that of the call in
    // the script.
    lua4::GetFrameInfo(state, 1, info);
    char message[200];
    std::snprintf(message, sizeof(message), "bad argument #1 to \"ArgErrorHost\"\nfile %s, line %d",
                  info.source[0] == '@' ? info.source + 1 : "?", info.currentLine);
    // Error leaves this function for good, which is why no return statement follows.
    lua4::Error(state, message);
}

TEST(Lua4State, HostFunctionsSeeTheirCallerAndUpvalues) {
    ScriptRunner runner;
    lua4::State* s = runner.state;
    lua4::PushNumber(s, 7);
    lua4::PushCClosure(s, UpvalueHost, 1);
    lua4::SetGlobal(s, "Up");
    lua4::Register(s, "ArgErrorHost", ArgErrorHost);
    ASSERT_EQ(runner.Run("print(Up(3))"), lua4::kOk);
    EXPECT_EQ(runner.printed, "307\n");
    EXPECT_EQ(runner.Run("\n\nArgErrorHost()\n", "@data/a.lua"), lua4::kErrorRun);
    EXPECT_EQ(runner.alerted.rfind("error: bad argument #1 to \"ArgErrorHost\"\nfile data/a.lua, line 3\n", 0), 0u)
        << runner.alerted;
}

TEST(Lua4State, EngineExceptionCrossesNoLuaFrame) {
    ScriptRunner runner;
    lua4::State* s = runner.state;
    lua4::Register(s, "Boom", ThrowingHost);
    // The script cannot swallow it with call(..., "x"), a handler or dostring: it stops at once, and the
    // exception comes back once the engine's protected call is over.
    for (const char* script :
         {"call(Boom, {}, 'x') print('after')", "call(Boom, {}, 'x', function(m) print('handled') end) print('after')",
          "call(function() call(Boom, {}, 'x') print('inner') end, {}, 'x') print('after')",
          "print(dostring('Boom()')) print('after')",
          "function _ERRORMESSAGE(m) print('reported') Boom() end call(Boom, {}, 'x') print('after')"}) {
        SCOPED_TRACE(script);
        // Cleared for each script, so an empty string afterwards proves that no print placed after
        // the throw, in a handler or in _ERRORMESSAGE ran. An empty alerted shows that the
        // exception was not reported as a script error either.
        runner.printed.clear();
        EXPECT_THROW(runner.Run(script), std::runtime_error);
        EXPECT_EQ(runner.printed, "");
        EXPECT_EQ(runner.alerted, "");
    }
    EXPECT_EQ(runner.Run("print('still usable')"), lua4::kOk);
}

TEST(Lua4State, GlobalTagMethodsFromTheEngineSide) {
    ScriptRunner runner;
    lua4::State* s = runner.state;
    ASSERT_EQ(runner.Run("settagmethod(tag(nil), 'getglobal', function(n) return 'undefined ' .. n end)"), lua4::kOk);
    lua4::GetGlobal(s, "Missing");
    EXPECT_STREQ(lua4::ToString(s, -1), "undefined Missing");
    // Reads the table of globals directly, without tag methods. Nil here shows that the method's
    // answer was handed to the reader and not stored under the name.
    lua4::GetGlobals(s);
    lua4::PushString(s, "Missing");
    lua4::RawGet(s, -2);
    EXPECT_TRUE(lua4::IsNil(s, -1));
}

// Leaves the number of arguments it received in the global hostArgs. The height is read before the
// push, so the pushed number does not count itself.
int CountingHost(lua4::State* state) {
    lua4::PushNumber(state, lua4::GetTop(state));
    lua4::SetGlobal(state, "hostArgs");
    return 0;
}

// Hands the status of the nested call to the script as a number. An error in Inner ends at this
// CallGlobal, so the calling script carries on.
int CallsInner(lua4::State* state) {
    lua4::PushNumber(state, lua4::CallGlobal(state, "Inner", 0, 0));
    return 1;
}

// Called by name from a host function, the script still has its callers below it in the report.
TEST(Lua4State, CallGlobalFromAHostFunctionReportsTheWholeStack) {
    ScriptRunner runner;
    lua4::Register(runner.state, "CallsInner", CallsInner);
    ASSERT_EQ(runner.Run("function Inner() error('x') end\nprint(CallsInner())\n", "@n.lua"), lua4::kOk);
    // The 1 is kErrorRun as returned by the nested call, while the outer script itself finishes
    // with kOk.
    EXPECT_EQ(runner.printed, "1\n");
    EXPECT_EQ(
        runner.alerted,
        "error: x\nstack traceback:\n   1:  function `error' [C]\n   2:  function `Inner' at line 1 [file `n.lua']\n"
        "   3:  function `CallsInner' [C]\n   4:  main of file `n.lua' at line 2\n");
}

TEST(Lua4State, CallGlobalDoesWhatGetGlobalAndCallDo) {
    ScriptRunner runner;
    lua4::State* s = runner.state;
    lua4::Register(s, "Boom", ThrowingHost);
    lua4::Register(s, "Counting", CountingHost);
    ASSERT_EQ(runner.Run("function Add(a, b) return a + b end\n"
                         "function Fail(text) local t t.x = text end\n"
                         "function Nested() error('inner') end\n"
                         "function Throws() Boom() end\n"),
              lua4::kOk);
    // Each row runs twice, through GetGlobal with Call and through CallGlobal. The rows cover
    // fixed and open result counts, a host function, script errors and a name that holds nothing.
    const struct {
        const char* name;
        int numArgs;
        int numResults;
        int status;
    } cases[] = {
        {"Add", 2, 1, lua4::kOk},          {"Add", 2, lua4::kMultipleResults, lua4::kOk},
        {"Counting", 2, 0, lua4::kOk},     {"Fail", 1, 0, lua4::kErrorRun},
        {"Nested", 0, 2, lua4::kErrorRun}, {"Missing", 2, 0, lua4::kErrorRun},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string seen[2];
        double values[2] = {0, 0};
        for (int way = 0; way < 2; ++way) {
            runner.alerted.clear();
            lua4::PushString(s, "below");
            // Taken above the "below" marker and before the function is pushed, so both ways are
            // measured from the same height although the first has one more value on the stack
            // during the call.
            int top = lua4::GetTop(s);
            if (way == 0) lua4::GetGlobal(s, c.name);
            // Arguments are 2, 3 and so on, so both Add rows should give 5.
            for (int i = 0; i < c.numArgs; ++i) lua4::PushNumber(s, i + 2);
            int status = way == 0 ? lua4::Call(s, c.numArgs, c.numResults)
                                  : lua4::CallGlobal(s, c.name, c.numArgs, c.numResults);
            EXPECT_EQ(status, c.status);
            // A failure leaves nothing whatever was asked for: Nested requests 2 and gets 0. An
            // open count comes to 1 because Add, the one function called that way, returns a
            // single value.
            int results = c.status != lua4::kOk ? 0 : c.numResults == lua4::kMultipleResults ? 1 : c.numResults;
            EXPECT_EQ(lua4::GetTop(s) - top, results);
            // Stays 0 both ways for rows without results, so the comparison after the loop then
            // holds trivially.
            if (results > 0) values[way] = lua4::ToNumber(s, top + 1);
            EXPECT_STREQ(lua4::ToString(s, top), "below");
            seen[way] = runner.alerted;
            lua4::SetTop(s, 0);
        }
        EXPECT_EQ(seen[0], seen[1]);  // the same 4.0 report, traceback included
        EXPECT_EQ(values[0], values[1]);
    }
    // The row above called Counting with two arguments and left hostArgs at 2; reading 0 now shows
    // that the count belongs to this call.
    EXPECT_EQ(lua4::CallGlobal(s, "Counting", 0, 0), lua4::kOk);
    lua4::GetGlobal(s, "hostArgs");
    EXPECT_EQ(lua4::ToNumber(s, -1), 0);
    lua4::SetTop(s, 0);

    runner.alerted.clear();
    EXPECT_EQ(lua4::CallGlobal(s, "Fail", 0, 0), lua4::kErrorRun);
    EXPECT_EQ(runner.alerted.rfind("error: attempt to index local `t' (a nil value)\nstack traceback:\n", 0), 0u)
        << runner.alerted;

    // An engine exception comes back to the engine, the stack as it was.
    lua4::PushNumber(s, 1);
    EXPECT_THROW(lua4::CallGlobal(s, "Throws", 1, 0), std::runtime_error);
    EXPECT_EQ(lua4::GetTop(s), 0);
    EXPECT_EQ(lua4::CallGlobal(s, "Add", 0, 0), lua4::kErrorRun);  // still usable: nil + nil
}

// Reads and writes from the engine take a short path while no tag method can act; whatever a script
// changes later must still be seen.
TEST(Lua4State, GlobalsFromTheEngineFollowLaterTagMethodsAndTables) {
    ScriptRunner runner;
    lua4::State* s = runner.state;
    ASSERT_EQ(runner.Run("function Update() updates = (updates or 0) + 1 end"), lua4::kOk);
    // First of two successful Update calls, which take updates from nil to 1 and later to 2; the
    // print further down checks the total.
    EXPECT_EQ(lua4::CallGlobal(s, "Update", 0, 0), lua4::kOk);
    EXPECT_EQ(lua4::CallGlobal(s, "Missing", 0, 0), lua4::kErrorRun);

    ASSERT_EQ(runner.Run("settagmethod(tag(nil), 'getglobal', function(n) return function() called = %n end end)"),
              lua4::kOk);
    // The same name failed just before the method was set, so a remembered "absent" would fail
    // again here. The method returns a function that stores the name it captured in called.
    EXPECT_EQ(lua4::CallGlobal(s, "Missing", 0, 0), lua4::kOk);
    lua4::GetGlobal(s, "called");
    EXPECT_STREQ(lua4::ToString(s, -1), "Missing");
    lua4::SetTop(s, 0);

    // A failing method, from the engine's side: reported as any script error, never the end of the program.
    ASSERT_EQ(runner.Run("settagmethod(tag(nil), 'getglobal', function(n) error('undefined global ' .. n) end)"),
              lua4::kOk);
    runner.alerted.clear();
    // An argument for the failing call: it must be taken off the stack even though no function was
    // ever found to receive it.
    lua4::PushNumber(s, 1);
    EXPECT_EQ(lua4::CallGlobal(s, "Absent", 1, 0), lua4::kErrorRun);
    EXPECT_EQ(lua4::GetTop(s), 0);
    EXPECT_EQ(runner.alerted.rfind("error: undefined global Absent\n", 0), 0u) << runner.alerted;
    runner.alerted.clear();
    // GetGlobal has no status to return, so a failing method shows as a report plus a nil. One
    // value is still pushed, which keeps the caller's stack count right.
    lua4::GetGlobal(s, "Absent");
    EXPECT_TRUE(lua4::IsNil(s, -1));
    EXPECT_EQ(lua4::GetTop(s), 1);
    EXPECT_NE(runner.alerted.find("undefined global Absent"), std::string::npos);
    lua4::SetTop(s, 0);
    EXPECT_EQ(lua4::CallGlobal(s, "Update", 0, 0), lua4::kOk);  // a value that is there runs no method

    ASSERT_EQ(runner.Run("settagmethod(tag(nil), 'getglobal', nil)\n"
                         "settagmethod(tag(nil), 'setglobal',\n"
                         "  function(n, old, new) rawset(globals(), n, new * 2) end)"),
              lua4::kOk);
    EXPECT_EQ(lua4::CallGlobal(s, "Missing", 0, 0), lua4::kErrorRun);
    // The name is absent, so the method set for nil's tag runs and stores 7 * 2 = 14. It writes
    // with rawset, which does not set it off again.
    lua4::PushNumber(s, 7);
    lua4::SetGlobal(s, "doubled");
    ASSERT_EQ(runner.Run("settagmethod(tag(nil), 'setglobal', function(n) error('read-only ' .. n) end)"), lua4::kOk);
    runner.alerted.clear();
    // The method fails, so the value is taken off the stack and nothing is stored; locked prints
    // as nil below.
    lua4::PushNumber(s, 8);
    lua4::SetGlobal(s, "locked");
    EXPECT_EQ(lua4::GetTop(s), 0);
    EXPECT_EQ(runner.alerted.rfind("error: read-only locked\n", 0), 0u) << runner.alerted;
    ASSERT_EQ(runner.Run("settagmethod(tag(nil), 'setglobal', nil) print(doubled, updates, locked)"), lua4::kOk);
    EXPECT_EQ(runner.printed, "14\t2\tnil\n");

    // A tag on the table of globals: its index method answers for absent names, and may fail.
    ASSERT_EQ(runner.Run("local t = newtag()\n"
                         "settagmethod(t, 'index', function(g, n) if n == 'bad' then error('no ' .. n) end\n"
                         "  return 'indexed ' .. n end)\n"
                         "settag(globals(), t)"),
              lua4::kOk);
    lua4::GetGlobal(s, "absent");
    EXPECT_STREQ(lua4::ToString(s, -1), "indexed absent");
    runner.alerted.clear();
    // Looking up the name already fails inside the index method, and the call reports that error
    // instead of an attempt to call nil.
    EXPECT_EQ(lua4::CallGlobal(s, "bad", 0, 0), lua4::kErrorRun);
    EXPECT_EQ(runner.alerted.rfind("error: no bad\n", 0), 0u) << runner.alerted;
    lua4::SetTop(s, 0);

    // A new table of globals: the engine reads and writes the new one.
    lua4::NewTable(s);
    lua4::SetGlobals(s);
    // Update lives in the old table, so it can no longer be found by name.
    EXPECT_EQ(lua4::CallGlobal(s, "Update", 0, 0), lua4::kErrorRun);
    lua4::PushNumber(s, 5);
    lua4::SetGlobal(s, "fresh");
    // A raw read of the current table proves that the write landed there.
    lua4::GetGlobals(s);
    lua4::PushString(s, "fresh");
    lua4::RawGet(s, -2);
    EXPECT_EQ(lua4::ToNumber(s, -1), 5);
}

}  // namespace

namespace {

// Returns the length of the text times an optional scale, 2 by default, and then the text. A
// number is accepted as text: 1/3 becomes "0.3333333333333333", 18 characters, so 36 comes first.
// 'ab' with scale 10 gives 20.
int CheckedHost(lua4::State* state) {
    size_t length = 0;
    const char* text = lua4::CheckLString(state, 1, &length);
    double scale = lua4::OptNumber(state, 2, 2);
    lua4::PushNumber(state, static_cast<double>(length) * scale);
    lua4::PushString(state, text);
    return 2;
}

TEST(Lua4State, HostArgumentChecksSpeak4_0) {
    ScriptRunner runner;
    lua4::Register(runner.state, "Checked", CheckedHost);
    ASSERT_EQ(runner.Run("print(Checked(1/3)) print(Checked('ab', 10))"), lua4::kOk);
    EXPECT_EQ(runner.printed, "36\t0.3333333333333333\n20\tab\n");
    // This _ERRORMESSAGE prints, so the report lands in printed behind the two earlier lines; the
    // search for the last "bad" cuts those off.
    ASSERT_EQ(runner.Run("function _ERRORMESSAGE(m) print(m) end Checked({})"), lua4::kErrorRun);
    EXPECT_EQ(runner.printed.substr(runner.printed.rfind("bad")),
              "bad argument #1 to `Checked' (string expected, got table)\n");
}

}  // namespace

namespace {

// What BeginTask does for a restored task: its caller's locals take saved values where they are active.
int RestoreLocals(lua4::State* state) {
    // Offers 10, 20 and 30 to locals 1 to 3 of the calling function and counts those accepted. In
    // the test a and b take 10 and 20 and the third is refused, so n becomes 2.
    int restored = 0;
    for (int i = 1; i <= 3; ++i) {
        lua4::PushNumber(state, i * 10);
        if (lua4::SetFrameLocal(state, 1, i)) ++restored;
    }
    lua4::PushNumber(state, restored);
    return 1;
}

TEST(Lua4State, FrameLocalsAreRestoredWhereActive) {
    ScriptRunner runner;
    lua4::Register(runner.state, "RestoreLocals", RestoreLocals);
    ASSERT_EQ(runner.Run("function T(a, b) local n = RestoreLocals() print(n, a, b) end T(1, 2)"), lua4::kOk);
    // Two parameters are active when the call runs; the third local does not exist yet.
    EXPECT_EQ(runner.printed, "2\t10\t20\n");
    EXPECT_EQ(lua4::GetTop(runner.state), 0);
}

}  // namespace
