// Tag methods as 4.0 runs them on tables: "gettable" and "settable" on every access, the raw functions
// on the table's own contents, and the default table tag's methods on every untagged table.

#include "support/Lua4TestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ScriptCase {
    const char* what;
    const char* code;
    const char* printed;
};

// A table of tag `ro' refuses every write, to fields it has or not.
const char* const readOnlyPrelude =
    "function _ERRORMESSAGE(m) print(m) end "
    "ro = newtag() settagmethod(ro, 'settable', function(t, k, v) error('read-only ' .. k) end) "
    "t = settag({10, 20; a = 1, n = 2}, ro) ";

const ScriptCase tableCases[] = {
    {"a settable method refuses writes to present and absent fields alike",
     "print(call(function() t.a = 5 end, {}, 'x'), t.a) print(call(function() t.b = 5 end, {}, 'x'), t.b)",
     "read-only a\nnil\t1\nread-only b\nnil\tnil\n"},
    {"rawset, rawget, getn and next see the table's own contents",
     "rawset(t, 'a', 7) print(t.a, rawget(t, 'a'), t[1], getn(t), next(t, nil) ~= nil)", "7\t7\t10\t2\t1\n"},
    {"foreach, foreachi and for-in walk the contents",
     "local s = {} foreach(t, function(k, v) tinsert(%s, k .. '=' .. v) end) sort(s) "
     "local n = 0 for k, v in t do n = n + 1 end "
     "foreachi(t, function(i, v) print(i, v) end) print(s[1], s[2], s[3], s[4], n)",
     "1\t10\n2\t20\n1=10\t2=20\ta=1\tn=2\t4\n"},
    {"tinsert, tremove and sort change the contents without the settable method",
     "tinsert(t, 5) tinsert(t, 1, 30) sort(t) print(t[1], t[2], t[3], t[4], getn(t)) print(tremove(t), getn(t))",
     "5\t10\t20\t30\t4\n30\t3\n"},
    {"call takes its arguments from the contents", "print(call(max, t))", "20\n"},
    {"a gettable method runs for present keys, and stops when removed",
     "local g = newtag() local u = settag({x = 1}, g) "
     "settagmethod(g, 'gettable', function(t, k) return k .. '=' .. tostring(rawget(t, k)) end) "
     "print(u.x, u.y) settagmethod(g, 'gettable', nil) print(u.x, u.y) u.z = 3 print(rawget(u, 'z'))",
     "x=1\ty=nil\n1\tnil\n3\n"},
    {"a table keeps its contents when it moves between tags",
     "local plain = newtag() settag(t, plain) print(t.a, t[2]) settag(t, ro) print(t.a, rawget(t, 2))",
     "1\t20\n1\t20\n"},
    {"the index method of the default table tag acts on every untagged table",
     "settagmethod(tag({}), 'index', function(t, k) return 'no ' .. k end) "
     "function f(x) return x.y end function v(...) return arg.z end "
     "local p = {a = 1} print(p.a, p.b, f{}, v(), t.b, missing) "
     "settagmethod(tag({}), 'index', nil) print(p.b)",
     "1\tno b\tno y\tno z\tnil\tnil\nnil\n"},
    {"other methods of the default table tag act on untagged tables",
     "settagmethod(tag({}), 'add', function(a, b) return 'sum' end) "
     "settagmethod(tag({}), 'function', function(self, x) return x * 2 end) local c = {} print(c + 1, 1 + c, c(4))",
     "sum\tsum\t8\n"},
    {"4.0 converts the left operand of arithmetic and concatenation before it looks for the method",
     "local g = newtag() local m = settag({}, g) local show = function(a, b) return type(a) .. ' ' .. type(b) end "
     "settagmethod(g, 'add', show) settagmethod(g, 'mul', show) settagmethod(g, 'concat', show) "
     "print('10' + m, '2' * m, m + '10', 'x' + m, 1 .. m, m .. 1)",
     "number table\tnumber table\ttable string\tstring table\tstring table\ttable number\n"},
};

TEST(Lua4TagMethods, TablesBehaveAs4_0) {
    for (const ScriptCase& c : tableCases) {
        SCOPED_TRACE(c.what);
        ScriptRunner runner;
        EXPECT_EQ(runner.Run(std::string(readOnlyPrelude) + c.code), lua4::kOk) << runner.alerted;
        EXPECT_EQ(runner.printed, c.printed);
    }
}

// Runaway recursion through a tag method ends as plain recursion does, and the traceback names the
// method by its event, as 4.0's did for a function no global holds.
TEST(Lua4TagMethods, RunawayRecursionIsAStackOverflowNamedByTheEvent) {
    const char* const cases[][2] = {
        {"index", "t[k .. 'x']"},  // a 5.1 metamethod of its own
        {"gettable", "t[k]"},      // through the layer's glue, as every access runs it
        {"add", "t + 1"},
    };
    for (const auto& [event, access] : cases) {
        SCOPED_TRACE(event);
        ScriptRunner runner;
        std::string script = std::string("local g = newtag() local t = settag({}, g)\nsettagmethod(g, '") + event +
                             "', function(t, k)\n  return " + access + " end)\nx = t + t.a\n";
        EXPECT_EQ(runner.Run(script, "@x.lua"), lua4::kErrorRun);
        std::string top = std::string("error: stack overflow\nstack traceback:\n   1:  `") + event +
                          "' tag method at line 3 [file `x.lua']\n";
        EXPECT_EQ(runner.alerted.rfind(top, 0), 0u) << runner.alerted.substr(0, 300);
        EXPECT_NE(runner.alerted.find("main of file `x.lua' at line 4\n"), std::string::npos);
    }
}

// The engine's raw operations read and write what the scripts' raw functions see.
TEST(Lua4TagMethods, FacadeRawAccessReachesTheContents) {
    ScriptRunner runner;
    lua4::State* s = runner.state;
    ASSERT_EQ(runner.Run(readOnlyPrelude), lua4::kOk);
    lua4::GetGlobal(s, "t");
    lua4::PushString(s, "a");
    lua4::RawGet(s, 1);
    EXPECT_EQ(lua4::ToNumber(s, -1), 1);
    lua4::SetTop(s, 1);
    lua4::PushString(s, "b");
    lua4::PushNumber(s, 9);
    lua4::RawSet(s, 1);
    lua4::PushNumber(s, 30);
    lua4::RawSetI(s, 1, 3);
    lua4::RawGetI(s, 1, 2);
    EXPECT_EQ(lua4::ToNumber(s, -1), 20);
    lua4::SetTop(s, 1);
    EXPECT_EQ(lua4::GetN(s, 1), 2);  // the field n
    int pairs = 0;
    lua4::PushNil(s);
    while (lua4::Next(s, 1)) {
        ++pairs;
        lua4::SetTop(s, -2);
    }
    EXPECT_EQ(pairs, 6);
    EXPECT_EQ(lua4::GetTop(s), 1);
    EXPECT_EQ(runner.Run("print(t.b, t[3])"), lua4::kOk);
    EXPECT_EQ(runner.printed, "9\t30\n");

    // A table the engine makes is an untagged table like a script's.
    ASSERT_EQ(runner.Run("settagmethod(tag({}), 'index', function(t, k) return 'no ' .. k end)"), lua4::kOk);
    lua4::NewTable(s);
    lua4::PushString(s, "q");
    lua4::GetTable(s, -2);
    EXPECT_STREQ(lua4::ToString(s, -1), "no q");
}

}  // namespace
