/*
 * Checks the text stage that runs before Lua sees a script: macro definitions are read into a
 * MacroList, and script lines that call one are replaced by its body. The helpers feed strings
 * through an in-memory FileStream, so most tests need no files and compare the resulting text
 * exactly, blanks included. Expansion must keep one output line for each input line, because
 * script errors are reported by line number. A byte order mark also sets the global utf8TextMode,
 * which the tests that use one put back to 0.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/FileStream.h"
#include "foundation/TextMode.h"
#include "script/ScriptLoader.h"
#include "support/ScratchDirectory.h"

namespace {

std::unique_ptr<MacroList> MacrosFrom(const std::string& text) {
    FileStream stream;
    // The stream is given the string's memory and length; the string belongs to the caller and
    // outlives the stream, which ends with this function.
    stream.OpenMemory(text.data(), static_cast<int>(text.size()));
    return LoadMacros(stream, "def.lua");
}

std::string Preprocess(const std::string& script, const MacroList* macros) {
    FileStream stream;
    stream.OpenMemory(script.data(), static_cast<int>(script.size()));
    return LoadLuaFile(stream, macros, "test.lua");
}

// Each macro covers one feature: a body of several lines, a parameter used as a function name,
// marks that are doubled, unknown or alone, no parameters, and a name defined twice.
const char* const kDefinitions =
    "-- the game's macros\n"
    "\n"
    "function SWAP(a, b)\n"
    "  local t = !a\n"
    "  !a = !b !b = t\n"
    "endf\n"
    "// another comment\n"
    "function TWO(p, q)\n"
    "!p(!q)\n"
    "endf\n"
    "function MARKS(v)\n"
    "if !v !!= 1 then x = \"!!\" end !missing !\n"
    "  -- dropped from the body\n"
    "\n"
    "y = 1 -- stays and comments out the rest\n"
    "endf\n"
    "function NOARGS()\n"
    "go()\n"
    "endf\n"
    "function DUP(a)\n"
    "first(!a)\n"
    "endf\n"
    "function DUP(a)\n"
    "second(!a)\n"
    "endf\n";

}  // namespace

TEST(ScriptLoader, MacroFileDefinesNamesParametersAndBodies) {
    auto macros = MacrosFrom(kDefinitions);
    ASSERT_NE(macros, nullptr);
    const ScriptMacro* swap = macros->Find("SWAP");
    ASSERT_NE(swap, nullptr);
    ASSERT_EQ(swap->params.size(), 2u);
    EXPECT_EQ(swap->params[0].name, "a");
    EXPECT_EQ(swap->params[1].name, "b");
    // The lines are joined with blanks, keeping their indent, and wrapped in do and end. The block
    // keeps the macro's local t from reaching the script around the call, and the single line
    // keeps the line count.
    EXPECT_EQ(swap->body, "do   local t = !a   !a = !b !b = t  end");
    EXPECT_EQ(macros->Find("swap"), nullptr);  // names are case-sensitive
    EXPECT_EQ(macros->Find("MARKS")->body,
              "do if !v !!= 1 then x = \"!!\" end !missing !  y = 1 -- stays and comments out the rest  end");
}

TEST(ScriptLoader, ScriptLinesExpandOnTheirOwnLine) {
    auto macros = MacrosFrom(kDefinitions);
    ASSERT_NE(macros, nullptr);
    struct Case {
        const char* line;
        const char* expected;
    };
    // A missing or empty argument becomes nil and extra ones are ignored. Commas inside
    // parentheses do not split, so g(a, b) is one argument. In a body "!!" becomes "!", while
    // "!missing" and a lone "!" turn into nothing. Of two macros with one name, the later one
    // counts. To be a call, the macro name must come first on the line, with a first argument that
    // is not empty if there is a comma, and with balanced parentheses.
    const Case cases[] = {
        {"SWAP(x, y)\n", "do   local t = x   x = y y = t  end\n"},
        {"  SWAP(x,y) rest is lost\n", "do   local t = x   x = y y = t  end\n"},
        {"TWO(f)\n", "do f(nil)  end\n"},
        {"TWO(f, g, h, i)\n", "do f(g)  end\n"},
        {"TWO(f, g(a, b))\n", "do f(g(a, b))  end\n"},
        {"TWO(f, \"a,b\")\n", "do f(\"a)  end\n"},  // quotes are not known to the argument splitter
        {"TWO(f , g)\n", "do f (g)  end\n"},        // blanks before a separator stay in the argument
        {"TWO(f g)\n", "do f g(nil)  end\n"},       // one argument: blanks do not split
        {"TWO(f,)\n", "do f(nil)  end\n"},
        {"NOARGS()\n", "do go()  end\n"},
        {"MARKS(z)\n", "do if z != 1 then x = \"!\" end    y = 1 -- stays and comments out the rest  end\n"},
        {"DUP(1)\n", "do second(1)  end\n"},
        {"SWAP(x, y)", "do   local t = x   x = y y = t  end\n"},  // last line without a line end
        // Not calls: the line stays as it is.
        {"SWAP = 3\n", "SWAP = 3\n"},
        {"SWAP\n", "SWAP\n"},
        {"x = SWAP(a, b)\n", "x = SWAP(a, b)\n"},
        {"TWO(, g)\n", "TWO(, g)\n"},
        {"TWO(f, g\n", "TWO(f, g\n"},
        {"TWO(f, (g, h)\n", "TWO(f, (g, h)\n"},
        {"--[[ SWAP(x, y) ]]\n", "--[[ SWAP(x, y) ]]\n"},
        {"unknown(a)\n", "unknown(a)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Preprocess(c.line, macros.get()), c.expected);
    }
}

TEST(ScriptLoader, LinesAroundCallsKeepTheirNumbersAndTheRestOfTheFile) {
    auto macros = MacrosFrom(kDefinitions);
    std::string script = "a = 1\r\nSWAP = nil\nSWAP(a, b)\n\nlast = 2\n";
    std::string out = Preprocess(script, macros.get());
    EXPECT_EQ(out, "a = 1\nSWAP = nil\ndo   local t = a   a = b b = t  end\n\nlast = 2\n");
    // Without macros the text passes through untouched.
    EXPECT_EQ(Preprocess(script, nullptr), script);
}

TEST(ScriptLoader, CallsPastTheFormatLimitsStayUnexpanded) {
    auto macros = MacrosFrom(kDefinitions);
    // An argument may have 127 characters. One more and the whole line is passed on as written,
    // not cut, so a call past the limit reaches Lua as an ordinary function call.
    std::string arg127(127, 'a');
    std::string arg128(128, 'a');
    EXPECT_EQ(Preprocess("TWO(f, " + arg127 + ")\n", macros.get()), "do f(" + arg127 + ")  end\n");
    EXPECT_EQ(Preprocess("TWO(f, " + arg128 + ")\n", macros.get()), "TWO(f, " + arg128 + ")\n");

    // Forty references to a 120-character argument make an expansion longer than a line may be.
    std::string defs = "function MANY(v)\n" + std::string();
    // Forty times 120 characters come to 4800 before the blanks are counted. The limit applies to
    // the expanded line, so the call stays although its argument is within bounds.
    for (int i = 0; i < 40; ++i) defs += "!v ";
    defs += "\nendf\n";
    auto many = MacrosFrom(defs);
    ASSERT_NE(many, nullptr);
    std::string longArg(120, 'b');
    std::string call = "MANY(" + longArg + ")\nnext = 1\n";
    EXPECT_EQ(Preprocess(call, many.get()), call);

    // A line of any length without a call passes whole.
    std::string longLine = "s = \"" + std::string(10000, 'x') + "\"\n";
    EXPECT_EQ(Preprocess(longLine + "SWAP(p, q)\n", macros.get()), longLine + "do   local t = p   p = q q = t  end\n");
}

TEST(ScriptLoader, MacroFileStopsAtTheFirstLineOutOfShape) {
    struct Case {
        std::string defs;
        std::vector<std::string> found;
        std::vector<std::string> missing;
    };
    const std::string one = "function ONE(a)\n!a\nendf\n";
    // A stray statement ends the reading before the next macro. A malformed parameter list still
    // leaves its own macro defined, but nothing after it. Names may have 31 characters and bodies
    // 1023: a line of 1015 plus "do " before it and the joining blank and " end" after it makes
    // exactly 1023, while 1020 is too long.
    const Case cases[] = {
        {one + "local x = 1\nfunction TWO(a)\n!a\nendf\n", {"ONE"}, {"TWO"}},
        {one + "function TWO a)\nendf\nfunction THREE()\nendf\n", {"ONE", "TWO"}, {"THREE"}},
        {one + "function TWO(a,,b)\nendf\nfunction THREE()\nendf\n", {"ONE", "TWO"}, {"THREE"}},
        {one + "function TWO(a b)\nendf\nfunction THREE()\nendf\n", {"ONE", "TWO"}, {"THREE"}},
        // Names and bodies longer than the format holds: that macro and the rest are not read.
        {one + "function " + std::string(32, 'N') + "()\nendf\nfunction TWO()\nendf\n", {"ONE"}, {"TWO"}},
        {one + "function " + std::string(31, 'N') + "()\nendf\n", {"ONE", std::string(31, 'N')}, {}},
        {one + "function TWO(" + std::string(32, 'p') + ")\nendf\nfunction THREE()\nendf\n", {"ONE"}, {"TWO", "THREE"}},
        {one + "function TWO()\n" + std::string(1020, 'x') + "\nendf\nfunction THREE()\nendf\n",
         {"ONE"},
         {"TWO", "THREE"}},
        {one + "function TWO()\n" + std::string(1015, 'x') + "\nendf\n", {"ONE", "TWO"}, {}},
    };
    for (const Case& c : cases) {
        // The definitions can be over a thousand characters long, so the trace shows just their
        // start.
        SCOPED_TRACE(c.defs.substr(0, 60));
        auto macros = MacrosFrom(c.defs);
        ASSERT_NE(macros, nullptr);
        for (const std::string& name : c.found) EXPECT_NE(macros->Find(name), nullptr) << name;
        for (const std::string& name : c.missing) EXPECT_EQ(macros->Find(name), nullptr) << name;
    }
    // A "function" line inside a macro stops reading; the open macro keeps its body without the end.
    auto open = MacrosFrom("function A()\nx()\nfunction B()\nendf\n");
    ASSERT_NE(open, nullptr);
    // Without endf the closing " end" is never added, and the blank that would join the next line
    // is still there.
    EXPECT_EQ(open->Find("A")->body, "do x() ");
    EXPECT_EQ(open->Find("B"), nullptr);
    // A file without a macro gives a null pointer and not an empty list, so callers must test
    // before they use Find.
    EXPECT_EQ(MacrosFrom("-- only comments\n\n"), nullptr);
}

TEST(ScriptLoader, ByteOrderMarkIsDroppedAndSwitchesTheTextMode) {
    utf8TextMode = 0;
    // Two of the mark's three bytes are no mark, so they come through unchanged.
    EXPECT_EQ(Preprocess("\xEF\xBB", nullptr), "\xEF\xBB");  // two bytes: no check
    EXPECT_EQ(utf8TextMode, 0);
    EXPECT_EQ(Preprocess("x=1\n", nullptr), "x=1\n");
    EXPECT_EQ(utf8TextMode, 0);
    auto macros = MacrosFrom(kDefinitions);
    // The mark has to go before the line is matched; otherwise the macro name would not be first
    // on the line and the call would not expand.
    EXPECT_EQ(Preprocess("\xEF\xBB\xBFSWAP(a, b)\n", macros.get()), "do   local t = a   a = b b = t  end\n");
    EXPECT_EQ(utf8TextMode, 1);
    EXPECT_EQ(Preprocess("\xEF\xBB\xBF", nullptr), "");
    utf8TextMode = 0;
}

TEST(ScriptLoader, TokensAndArgumentPieces) {
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    };
    // A doubled quote inside a string gives one quote and the outer ones stay, while an open
    // string runs to the end of the text. Bytes outside ASCII and "=" do not end a token. "//"
    // begins a comment when it starts a token, but "a//b" is one token.
    const Case cases[] = {
        {"  function NAME(a, b)", {"function", "NAME", "(", "a", ",", "b", ")"}},
        {"x.y{z} // comment (", {"x", ".", "y", "{", "z", "}"}},
        {"\"a \"\"q\"\" b\"c", {"\"a \"q\" b\"", "c"}},
        {"\"open", {"\"open"}},
        {"\xC3\xA9t\xC3\xA9=1\tz", {"\xC3\xA9t\xC3\xA9=1", "z"}},
        {"a//b", {"a//b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> tokens;
        std::string token;
        // Each call returns the position to go on from, and npos when there is no further token;
        // the token is then empty, as checked after the loop.
        for (size_t pos = MacroTokenize(&token, c.text, 0); pos != std::string_view::npos;
             pos = MacroTokenize(&token, c.text, pos))
            tokens.push_back(token);
        EXPECT_TRUE(token.empty());
        EXPECT_EQ(tokens, c.tokens);
    }
    std::vector<std::string> pieces;
    std::string piece;
    std::string_view args = " f(a, b) , \"x,y\" )tail";
    for (size_t pos = SplitMacroArgs(&piece, args, 0); pos != std::string_view::npos;
         pos = SplitMacroArgs(&piece, args, pos))
        pieces.push_back(piece);
    // Separators come back as pieces of their own. Blanks before a piece are dropped and blanks
    // after it are kept. The comma inside f(a, b) is passed over, but the one inside the quotes
    // splits.
    EXPECT_EQ(pieces, (std::vector<std::string>{"f(a, b) ", ",", "\"x", ",", "y\" ", ")", "tail"}));
}

TEST(ScriptLoader, FilesOpenThroughTheDataLayer) {
    ScratchDirectory scratch;
    ScratchDirectory::Write("data/lua_scripts/def.lua", "function INC(v)\n!v = !v + 1\nendf\n");
    ScratchDirectory::Write("data/lua_scripts/Main.lua", "INC(n)\n");
    auto macros = LoadMacros("data\\lua_scripts\\def.lua");
    ASSERT_NE(macros, nullptr);
    std::string text;
    // Slashes and letter case differ from the file on disk, so this goes through the same lookup
    // as the game's own paths.
    ASSERT_TRUE(LoadLuaFileByName("data\\LUA_SCRIPTS\\main.lua", macros.get(), &text));
    EXPECT_EQ(text, "do n = n + 1  end\n");
    EXPECT_FALSE(LoadLuaFileByName("data\\lua_scripts\\missing.lua", macros.get(), &text));
    // A missing macro file looks the same to the caller as one without macros: both give null, and
    // LoadLuaFile takes null as "do not expand".
    EXPECT_EQ(LoadMacros("data\\lua_scripts\\missing.lua"), nullptr);
}
