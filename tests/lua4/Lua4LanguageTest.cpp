// 4.0 meanings that 5.1 would give differently if the source were passed through unchanged.

#include "lua4/Lua4Compiler.h"
#include "support/Lua4TestUtil.h"

#include <gtest/gtest.h>

namespace {

// Checks Lua 4.0 semantics, limits and error texts by feeding small scripts to the translation
// layer and comparing what comes back. Tests that concern only the translation step call
// `lua4::CompileLua40`, which returns false for refused source and fills `error`. Tests that
// execute a script use `ScriptRunner`, whose `Run` gives a status while `printed` collects what
// the script prints and `alerted` collects error reports with their traceback. Tables hold the
// short cases and loops walk them, while `Nested` and `Locals` generate sources sized around a
// limit. The chunk name matters to the expected texts: `@t.lua` reads as a file, `=t` as plain
// `t`, and anything else as a quoted string.
struct ScriptCase {
    const char* what;
    const char* code;
    // The whole expected output, compared exactly: `print` puts a tab between values and a newline
    // after each call, so a missing or extra value shows up as well as a wrong one.
    const char* printed;
};

// The second case shows the flat and/or priority: `1 or nil and nil` groups as `(1 or nil) and
// nil` and gives nil, where 5.1 would give 1. In the steered loop the body sets `i` to 8 after
// printing 3, so the next step gives 9 and the output is `1 2 3 9 10`. Cases on `%name` rely on
// upvalues being copied when the closure is made, so `g = 2` or `a = 2` afterwards does not reach
// the closure.
const ScriptCase semanticCases[] = {
    {"a call ending a concatenation gives it one value",
     "function two() return 'a', 'b' end print('k.' .. two(), two() .. '!', 'x' .. two() .. 'y' .. two())",
     "k.a\ta!\txaya\n"},
    {"and/or share one priority, left to right", "print(1 or nil and nil, nil and 1 or 2)", "nil\t2\n"},
    {"comparisons are 1 or nil as values", "local t = {1 < 2, 2 < 1, not nil, not 1} print(t[1], t[2], t[3], t[4])",
     "1\tnil\t1\tnil\n"},
    {"comparison results feed arithmetic and other comparisons", "print((1 < 2) + 1, (1 < 2) == 1, not 1 == nil)",
     "2\t1\t1\n"},
    {"a for body that assigns the counter steers the loop",
     "local s = '' for i = 1, 10 do s = s .. i .. ' ' if i == 3 then i = 8 end end print(s)", "1 2 3 9 10 \n"},
    {"the counter keeps its own scope when the body assigns it",
     "local s = '' for i = 3, 1, -1 do local j = i i = i - 0 s = s .. j end print(s)", "321\n"},
    {"for-in gives copies of the key", "local n = 0 for k, v in {5, 6} do k = 10 n = n + v end print(n)", "11\n"},
    {"repeat's condition does not see the body's locals",
     "local n = 0 repeat local stop = 1 n = n + 1 until stop or n > 2 print(n)", "3\n"},
    {"true and false are ordinary names", "true = 5 local false = 6 local t = {true = 1} print(true, false, t.true)",
     "5\t6\t1\n"},
    {"parentheses keep a call's results", "function m() return 1, 2 end print((m()))", "1\t2\n"},
    {"a constructor keeps one value of each call", "function m() return 1, 2 end print(getn({m(), m()}))", "2\n"},
    {"an upvalue of a global is its value when the closure is made",
     "g = 1 function f() local h = function() return %g end g = 2 return h() end print(f(), g)", "1\t2\n"},
    {"upvalues are copies of the outer local",
     "function outer() local a = 1 local f = function() return %a end a = 2 return f() end print(outer())", "1\n"},
    {"a global name an outer local would hide is still the global",
     "x = 'g' function f() local x = 'l' return function() local y = function() return %x end return y() end end "
     "print(f()())",
     "g\n"},
    {"methods and vararg functions", "t = {v = 3} function t:m(...) return self.v + arg.n end print(t:m(1, 2))", "5\n"},
    {"negated integer constants fold, zero to zero", "print(-0, - 2, -(1/2))", "0\t-2\t-0.5\n"},
    {"a call may open on a new line", "print\n(1)", "1\n"},
    {"nested long strings and 4.0 escapes", "print([[a [[b]] c]], \"\\65\\x\")", "a [[b]] c\tAx\n"},
    {"concatenation uses the 4.0 number form", "print(1/3 .. '|' .. 2^63)",
     "0.3333333333333333|9.223372036854776e+18\n"},
    {"numbers beyond the C integer range are clamped, not undefined",
     "print(format('%d|%x', 1e300, -1), strsub('abc', -1e300, 1e300), strrep('x', -1e300) .. '.')",
     "2147483647|ffffffff\tabc\t.\n"},
    {"getglobal method on tables with a tag",
     "local t = newtag() v = {} settag(v, t) settagmethod(t, 'getglobal', function(n, x) return 'seen ' .. n end) "
     "print(v)",
     "seen v\n"},
    {"the number tag carries the maths library's pow, and ^ follows it",
     "print(type(gettagmethod(tag(1), 'pow')), 2^10, -2^2, 2^3^2, '2'^2) "
     "settagmethod(tag(1), 'pow', function(a, b) return a * 100 + b end) print(2 ^ 3)",
     "function\t1024\t-4\t512\t4\n203\n"},
    {"a - k with k an integer as written adds -k",
     "local tg = newtag() local o = settag({}, tg) settagmethod(tg, 'add', function(a, b) return 'add ' .. b end) "
     "settagmethod(tg, 'sub', function(a, b) return 'sub ' .. b end) print(o - 3, o - -3, o - 1.5, o - 2 * 2, 7 - 2)",
     "add -3\tadd 3\tsub 1.5\tsub 4\t5\n"},
    {"-0 computed at run time survives beside 0 in one chunk",
     "local a = 0 print(0, 0 * -1, -(1 - 1), -a, -0, -(0), 0 / -1, a - 0)", "0\t-0\t-0\t-0\t0\t0\t-0\t0\n"},
    {"%z is the zero byte, () captures an empty string", "print(gsub('a\\0b', '%z', 'Z'), strfind('abc', '()b'))",
     "aZb\t2\t2\t\n"},
    {"> and >= keep their meaning", "print(2 > 1, 1 > 2, 2 >= 2, 1 >= 2, 'b' > 'a', 'a' >= 'b', (3 > 2) + 1)",
     "1\tnil\t1\tnil\t1\tnil\t2\n"},
    {"<= is not (b < a) and >= not (a < b), so a NaN makes both true; operands still run in order",
     "local n = 0/0 s = '' function f(x) s = s .. x return x end "
     "print(1 < n, 1 > n, 1 <= n, 1 >= n, n <= 1, n >= 1, 'a' <= 'b', f(2) <= f(1), s)",
     "nil\tnil\t1\t1\t1\t1\t1\tnil\t21\n"},
    {"a list part may end with a comma before the record part, and the other way round",
     "local a, b, c = {1, 2, ; n = 5}, {x = 1, ; 'a'}, {;} print(a[2], a.n, b.x, b[1], next(c))", "2\t5\t1\ta\tnil\n"},
    {"a first line starting with # is skipped by dostring too", "print(dostring('#!/bin/lua4\\nreturn 7'))", "7\n"},
    {"a call with a nil handler reports nothing", "print(call(error, {'x'}, 'x', nil))", "nil\n"},
    {"random over the whole int range spans it: some draws of eight are positive, all lie in it",
     "randomseed(7) local pos, out = 0, 0 for i = 1, 8 do local r = random(-2147483649, 4294967296) "
     "if r > 0 then pos = pos + 1 end if r < -2147483648 or r > 2147483647 then out = out + 1 end end "
     "print(pos > 0, out)",
     "1\t0\n"},
};

TEST(Lua4Language, ScriptsMean4_0) {
    for (const ScriptCase& c : semanticCases) {
        SCOPED_TRACE(c.what);
        // Each script gets its own runner, so output and reports start empty for every row. Some
        // rows also replace tag methods or globals, such as `pow` for numbers, which later rows
        // must not inherit.
        ScriptRunner runner;
        // An EXPECT rather than an ASSERT lets the remaining rows run after a failure, and the
        // streamed `alerted` text shows the Lua error when the status is wrong.
        EXPECT_EQ(runner.Run(c.code), lua4::kOk) << runner.alerted;
        EXPECT_EQ(runner.printed, c.printed);
    }
}

// Shared by three tables that compare `message` with different things: the compiler's `error` for
// syntax errors, the bare message passed to `_ERRORMESSAGE` for runtime errors, and the full
// `alerted` report for the traceback cases.
struct ErrorCase {
    const char* code;
    const char* message;
};

const ErrorCase syntaxErrors[] = {
    {"x = %y", "cannot access upvalue in main;\n  last token read: `y' at line 1 in string \"x = %y\""},
    {"function f() local a return function() return a end end",
     "cannot access a variable in outer scope;\n  last token read: `a' at line 1 in string \"function f() local a "
     "return function() return a end end\""},
    {"function f() local a return function() local a return %a end end",
     "upvalue must be global or local to immediately outer scope;\n  last token read: `a' at line 1 in string "
     "\"function f() local a return function() local a return %a end en...\""},
    {"if x then\n\n",
     "`end' expected (to close `if' at line 1);\n  last token read: `<eof>' at line 3 in string "
     "\"if x then...\""},
    {"x = \"abc", "unfinished string;\n  last token read: `\"abc' at line 1 in string \"x = \"abc\""},
    {"f() = 1", "<statement> expected;\n  last token read: `=' at line 1 in string \"f() = 1\""},
    {"x", "`=' expected;\n  last token read: `<eof>' at line 1 in string \"x\""},
    {"break", "no loop to break;\n  last token read: `break' at line 1 in string \"break\""},
    {"for i in t do end", "`=' or `,' expected;\n  last token read: `in' at line 1 in string \"for i in t do end\""},
    {"x = 1..2",
     "ambiguous syntax (decimal point x string concatenation);\n  last token read: `1..' at line 1 in "
     "string \"x = 1..2\""},
    {"return 1 x = 2", "<eof> expected;\n  last token read: `x' at line 1 in string \"return 1 x = 2\""},
    {"x = $",
     "unexpected `$' (pragmas are no longer supported);\n  last token read: `$' at line 1 in string \"x = $\""},
    {"local a x = %a",
     "upvalue must be global or local to immediately outer scope;\n  last token read: `a' at line 1 in string "
     "\"local a x = %a\""},
    {"x = 1;;", "<statement> expected;\n  last token read: `;' at line 1 in string \"x = 1;;\""},
    {"x = 1; ; y = 2", "<statement> expected;\n  last token read: `;' at line 1 in string \"x = 1; ; y = 2\""},
    {"x = 1\n# y", "<statement> expected;\n  last token read: `#' at line 2 in string \"x = 1...\""},
    {"x = {x = 2, 1}", "<name> or `[' expected;\n  last token read: `1' at line 1 in string \"x = {x = 2, 1}\""},
    {"x = {;;}", "invalid constructor syntax;\n  last token read: `;' at line 1 in string \"x = {;;}\""},
    {"x = 1 \f", "invalid control char;\n  last token read: `0x0C' at line 1 in string \"x = 1 \f\""},
    // 4.0 reads an expression list or the block's end after `return', so `return;' stops at the `;'.
    {"return; x = 1", "<expression> expected;\n  last token read: `;' at line 1 in string \"return; x = 1\""},
    {"function f()\n  return;\nend",
     "<expression> expected;\n  last token read: `;' at line 2 in string \"function f()...\""},
};

TEST(Lua4Language, SyntaxErrorsReadAs4_0) {
    for (const ErrorCase& c : syntaxErrors) {
        SCOPED_TRACE(c.code);
        std::string out, error;
        // The source doubles as the chunk name, which is why the expected texts end in `string
        // "..."` with the code itself inside.
        EXPECT_FALSE(lua4::CompileLua40(c.code, c.code, out, error));
        EXPECT_EQ(error, c.message);
    }
}

// 4.0's stack of 250 slots stops what holds values (constructors, calls); the rest meets the guard of the
// parser's own stack, worded as 4.0's nearest failure.
TEST(Lua4Language, DeepNestingIsASyntaxErrorNotAFault) {
    // Each opener reaches the nesting limit through a different construct: parentheses,
    // constructors, unary operators, functions, calls and blocks.
    for (const char* open : {"(", "{", "- ", "not ", "function() return ", "f(", "do "}) {
        SCOPED_TRACE(open);
        // Only `do ` begins with a `d`, and it is a statement, so it stands on its own. The other
        // openers are expressions and need an assignment in front, or the parser would stop for an
        // unrelated reason.
        std::string code = open[0] == 'd' ? "" : "x = ";
        // The levels are never closed. The parser therefore has to refuse the code on the way
        // down, long before 100000 levels, rather than report a missing closing token at the end.
        for (int i = 0; i < 100000; ++i) code += open;
        std::string out, error;
        EXPECT_FALSE(lua4::CompileLua40(code, "=deep", out, error));
        // `rfind(text, 0) == 0` is a starts-with test, since it looks for a match at position 0
        // only. The token and line that follow vary with the opener and are left out, and the
        // failure output is cut to 100 characters because the source is huge.
        EXPECT_EQ(error.rfind("function or expression too complex;", 0), 0u) << error.substr(0, 100);
    }
}

// The operands' types as 4.0 names them when they cannot be ordered: as written, for each operator, whether
// the operands are literals, locals (compared inline), globals (through the helper) or a condition.
TEST(Lua4Language, UnorderedOperandsAreNamedAsWritten) {
    // The first member is the type name as the error prints it, the second is Lua source for a
    // value of that type.
    const std::pair<const char*, const char*> values[] = {
        {"number", "1"}, {"string", "'x'"}, {"table", "{}"}, {"nil", "nil"}, {"function", "function() end"}};
    // Templates in which `op`, `A` and `B` are placeholders. The script's own variables are lower
    // case so that replacing the capitals cannot touch them.
    const char* forms[] = {"x = A op B", "local a, b = A, B x = a op b", "ga, gb = A, B x = ga op gb",
                           "local a, b = A, B if a op b then end", "t = {A, B} x = t[1] op t[2]"};
    int checked = 0;
    for (const char* op : {"<", ">", "<=", ">="}) {
        for (const auto& [typeA, a] : values) {
            for (const auto& [typeB, b] : values) {
                std::string ta = typeA, tb = typeB;
                // Two numbers or two strings can be ordered and raise no error. A number with a
                // string stays in, since 4.0 does not convert for ordering.
                if (ta == tb && (ta == "number" || ta == "string")) continue;
                // The types come in source order even for `>`, which is evaluated as `b < a`: `'x'
                // > 1` must read `string with number`, not the reverse. Equal types use the `two
                // ... values` wording.
                std::string expected =
                    ta == tb ? "attempt to compare two " + ta + " values" : "attempt to compare " + ta + " with " + tb;
                // The template is taken by value, so the replacements below leave `forms` intact
                // for the next pair.
                for (std::string code : forms) {
                    if (code.find("t = {") == 0 && (ta == "nil" || tb == "nil")) continue;  // no nil in a list
                    // The operator goes in first, while the first `op` in the text is still sure
                    // to be the placeholder.
                    code.replace(code.find("op"), 2, op);
                    // Replaces until no `A` is left. This ends only because no value's source
                    // contains a capital `A`; the loop for `B` relies on the same rule, so a new
                    // entry in `values` must avoid both letters.
                    for (size_t at; (at = code.find('A')) != std::string::npos;) code.replace(at, 1, a);
                    for (size_t at; (at = code.find('B')) != std::string::npos;) code.replace(at, 1, b);
                    SCOPED_TRACE(code);
                    ScriptRunner runner;
                    // Redefining `_ERRORMESSAGE` sends the bare message to `printed`, without the
                    // `error: ` prefix and the traceback that `alerted` would carry.
                    EXPECT_EQ(runner.Run("function _ERRORMESSAGE(m) print(m) end " + code), lua4::kErrorRun);
                    EXPECT_EQ(runner.printed, expected + "\n");
                    ++checked;
                }
            }
        }
    }
    // Guards against the skips above swallowing the work. Of 25 pairs 23 cannot be ordered; four
    // forms take all of them and the table form takes the 14 without nil, so each operator gives
    // 23 * 4 + 14 = 106 checks and the four give 424, above the floor of 320.
    EXPECT_GT(checked, 4 * 20 * 4);
}

// `<=' and `>' are 4.0's `not (b < a)' and `b < a' in every form the compiler gives them: a NaN makes the
// first true and the second false, and an "lt" tag method runs once per comparison.
TEST(Lua4Language, LessOrEqualAndGreaterKeep4_0sMeaningInEveryForm) {
    ScriptRunner runner;
    // `g` and `n` hold a NaN, reached as local, global, field, call result and upvalue, so that
    // each way of compiling an operand is tried. The last line fails on purpose: it checks that
    // `<=` with a NaN on the left still names both types, and makes the expected status
    // `kErrorRun` although the earlier prints succeed.
    EXPECT_EQ(runner.Run("g = 0/0 t = {v = g} local n = g function f() return g end\n"
                         "print(n <= 1, 1 <= n, n > 1, 1 > n, n <= n, n > n)\n"
                         "print(g <= 1, 1 <= g, g > 1, 1 > g, t.v <= 1, t.v > 1, f() <= 1, 1 > f())\n"
                         "function u() return %g <= 1, %g > 1 end print(u())\n"
                         "local one, two = 1, 2 h1, h2 = 1, 2\n"
                         "print(one <= two, two <= one, one > two, two > one, one <= one, one > one)\n"
                         "print(h1 <= h2, h2 <= h1, h1 > h2, h2 > h1, 'a' <= 'b', 'b' > 'a', h1 <= 1, h2 > 1)\n"
                         "x = g <= 'a'\n"),
              lua4::kErrorRun);
    // For a NaN, `n <= 1` is `not (1 < n)`, hence `not nil`, which is 1, while `n > 1` is `1 < n`,
    // which is nil. The last two lines compare ordinary numbers and strings, where the answers are
    // the usual ones.
    EXPECT_EQ(runner.printed,
              "1\t1\tnil\tnil\t1\tnil\n"
              "1\t1\tnil\tnil\t1\tnil\t1\tnil\n"
              "1\tnil\n"
              "1\tnil\tnil\t1\t1\tnil\n"
              "1\tnil\tnil\t1\t1\t1\t1\t1\n");
    EXPECT_EQ(runner.alerted.rfind("error: attempt to compare number with string", 0), 0u) << runner.alerted;

    ScriptRunner counted;
    // `c` counts the calls of the `lt` tag method and is a global because a 4.0 closure cannot
    // assign a local of the function around it. `p` and `q` cover locals, `gp` and `gq` globals.
    // `c` is the last argument of each print, so it is read after the comparisons before it have
    // run.
    EXPECT_EQ(counted.Run("local a, b = 1, 2 print(a <= b, b <= a, a > b, b > a)\n"
                          "c = 0 local tg = newtag()\n"
                          "settagmethod(tg, 'lt', function(x, y) c = c + 1 return x.v < y.v end)\n"
                          "local p, q = settag({v = 1}, tg), settag({v = 2}, tg) gp, gq = p, q\n"
                          "print(p <= q, p > q, q <= p, q > p, p < q, p >= q, c)\n"
                          "print(gp <= gq, gp > gq, gq <= gp, gq > gp, c)\n"),
              lua4::kOk)
        << counted.alerted;
    // Six comparisons leave the count at 6 and four more bring it to 10. A `<=` that tried a
    // second comparison, or an equality test after `lt`, would push the numbers higher.
    EXPECT_EQ(counted.printed, "1\tnil\tnil\t1\n1\tnil\tnil\t1\t1\tnil\t6\n1\tnil\tnil\t1\t10\n");
}

// Writes `open` `depth` times, then `inner` once, then `close` `depth` times. With `inner` and
// `close` empty it is a plain repeat. An `inner` that is itself a level adds one: `Nested("{",
// "{}", "}", 248)` has 249 constructors.
std::string Nested(const char* open, const char* inner, const char* close, int depth) {
    std::string code;
    for (int i = 0; i < depth; ++i) code += open;
    code += inner;
    for (int i = 0; i < depth; ++i) code += close;
    return code;
}

// Puts each declaration on its own line, so `aN` is declared on line N of the result with the
// value N. The expected line numbers in the limit cases count on this.
std::string Locals(int count) {
    std::string code;
    for (int i = 1; i <= count; ++i) code += "local a" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    return code;
}

// 4.0's limits, and 5.1's where they are lower (the README lists them), with 4.0's errors.
TEST(Lua4Language, LimitsAre4_0s) {
    // `code` is a `std::string` because the sources are built at run time. `printed` is the
    // script's output in `fits`, but the start of the compiler's error in `refused`.
    struct Case {
        const char* what;
        std::string code;
        const char* printed;
    };
    // Sizes at or near the largest accepted. The parameter `p` and 199 locals make 200; the first
    // argument and 247 repeats make 248; `'a'` and 249 repeats make 250 operands. The loops that
    // walk a nested table count one level more than `Nested` was given, since its inner
    // constructor is a level too: 248 gives 249 and 40 gives 41.
    const Case fits[] = {
        {"200 locals in the main chunk", Locals(200) + "print(a1, a200)", "1\t200\n"},
        {"200 locals in a function", "function f(p)\n" + Locals(199) + "return a199 end print(f())", "199\n"},
        {"249 nested constant constructors, tagged",
         "t = " + Nested("{", "{}", "}", 248) +
             "\nlocal n = 0 while t do assert(tag(t) == tag({})) t = t[1] n = n + 1 end print(n)",
         "249\n"},
        // Each level holds its table, two items waiting to be stored and the next key on 4.0's stack.
        {"40 nested constant constructors, each holding its items",
         "t = " + Nested("{1, 'a\\n'; [-2] = nil, n = 2, [3] = ", "{1, 'a\\n'; n = 2}", "}", 40) +
             "\nlocal n = 0 while t do assert(t[1] == 1 and t[2] == 'a\\n' and t.n == 2 and tag(t) == tag({})) "
             "t = t[3] n = n + 1 end print(n)",
         "41\n"},
        {"197 levels of parentheses, negations and calls (5.1's nesting)",
         "function f(x) return x end print(" + Nested("(", "1", ")", 197) + ", " + Nested("- ", "1", "", 197) + ", " +
             Nested("f(", "1", ")", 196) + ")",
         "1\t-1\t1\n"},
        {"248 call arguments (5.1's registers) and 250 concatenated operands (4.0's stack)",
         "function f(...) return arg.n end n = f(1" + Nested(", 1", "", "", 247) + ") x = 'a'" +
             Nested(" .. 'b'", "", "", 249) + " print(n, strlen(x))",
         "248\t250\n"},
        {"250 nested parentheses",
         "x = " + Nested("(", "1 + 2", ")", 250) + " print(x, " + Nested("(", "'a' .. 'b'", ")", 250) + ")", "3\tab\n"},
        {"150 nested functions, each taking an upvalue from the one around it",
         "v = 0 f = " + Nested("function() local v = %v + 1 return ", "v", " end", 150) + " print(f" +
             Nested("()", "", "", 150) + ")",
         "150\n"},
    };
    for (const Case& c : fits) {
        SCOPED_TRACE(c.what);
        ScriptRunner runner;
        // The report is cut because it can quote parts of very long generated sources.
        EXPECT_EQ(runner.Run(c.code), lua4::kOk) << runner.alerted.substr(0, 200);
        EXPECT_EQ(runner.printed, c.printed);
    }

    // Deep constant data is read from a string that keeps the lines it spanned.
    ScriptRunner runner;
    EXPECT_EQ(runner.Run("t = " + Nested("{\n", "1", "\n}", 40) + "\nerror('e')", "@t.lua"), lua4::kErrorRun);
    EXPECT_NE(runner.alerted.find("main of file `t.lua' at line 82"), std::string::npos) << runner.alerted;

    const Case refused[] = {
        {"201 locals", Locals(201), "too many local variables (limit=200);\n  last token read: `=' at line 201"},
        {"201 locals counting a loop's own", "function f()\n" + Locals(197) + "for i = 1, 2 do end end",
         "too many local variables (limit=200);\n  last token read: `do' at line 199"},
        {"250 nested constructors", "t = " + Nested("{", "", "}", 250),
         "function or expression too complex;\n  last token read: `{' at line 1"},
        // 4.0 holds every operand of a concatenation on its stack: the 251st does not fit.
        {"251 concatenated operands", "x = 'a'" + Nested(" .. 'b'", "", "", 250),
         "function or expression too complex;\n  last token read: `'b'' at line 1"},
        {"300 concatenated operands", "x = 'a'" + Nested(" .. 'b'", "", "", 299),
         "function or expression too complex;\n  last token read: `'b'' at line 1"},
        // The function and 249 arguments fill the stack; the 250th stops at the comma after it.
        {"300 call arguments", "f(1" + Nested(", 1", "", "", 299) + ")",
         "function or expression too complex;\n  last token read: `,' at line 1"},
        {"250 parentheses each holding a value", "x = " + Nested("1 + (", "1", ")", 250),
         "function or expression too complex;\n  last token read: `)' at line 1"},
        {"33 upvalues",
         "function f() return %a1" +
             [] {
                 // Builds `, %a2` up to `, %a33` which, after the `%a1` already written, makes 33
                 // distinct upvalues. Repeating one name would not do, as the limit is on
                 // different upvalues.
                 std::string more;
                 for (int i = 2; i <= 33; ++i) more += ", %a" + std::to_string(i);
                 return more;
             }() +
             " end",
         "too many upvalues (limit=32);\n  last token read: `end' at line 1"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        std::string out, error;
        EXPECT_FALSE(lua4::CompileLua40(c.code, "=t", out, error));
        EXPECT_EQ(error.rfind(std::string(c.printed) + " in t", 0), 0u) << error;
    }

    // Where 5.1 stops first (nested constructors that hold values it must compute), its error reads as 4.0's.
    runner.alerted.clear();
    // `alerted` still held the report of the previous run, and the check below looks at its very
    // start, hence the clearing. The global `x` in each level keeps the constructor from being
    // constant data, so this takes another path than the 40 levels above.
    EXPECT_EQ(runner.Run("x = 1 t = " + Nested("{x, ", "", "}", 150)), lua4::kErrorSyntax);
    EXPECT_EQ(runner.alerted.rfind("error: function or expression too complex;\n  last token read: `", 0), 0u)
        << runner.alerted;
    // Together with the check before it this matches the text on both sides of the last token,
    // leaving the token itself open because it depends on where 5.1 gives up.
    EXPECT_NE(runner.alerted.find("' at line 1 in string \"x = 1 t = {x, {x,"), std::string::npos) << runner.alerted;
}

// A function nested too deep for one chunk of 5.1 is loaded apart, its lines where the script has them.
TEST(Lua4Language, DeeplyNestedFunctionsKeepTheirLines) {
    std::string code = "v = 0\nf = ";
    for (int i = 0; i < 150; ++i) code += "function() local v = %v + 1 return\n";
    code += "error('deep ' .. v)" + Nested("", "", " end", 150) + "\nf" + Nested("()", "", "", 150) + "\n";
    ScriptRunner runner;
    EXPECT_EQ(runner.Run(code, "@deep.lua"), lua4::kErrorRun);
    // Only the innermost function is listed, because every outer one had already returned the next
    // function before that was called. It appears as `<151:...>`, the line of its definition,
    // since it has no name.
    EXPECT_EQ(runner.alerted,
              "error: deep 150\nstack traceback:\n   1:  function `error' [C]\n"
              "   2:  function <151:file `deep.lua'> at line 152\n   3:  main of file `deep.lua' at line 153\n");
}

// `return;' ends a chunk run by dostring with 4.0's message, and the script goes on.
TEST(Lua4Language, ReturnFollowedBySemicolonIsASyntaxErrorInDostring) {
    ScriptRunner runner;
    // `print(x)` shows both that the outer script carries on and that nothing of the refused chunk
    // ran: `x` stays nil.
    EXPECT_EQ(runner.Run("print(dostring(\"return; x = 1\")) print(x)"), lua4::kOk);
    EXPECT_EQ(runner.alerted.rfind(
                  "error: <expression> expected;\n  last token read: `;' at line 1 in string \"return; x = 1\"\n", 0),
              0u)
        << runner.alerted;
    // `dostring` reports failure as nil and a short kind of error; the full message goes to
    // `alerted` instead.
    EXPECT_EQ(runner.printed, "nil\tsyntax error\nnil\n");
}

TEST(Lua4Language, SyntaxErrorReachesErrorMessageAndGivesStatus3) {
    ScriptRunner runner;
    // Run as a main chunk, a syntax error goes through the same reporting as a runtime error, with
    // the `error: ` prefix, but is told apart by its status.
    EXPECT_EQ(runner.Run("x = = 2"), lua4::kErrorSyntax);
    EXPECT_EQ(runner.alerted.rfind("error: <expression> expected;\n", 0), 0u) << runner.alerted;
}

// A message names the operand when it is a global, local or constant field, and gives only its
// type for an upvalue or a computed key, as with `%u.x` and `t[k]`. In a longer concatenation the
// operand at fault is named wherever it stands. The second `strrep` case repeats 4096 bytes 65537
// times, 268439552 bytes in all, so it is the size of the result that is refused, not the count
// alone.
const ErrorCase runtimeErrors[] = {
    {"foo()", "attempt to call global `foo' (a nil value)"},
    {"local t t.x = 1", "attempt to index local `t' (a nil value)"},
    {"t = {} t.a.b = 1", "attempt to index field `a' (a nil value)"},
    {"local t = {} t:m()", "attempt to call field `m' (a nil value)"},
    {"function f() return %u.x end f()", "attempt to index a nil value"},
    {"local s = 'a' .. {}", "attempt to concat a table value"},
    {"local s = 'a' .. missing .. 'b'", "attempt to concat global `missing' (a nil value)"},
    {"local t = {} local s = t.name .. 'b'", "attempt to concat field `name' (a nil value)"},
    {"local v local s = 'a' .. 'b' .. v", "attempt to concat local `v' (a nil value)"},
    {"local v local s = v .. 'a' .. 'b'", "attempt to concat local `v' (a nil value)"},
    {"for i = 1, {} do end", "`for' limit must be a number"},
    {"for k, v in 1 do end", "`for' table must be a table"},
    {"rawgetglobal('x')", "function `rawgetglobal' is deprecated"},
    {"strfind('a', '%')", "malformed pattern (ends with `%')"},
    {"strfind('a', '[a')", "malformed pattern (missing `]')"},
    {"strfind('a', '(a')", "unfinished capture"},
    {"strfind('a', '.)')", "invalid pattern capture"},
    {"strfind('a', '%b')", "unbalanced pattern"},
    {"gsub('a', 'a', '%1')", "invalid capture index"},
    {"strfind(strrep('a', 300), strrep('a?', 300) .. 'b')", "pattern too complex"},
    {"format('%123d', 1)", "invalid format (width or precision too long)"},
    {"strrep('x', 4294967296)", "string too large"},
    {"strrep(strrep('abcd', 1024), 65537)", "string too large"},
    {"format('%y', 1)", "invalid option in `format'"},
    {"strsub()", "bad argument #1 to `strsub' (string expected, got no value)"},
    {"call(strsub, {})", "bad argument #1 to `strsub' (string expected, got no value)"},
    {"local t, k = {}, 'z' local x = t[k] + 1", "attempt to perform arithmetic on a nil value"},
    {"local t = {} t[1]()", "attempt to call a nil value"},
    // 4.0 names unordered operands' types as written, whatever the operator (see below for all of them).
    {"local x = 'x' > 1", "attempt to compare string with number"},
    {"local x = 1 >= 'x'", "attempt to compare number with string"},
    {"local x = 1 <= 'x'", "attempt to compare number with string"},
    {"local x = {} < {}", "attempt to compare two table values"},
    {"for i = 1, 3 do i = 'a' end", "`for' index must be a number"},
    {"error(nil)", "bad argument #1 to `error' (string expected, got nil)"},
    {"call(print, {}, nil)", "bad argument #3 to `call' (string expected, got nil)"},
    {"next({a = 1}, 'zz')", "invalid key for `next'"},
    {"read('%d')", "read patterns are deprecated"},
    {"local x = nil ^ 2", "bad argument #1 to `pow' (number expected, got nil)"},
    {"settag({}, tag({}))", "tag 4 was not created by `newtag'"},
    {"settag({}, tag(1))", "tag 2 was not created by `newtag'"},
    {"settag({}, 999)", "tag 999 was not created by `newtag'"},
    {"settagmethod(newtag(), 'le', print)", "event `le' is deprecated"},
    {"gettagmethod(newtag(), 'ge')", "event `ge' is deprecated"},
    {"gettagmethod(tag(_STDOUT), 'gc')", "deprecated use: cannot get the `gc' tag method from Lua"},
    {"gettagmethod(999, 'add')", "999 is not a valid tag"},
};

TEST(Lua4Language, RuntimeErrorsReadAs4_0) {
    for (const ErrorCase& c : runtimeErrors) {
        SCOPED_TRACE(c.code);
        ScriptRunner runner;
        // `kErrorRun` also proves that the case compiled: source refused by the compiler would
        // give `kErrorSyntax` instead.
        EXPECT_EQ(runner.Run("function _ERRORMESSAGE(m) print(m) end " + std::string(c.code)), lua4::kErrorRun);
        EXPECT_EQ(runner.printed, std::string(c.message) + "\n");
    }
}

TEST(Lua4Language, TracebackNamesTheScriptsOwnLines) {
    ScriptRunner runner;
    // The failing index is on line 4 and the call of f on line 6 of the chunk.
    EXPECT_EQ(runner.Run("function f(t)\n  local y = 1 +\n\n    t.x\nend\nf(nil)\n", "@lines.lua"), lua4::kErrorRun);
    EXPECT_EQ(runner.alerted,
              "error: attempt to index local `t' (a nil value)\n"
              "stack traceback:\n"
              "   1:  function `f' at line 4 [file `lines.lua']\n"
              "   2:  main of file `lines.lua' at line 6\n");
}

TEST(Lua4Language, TracebackListsNoFramesOfTheLayersOwn) {
    // The whole report is compared, so a stray frame from a helper behind `..` or the `for` check
    // would fail the test. The syntax error has no traceback at all, because no function of the
    // script was running.
    const ErrorCase cases[] = {
        {"function f()\n  local s = 'a' .. {}\nend\nf()\n",
         "error: attempt to concat a table value\nstack traceback:\n   1:  function `f' at line 2 [file `t.lua']\n"
         "   2:  main of file `t.lua' at line 4\n"},
        {"function f()\n  for i = 1, 2 do i = nil end\nend\nf()\n",
         "error: `for' index must be a number\nstack traceback:\n   1:  function `f' at line 2 [file `t.lua']\n"
         "   2:  main of file `t.lua' at line 4\n"},
        {"x = = 1", "error: <expression> expected;\n  last token read: `=' at line 1 in file `t.lua'\n"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.code);
        ScriptRunner runner;
        // The status is ignored here, as the table mixes runtime and syntax errors and only the
        // report's text matters.
        runner.Run(c.code, "@t.lua");
        EXPECT_EQ(runner.alerted, c.message);
    }
}

TEST(Lua4Language, ReturnOfACallKeepsTheCallersFrame) {
    ScriptRunner runner;
    // 5.1 would turn `return g()' into a tail call and lose f's line from the traceback.
    EXPECT_EQ(runner.Run("function g() error('x') end\nfunction f()\n  return g()\nend\nf()\n", "@t.lua"),
              lua4::kErrorRun);
    EXPECT_NE(runner.alerted.find("function `f' at line 3 [file `t.lua']"), std::string::npos) << runner.alerted;
}

TEST(Lua4Language, CallWithHandlerAndSilentPropagation) {
    ScriptRunner runner;
    // The first call has its own handler, so `inner a` is printed and the `'x'` mode makes `call`
    // return nil. The second has neither: `_ERRORMESSAGE` prints `outer b`, the error passes on
    // through `call`, and `dostring` turns it into nil and `run-time error`. The final `error()`
    // ends the script, which gives the status checked below.
    EXPECT_EQ(runner.Run("function _ERRORMESSAGE(m) print('outer ' .. m) end\n"
                         "print(call(error, {'a'}, 'x', function(m) print('inner ' .. m) end))\n"
                         "print(dostring('call(error, {\"b\"})'))\n"
                         "error()\n"),
              lua4::kErrorRun);
    // An error already reported travels on without a second report; error() reports nothing.
    EXPECT_EQ(runner.printed, "inner a\nnil\nouter b\nnil\trun-time error\n");
}

}  // namespace
