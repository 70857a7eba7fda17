/*
 * Drives the script host end to end: a test runs a piece of Lua text through Run, then checks the
 * script globals, the console lines and the error log it left behind. Small host functions
 * registered into the shared luaState let scripts reach the argument helpers or raise engine
 * errors on purpose. Globals and tasks set by one Run stay for the next within a test, until
 * RegisterScriptFunctions builds a new state and drops them. Whatever a test puts into the state
 * itself therefore has to follow that call.
 */
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "foundation/Exception.h"
#include "foundation/TextMode.h"
#include "script/ScriptArgs.h"
#include "script/ScriptHooks.h"
#include "script/ScriptLoader.h"
#include "support/CapturedLog.h"
#include "support/ScriptTestFixture.h"

namespace {

// Test host functions over the argument helpers: results go back to the script.
int NumArg(lua4::State* state) {
    // The helper gets the argument count as well as the index, so NumArg() with nothing at index 1
    // is an error like NumArg(nil). A bad argument leaves through the script error, and nothing is
    // pushed.
    lua4::PushNumber(state, GetNumberArg(state, 1, lua4::GetTop(state)));
    return 1;
}

int VecArg(lua4::State* state) {
    // Left without initial values: GetVectorArg has to fill all three numbers even when it fails.
    // VecArg({x = 1, y = 2}) is expected to show 1 2 0.
    double v[3];
    bool ok = GetVectorArg(state, v, 1, lua4::GetTop(state));
    lua4::NewTable(state);
    SetVectorFields(state, v);
    if (ok) return 1;
    lua4::PushNil(state);
    // Moves the nil below the table, so the script receives nil as its first result and the table
    // as its second. The test scripts tell failure from success by that order.
    lua4::Insert(state, -2);
    return 2;  // nil, then what was read
}

// Needs no return statement because ScriptArgError does not come back. The null reason leaves out
// the part in parentheses after the function name.
int VectorAdd(lua4::State* state) { ScriptArgError(state, 2, nullptr); }

// Runs the script function named by its first argument, then fails on its second argument: the error
// must name this function even though another host function ran in between.
int CallThenFail(lua4::State* state) {
    lua4::GetGlobal(state, lua4::ToString(state, 1));
    // Asks for no results, so the stack is the same afterwards. The function run here calls
    // NumArg, which makes another host function the latest one called before the error below is
    // raised.
    lua4::Call(state, 0, 0);
    ScriptArgError(state, 2, "after the call");
}

}  // namespace

TEST_F(ScriptTest, PrintJoinsEveryValueThroughTostring) {
    ASSERT_EQ(Run("print(1, \"a\", nil)\nprint(1/3, {} == nil)\n"), 0);
    ASSERT_GE(console->NumLines(), 2);
    // Line(0) is the newest line, so the first of two prints is found at Line(1). The values are
    // joined with nothing between them.
    EXPECT_EQ(std::string(console->Line(1)), "1anil");
    // A comparison that does not hold gives nil in this Lua, which has no booleans, so {} == nil
    // prints as "nil" right behind the digits of 1/3.
    EXPECT_EQ(std::string(console->Line(0)), "0.3333333333333333nil");
    ASSERT_EQ(Run("print(strrep(\"x\", 3000))\n"), 0);
    // A printed line holds 2047 characters at most; the other 953 of the 3000 are dropped without
    // an error.
    EXPECT_EQ(std::string(console->Line(0)), std::string(2047, 'x'));
    // Whatever the global tostring makes of a value is printed; a value it makes no text of adds nothing.
    ASSERT_EQ(Run("tostring = function(v) if v == 1 then return {} end return 2 end\nprint(1, \"b\", 3)\n"), 0);
    // The value 1 becomes a table and adds nothing, while "b" and 3 each become the number 2,
    // which is accepted as text: "22".
    EXPECT_EQ(std::string(console->Line(0)), "22");
    // A tostring that fails is reported, and its argument adds nothing to a line that still prints.
    ASSERT_EQ(Run("tostring = function(v) if v == 1 then error(\"no text\") end return v end\n"
                  "print(\"a\", 1, \"b\")\ndone = 1\n"),
              0);
    // The statement after print ran, which shows that the failing tostring did not fail the
    // script.
    ExpectGlobals({{"done", "1"}});
    EXPECT_NE(ErrorLog().find("no text"), std::string::npos);
    EXPECT_EQ(std::string(console->Line(0)), "ab");
}

TEST_F(ScriptTest, DostringResultsAndErrors) {
    ASSERT_EQ(Run("a, b = dostring(\"x = 1\")\n"
                  "c, d = dostring(\"return 1, 2\")\n"
                  "e, f = dostring(\"x = \")\n"
                  "g = dostring(\"y = 5\\tz = y + 1\\treturn z\")\n"),
              0);
    // Text that returns nothing gives a userdata, so a caller can tell success from the nil of a
    // failure, which comes with the kind of error as second result. In the last call tabs separate
    // the statements: y = 5, z = 6, and z is returned.
    ExpectGlobals(
        {{"a", "userdata"}, {"b", "nil"}, {"c", "1"}, {"d", "2"}, {"e", "nil"}, {"f", "syntax error"}, {"g", "6"}});
    EXPECT_NE(ErrorLog().find("error:"), std::string::npos);
    EXPECT_NE(console->GetState(), Console::kScriptError);  // dostring reports but never fails its caller
}

// A fatal error the engine raises inside a script stops the script at once, whatever the script set up to
// catch errors; the engine gets it back when the script's entry returns.
TEST_F(ScriptTest, AFatalEngineErrorStopsTheScriptThroughAnyHandler) {
    // Static so that the lambda below can count without a capture; a lambda with captures would
    // not convert to the plain function pointer a host function is. It is reset at once because a
    // static keeps its value when the test is repeated.
    static int calls = 0;
    calls = 0;
    // The return type is spelled out because the body has no return statement, and the type would
    // otherwise be deduced as void.
    lua4::Register(luaState, "Boom", [](lua4::State*) -> int { ThrowError(kErrorPlain, "%s", "bad data"); });
    lua4::Register(luaState, "Count", [](lua4::State*) {
        ++calls;
        return 0;
    });
    // Four ways a script could swallow an error: a handler function, call with "x" and no handler,
    // dostring, and a protected call inside a dostring inside another. Each script calls Count and
    // sets after on its second line, so going on would show in either.
    const char* scripts[] = {
        "call(function() Boom() end, {}, \"x\", function(m) Count() end)\nCount() after = 1\n",
        "call(Boom, {}, \"x\", nil)\nCount() after = 1\n",
        "dostring(\"Boom()\")\nCount() after = 1\n",
        "call(dostring, {\"call(Boom, {}, 'x')\"}, \"x\")\nCount() after = 1\n",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        try {
            Run(script);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.message, "bad data");
        }
        // Count is called both by the handler of the first script and by the line after each
        // protected call, so zero means that neither ran.
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(Global("after"), "nil");
    }
    EXPECT_EQ(Run("after = 1\n"), 0);  // the scripts go on afterwards
    EXPECT_EQ(Global("after"), "1");
}

TEST_F(ScriptTest, FileErrorsAreLoggedShownAndStopTheScripts) {
    // The statements before the error keep their effect and those after it never run, hence before
    // is 1 and after is nil.
    ASSERT_NE(Run("before = 1\nerror(\"first failure\")\nafter = 1\n"), 0);
    EXPECT_EQ(Global("before"), "1");
    EXPECT_EQ(Global("after"), "nil");
    EXPECT_EQ(console->GetState(), Console::kScriptError);
    ASSERT_NE(Run("error(\"second failure\")\n"), 0);
    std::string log = ErrorLog();
    size_t first = log.find("first failure");
    size_t second = log.find("second failure");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    // Each error has its own entry: dashes and date line before each message.
    EXPECT_NE(log.rfind(std::string(64, '-') + "\nDate: ", first), std::string::npos);
    // Looks for the dashes of the second entry, which must lie between the two messages. If they
    // were missing, find would give npos, which is larger than any position, and the next check
    // would fail.
    EXPECT_GT(log.find(std::string(64, '-'), first), first);
    EXPECT_LT(log.find(std::string(64, '-'), first), second);
    EXPECT_NE(ConsoleText().find("second failure"), std::string::npos);
}

TEST_F(ScriptTest, AlertCutsLongMessages) {
    ASSERT_EQ(Run("_ALERT(strrep(\"y\", 1500) .. \"\\n\")\n"), 0);
    std::string log = ErrorLog();
    // The two searches together fix the length: a run of 1023 letters is there, a run of 1024 is
    // not. The newline at the end of the 1500 letters is lost with the cut.
    EXPECT_NE(log.find(std::string(1023, 'y')), std::string::npos);
    EXPECT_EQ(log.find(std::string(1024, 'y')), std::string::npos);
    EXPECT_EQ(std::string(console->Line(0)), std::string(1023, 'y'));
}

TEST_F(ScriptTest, DofileRunsFilesAndIgnoresMissingOnes) {
    ScratchDirectory::Write("data/lua_scripts/other.lua", "fromOther = 7\n");
    // The path uses backslashes and another letter case than the file on disk, and must still find
    // it.
    ASSERT_EQ(Run("dofile(\"data\\\\lua_scripts\\\\OTHER.lua\")\ndofile(\"data\\\\missing.lua\")\ndone = 1\n"), 0);
    EXPECT_EQ(Global("fromOther"), "7");
    EXPECT_EQ(Global("done"), "1");
    EXPECT_EQ(ErrorLog(), "");
    // A missing file also counts as success when the engine asks for it directly, so callers
    // cannot take 0 as proof that a script ran.
    EXPECT_EQ(RunScriptFile(luaState, "data\\lua_scripts\\nothing_here.lua"), 0);
    ASSERT_EQ(Run("return 1, 2\n"), 0);
    // Results left behind would pile up on the shared stack with every file run.
    EXPECT_EQ(lua4::GetTop(luaState), 0);  // a file's results are dropped
    EXPECT_EQ(console->GetState(), Console::kClosed);
}

// dofile of a missing file, a folder or a device does nothing, as before, but leaves a log line.
TEST_F(ScriptTest, DofileOfWhatIsNoScriptFileIsLogged) {
    std::filesystem::create_directories("data/folder");
    CapturedLog log;
    ASSERT_EQ(Run("dofile('data\\\\missing.lua') dofile('data\\\\folder') dofile('/dev/null') done = 1\n"), 0);
    EXPECT_EQ(Global("done"), "1");
    for (const char* name :
         {"\"data\\missing.lua\" not found", "\"data\\folder\" not found", "\"/dev/null\" not found"})
        EXPECT_NE(log.written.find(name), std::string::npos) << name << " in " << log.written;
    // The log also names the working directory, because the relative names in it mean little
    // without the folder they were looked up from.
    EXPECT_NE(log.written.find(std::filesystem::current_path().string()), std::string::npos);
}

// Scripts create, change, rename and remove files only inside the game folder and the data home, however
// the path is written; reading stays free, and tmpname's files go to the data home.
TEST_F(ScriptTest, ScriptsWriteOnlyInTheGameFolderAndTheDataHome) {
    namespace fs = std::filesystem;
    // A sibling of the scratch folder, so it lies outside the game folder. Its name is built from
    // the scratch folder's own name, which ties it to this run.
    fs::path outside = scratch.Path() / ".." / ("outside-" + scratch.Path().filename().string());
    fs::create_directories(outside);
    ScratchDirectory::Write((outside / "victim.txt").string(), "mine");
    // The three links cover a folder, an existing file and a target that does not exist yet. Each
    // name lies in the game folder while what it leads to does not, so checking the written path
    // alone would not be enough.
    fs::create_symlink(outside, "linkdir");
    fs::create_symlink(outside / "victim.txt", "linkfile");
    fs::create_symlink(outside / "nothing.txt", "dangling");
    std::string home = (scratch.Path() / "home").string();
    fs::create_directories(home + "/veltrane");
    // Copied into a string before setenv, since the pointer getenv returns may not stay valid once
    // the environment changes.
    std::string previousHome = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    RegisterScriptFunctions();  // takes the data home
    // Set after RegisterScriptFunctions, because the new state it makes would not have these
    // globals.
    lua4::PushString(luaState, outside.c_str());
    lua4::SetGlobal(luaState, "outside");
    lua4::PushString(luaState, (home + "/veltrane").c_str());
    lua4::SetGlobal(luaState, "home");
    CapturedLog log;
    // Each try adds "x" when the call gives nil and "." when it gives a value, so refused records
    // the outcomes in order. writeto() without a name closes the output file, which puts the text
    // on disk for the checks below.
    ASSERT_EQ(Run("function try(f, ...) local r = call(f, arg, 'x') refused = refused .. (r and '.' or 'x') end\n"
                  "refused = ''\n"
                  "try(writeto, '../escape.txt') try(appendto, outside .. '/victim.txt')\n"
                  "try(openfile, outside .. '/victim.txt', 'w') try(openfile, 'linkfile', 'a')\n"
                  "try(openfile, 'linkdir/victim.txt', 'r+') try(writeto, 'dangling')\n"
                  "try(remove, outside .. '/victim.txt') try(remove, 'linkdir/victim.txt')\n"
                  "try(rename, outside .. '/victim.txt', 'stolen.txt') try(rename, 'kept.txt', '../moved.txt')\n"
                  "try(writeto, 'data/../kept.txt') write('kept') writeto()\n"
                  "try(appendto, home .. '/saved.txt') write('saved') writeto()\n"
                  "try(readfrom, outside .. '/victim.txt') read_back = read('*a') readfrom()\n"
                  "name = tmpname()\n"),
              0)
        << ErrorLog();
    ::setenv("XDG_DATA_HOME", previousHome.c_str(), 1);
    // Ten refusals, from '../escape.txt' to '../moved.txt', then three calls that are let through:
    // the two writes inside the permitted folders and the read from outside.
    EXPECT_EQ(Global("refused"), "xxxxxxxxxx...");
    EXPECT_EQ(Global("read_back"), "mine");
    EXPECT_EQ(ScratchDirectory::Read((outside / "victim.txt").string()), "mine");
    EXPECT_EQ(ScratchDirectory::Read("kept.txt"), "kept");
    EXPECT_EQ(ScratchDirectory::Read(home + "/veltrane/saved.txt"), "saved");
    // Writing through the dangling link would have created its target, so the missing file shows
    // that the link was resolved before the file was opened.
    EXPECT_FALSE(fs::exists(outside / "nothing.txt"));
    EXPECT_FALSE(fs::exists(scratch.Path() / ".." / "escape.txt"));
    // rfind with position 0 can match only at the start, so this tests for a prefix; the file name
    // after it is free to vary.
    EXPECT_EQ(Global("name").rfind(home + "/veltrane/tmp/", 0), 0u) << Global("name");
    EXPECT_NE(log.written.find("may not write \"../escape.txt\""), std::string::npos) << log.written;
    fs::remove_all(outside);
}

// In a child process: Update and a task with the address space limited; 0 when both failed for memory
// and the log says so.
int RunOutOfMemory() {
    // The first number in statm is the size of the whole address space in pages. The limit is set
    // 512 MiB above it, so the test does not depend on how much the process has already mapped.
    long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm || std::fscanf(statm, "%ld", &pages) != 1) return 2;
    std::fclose(statm);
    rlim_t bytes = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (512u << 20);
    // The hard limit is lowered too, and an ordinary process cannot raise it again, which is one
    // more reason to do this in a process that ends right after.
    rlimit limit = {bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
    CapturedLog log;
    int update = CallScriptFunction("Update");
    int task = RunTasks();
    bool logged = log.written.find("Script Update ran out of memory") != std::string::npos &&
                  log.written.find("Script task T ran out of memory") != std::string::npos;
    // Exit status 1 means that a result or a log line was not as expected; status 2 above means
    // that the size could not be read, so the limit was never set.
    return update == lua4::kErrorMemory && task == lua4::kErrorMemory && logged ? 0 : 1;
}

// The scripts cannot be told they ran out of memory (no reporter runs then): the log is.
TEST_F(ScriptTest, RunningOutOfMemoryInUpdateOrATaskIsLogged) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves the address space this test limits";
#else
    // A string doubled until memory runs out (strrep refuses a result that large before it allocates).
    ASSERT_EQ(Run("function Update() local s = 'x' while 1 do s = s .. s end end\n"
                  "function T() local s = 'x' while 1 do s = s .. s end end CreateTask('T')\n"),
              0);
    // The statement runs in a child process, so the memory limit never reaches the other tests.
    // _Exit ends the child without running exit handlers or static destructors, which might need
    // memory.
    EXPECT_EXIT(std::_Exit(RunOutOfMemory()), ::testing::ExitedWithCode(0), "");
#endif
}

TEST_F(ScriptTest, ArgumentErrorsNameTheCallersFileAndLine) {
    lua4::Register(luaState, "VectorAdd", VectorAdd);
    lua4::Register(luaState, "NumArg", NumArg);
    lua4::Register(luaState, "CallThenFail", CallThenFail);
    lua4::Register(luaState, "VectorSub", VectorAdd);
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"\n\n\n\n\n\n\n\n\n\n\nVectorAdd(1, 2)\n",
         "bad argument #2 to \"VectorAdd\"\nfile data\\lua_scripts\\a.lua, line 12"},
        {"dofile({})\n", "bad argument #1 to \"dofile\"\nfile data\\lua_scripts\\a.lua, line 1"},
        {"x = 1\nFindTask(nil)\n", "bad argument #1 to \"FindTask\"\nfile data\\lua_scripts\\a.lua, line 2"},
        {"dostring(\"\\n\\tNumArg({})\")\n", "bad argument #1 to \"NumArg\"\nfile ?, line 3"},
        {"CreateTask(\"NoSuchFunction\")\n",
         "bad argument #1 to \"CreateTask\" (invalid task name)\nfile data\\lua_scripts\\a.lua, line 1"},
        {"function T() end\nCreateTask(\"T\" .. strrep(\"x\", 31))\n",
         "bad argument #1 to \"CreateTask\" (task name too long)\nfile data\\lua_scripts\\a.lua, line 2"},
        // One host function under two names answers to the name it was called by.
        {"VectorSub(1)\n", "bad argument #2 to \"VectorSub\"\nfile data\\lua_scripts\\a.lua, line 1"},
        {"function F() NumArg(1) end\nCallThenFail(\"F\")\n",
         "bad argument #2 to \"CallThenFail\" (after the call)\nfile data\\lua_scripts\\a.lua, line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Removed so that each case is checked against its own message and not one left by an
        // earlier case.
        std::filesystem::remove("script_error.log");
        Run(c.script, "a.lua");
        EXPECT_NE(ErrorLog().find(c.message), std::string::npos) << ErrorLog();
    }
}

TEST_F(ScriptTest, NumberAndVectorArguments) {
    lua4::Register(luaState, "NumArg", NumArg);
    lua4::Register(luaState, "VecArg", VecArg);
    struct Case {
        const char* call;
        const char* result;  // what the call returns, or "error"
    };
    // Strings that read as numbers are accepted, for single values and in vector fields. A vector
    // is read from a table's x, y and z or from three arguments. Reading stops at the first bad
    // part and the rest stay 0: VecArg(1, "q", 3) gives 1 0 0, without the 3. With two arguments
    // nothing is read.
    const Case cases[] = {
        {"NumArg(\"0\")", "0"},
        {"NumArg(\"12\")", "12"},
        {"NumArg(0)", "0"},
        {"NumArg(-2.5)", "-2.5"},
        {"NumArg(\"ab\")", "error"},
        {"NumArg(nil)", "error"},
        {"NumArg({})", "error"},
        {"NumArg()", "error"},
        {"VecArg({x = 1, y = 0, z = \"3\", w = 9})", "ok 1 0 3"},
        {"VecArg({x = 1, y = 2})", "failed 1 2 0"},
        {"VecArg(1, 2)", "failed 0 0 0"},
        {"VecArg(1, 0, 3)", "ok 1 0 3"},
        {"VecArg(1, \"q\", 3)", "failed 1 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        std::string script = std::string("r = nil\nlocal a, b = ") + c.call +
                             "\nif a == nil and b then r = format(\"failed %g %g %g\", b.x, b.y, b.z)"
                             "\nelseif type(a) == \"table\" then r = format(\"ok %g %g %g\", a.x, a.y, a.z)"
                             "\nelse r = a end\n";
        int status = Run(script);
        if (std::string(c.result) == "error") {
            EXPECT_NE(status, 0);
            EXPECT_NE(ErrorLog().find("bad argument #1 to \"NumArg\"\nfile data\\lua_scripts\\test.lua, line 2"),
                      std::string::npos);
        } else {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(Global("r"), c.result);
        }
    }
}

TEST_F(ScriptTest, MacrosAndByteOrderMarkApplyToFilesAndDostring) {
    ScratchDirectory::Write("data/lua_scripts/def.lua", "function ADD(v, n)\n!v = !v + !n\nendf\n");
    // Loads the macros, so def.lua has to be written before this call.
    RegisterScriptFunctions();
    ASSERT_NE(scriptMacros, nullptr);
    utf8TextMode = 0;
    // s starts at 1, the macro adds 2 in the file and 10 inside dostring, which makes 13. ADD = 4
    // is no call, so it stays a plain assignment to a global of that name.
    ASSERT_EQ(Run("\xEF\xBB\xBFs = 1\nADD(s, 2)\ndostring(\"ADD(s, 10)\")\nADD = 4\n"), 0);
    EXPECT_EQ(Global("s"), "13");
    EXPECT_EQ(Global("ADD"), "4");
    EXPECT_EQ(utf8TextMode, 1);
    utf8TextMode = 0;
    // An error after an expanded line still names its own line.
    Run("ADD(s, 1)\nerror(\"here\")\n", "m.lua");
    EXPECT_NE(ErrorLog().find("line 2"), std::string::npos) << ErrorLog();
}

TEST_F(ScriptTest, RegisteringAgainReplacesTheStateTasksAndMacros) {
    ASSERT_EQ(Run("function T() NextTask() end\nCreateTask(\"T\")\nkept = 1\nprofile = type(_profile)\n"), 0);
    EXPECT_EQ(Global("profile"), "table");
    ASSERT_EQ(taskList.Count(), 1);
    EXPECT_LT(0, taskTag);
    const int tags[] = {taskTag, spriteTag, colorTag, fontTag, bitmapTag, cameraTag, particleTag, snowTag, rainTag};
    // The tags are handed out one after another in the order of this array, so a changed order of
    // registration fails here.
    for (size_t i = 1; i < std::size(tags); ++i) EXPECT_EQ(tags[i], tags[i - 1] + 1);
    RegisterScriptFunctions();
    EXPECT_EQ(taskList.Count(), 0);
    EXPECT_EQ(Global("kept"), "nil");
    // A global that is nil reads as 0 from the engine's side, the same as one that holds 0.
    EXPECT_EQ(GetScriptNumber("kept"), 0);
    CloseScripting();
    EXPECT_EQ(luaState, nullptr);
    CloseScripting();                  // nothing to close
    SetScriptNumber("frameCount", 3);  // no state: no effect
    // Without a state the call counts as success, whereas a missing function in a live state is an
    // error.
    EXPECT_EQ(CallScriptFunction("Update"), 0);
}

TEST_F(ScriptTest, EngineCallsScriptFunctionsByName) {
    ASSERT_EQ(Run("function Update() calls = (calls or 0) + frameCount end\n"
                  "function Fails(text) error(\"failed \" .. text) end\n"),
              0);
    SetScriptNumber("frameCount", 5);
    EXPECT_EQ(CallScriptFunction("Update"), 0);
    EXPECT_EQ(CallScriptFunction("Update", nullptr), 0);
    // The first call starts from nil, taken as 0, and adds 5; the second, with a null argument,
    // adds 5 more.
    EXPECT_EQ(GetScriptNumber("calls"), 10);
    EXPECT_TRUE(ScriptFunctionExists("Update"));
    EXPECT_FALSE(ScriptFunctionExists("frameCount"));
    // Only what the game's scripts defined, not the host's or a library's functions.
    EXPECT_TRUE(ScriptDefinedFunction("Update"));
    EXPECT_TRUE(ScriptFunctionExists("print"));
    EXPECT_FALSE(ScriptDefinedFunction("print"));
    EXPECT_FALSE(ScriptDefinedFunction("frameCount"));
    EXPECT_FALSE(ScriptDefinedFunction(""));
    EXPECT_NE(CallScriptFunction("Fails", "loudly"), 0);
    EXPECT_NE(ErrorLog().find("failed loudly"), std::string::npos);
    EXPECT_NE(CallScriptFunction("NotThere"), 0);
}

namespace {

int collectedValue = 0;
// The userdata holds the address of this variable and the collection method reads through it, so
// it has to outlive the script state.
int spriteValue = 42;

int MakeSprite(lua4::State* state) {
    // spriteTag is read at the time of the call, so the value carries the tag of the current state
    // even after a new registration.
    lua4::PushUserTag(state, &spriteValue, spriteTag);
    return 1;
}

int CollectSprite(lua4::State* state) {
    collectedValue = *static_cast<int*>(lua4::ToUserdata(state, 1));
    return 0;
}

// An entry without a name defines no script function: it is the collection method for values with
// the group's tag.
const ScriptFunctionDef kSpriteGroup[] = {{"MakeSprite", MakeSprite}, {nullptr, CollectSprite}};

}  // namespace

TEST_F(ScriptTest, LaterGroupsRegisterTheirFunctionsAndCollectionMethods) {
    // Put in place before RegisterScriptFunctions, which reads the groups while it builds the
    // state. The hook is emptied right after, so later tests do not get the group, while the
    // functions already registered stay.
    scriptHostHooks.functionGroups[kScriptGroupSprite] = kSpriteGroup;
    RegisterScriptFunctions();
    scriptHostHooks.functionGroups[kScriptGroupSprite] = {};
    collectedValue = 0;
    SetScriptNumber("spriteTagSeen", spriteTag);
    ASSERT_EQ(Run("s = MakeSprite()\nsameTag = tag(s) == spriteTagSeen\ns = nil\n"), 0) << ErrorLog();
    EXPECT_EQ(Global("sameTag"), "1");
    // The script dropped its one reference with s = nil, so this collection must find the value
    // and pass it to CollectSprite, which stores 42.
    CollectScriptGarbage();
    EXPECT_EQ(collectedValue, 42);
}

TEST(ScriptArgs, MessageFormsAndTheirLimit) {
    char text[1024];
    FormatScriptArgError(text, sizeof text, "F", 3, "why", "a.lua", 7);
    EXPECT_STREQ(text, "bad argument #3 to \"F\" (why)\nfile a.lua, line 7");
    FormatScriptArgError(text, sizeof text, "F", 1, nullptr, "?", -1);
    EXPECT_STREQ(text, "bad argument #1 to \"F\"\nfile ?, line -1");
    std::string reason(800, 'r');
    FormatScriptArgError(text, sizeof text, "F", 1, reason.c_str(), "a.lua", 1);
    // The message has its own limit, lower than the 1024 bytes offered here, so a long reason is
    // cut even when the buffer has room.
    EXPECT_EQ(std::strlen(text), static_cast<size_t>(kMaxArgErrorText));
    char small[8];
    FormatScriptArgError(small, sizeof small, "F", 1, nullptr, "a.lua", 1);
    // Eight bytes hold seven characters and the terminator; a small buffer shortens the message
    // and never overruns.
    EXPECT_STREQ(small, "bad arg");
}
