// Hostile scripts: nothing a script does may crash or hang the layer, or reach what the host forbids.

#include "support/ChildWait.h"
#include "support/Lua4TestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct RunResult {
    bool signalled = false;  // died of a signal, or hung and was killed
    int exitStatus = -1;
};

// Runs a script with the build's bin/lua4run: a fault kills it, a hang is killed.
RunResult RunScriptProgram(const std::string& script) {
    fs::path file = fs::temp_directory_path() / ("lua4-hostile-" + std::to_string(getpid()) + ".lua");
    std::ofstream(file) << script;
    const char* build = std::getenv("VELT_BUILD_DIR");
    std::string program = (fs::path(build && *build ? build : ".") / "bin" / "lua4run").string();
    std::string argument = file.string();
    char* argv[] = {program.data(), argument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    RunResult result;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return result;
    const int status = WaitOrKill(pid, std::chrono::seconds(20));
    fs::remove(file);
    result.signalled = WIFSIGNALED(status);
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string Repeat(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// Nested source compiled inside a task: the parsers' recursion must end in a syntax error before the
// task's small machine stack runs out, at every depth up to the parser's own limit and beyond.
TEST(Lua4HostileTest, DeepSourceInATaskIsASyntaxErrorNotAFault) {
    struct Case {
        const char* name;
        std::string open, close;
    };
    const Case cases[] = {
        {"calls", "f(", ")"},
        {"indexes", "t[", "]"},
        {"parentheses", "(", ")"},
        {"tables", "{", "}"},
        {"functions", "function() return ", " end"},
    };
    for (const Case& c : cases) {
        for (int depth : {100, 140, 199, 200, 260}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(depth));
            ScriptRunner runner;
            lua4::State* s = runner.state;
            std::string source = "x = " + Repeat(c.open, depth) + "1" + Repeat(c.close, depth);
            lua4::PushString(s, source.c_str());
            lua4::SetGlobal(s, "source");
            ASSERT_EQ(runner.Run("function f(x) return x end t = {1} function T() dostring(source) end"), lua4::kOk);
            lua4::Task* task = lua4::NewTask(s, 16384, 64);
            int status = lua4::ResumeTask(
                s, task, [](lua4::State* state, lua4::Task*, void*) { return lua4::CallGlobal(state, "T", 0, 0); },
                nullptr);
            EXPECT_EQ(status, lua4::kOk);
            // Compiled and ran, or refused as too deep.
            if (!runner.alerted.empty()) {
                EXPECT_NE(runner.alerted.find("function or expression too complex"), std::string::npos)
                    << runner.alerted;
            }
            lua4::DeleteTask(s, task);
        }
    }
}

// Sizes no table can hold, and positions far from them, are argument errors: before, they wrote below
// the stack (call), overflowed (tinsert) or ran for ever (tinsert, tremove, sort, foreachi).
TEST(Lua4HostileTest, AbsurdTableSizesAreArgumentErrors) {
    const char* scripts[] = {
        "call(print, {n = -5})",
        "call(print, {n = 2147483647})",
        "call(print, {n = -1e300})",
        "tinsert({n = 2147483647}, 'x')",
        "tinsert({n = -2147483647}, -2147483647, 'x')",
        "tinsert({n = 3}, -2147483648, 'x')",
        "tremove({n = 3}, -2147483648)",
        "tremove({n = 1e300}, 1)",
        "sort({n = 2147483647}, function(a, b) return nil end)",
        "foreachi({n = 2147483647}, function(i, v) end)",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        RunResult run = RunScriptProgram(script);
        EXPECT_FALSE(run.signalled);
        EXPECT_EQ(run.exitStatus, 1);  // the script's error

        ScriptRunner runner;
        EXPECT_EQ(runner.Run(script), lua4::kErrorRun);
        EXPECT_NE(runner.alerted.find("out of range"), std::string::npos) << runner.alerted;
    }
    // What 4.0 did with sizes a table can hold stays.
    ScriptRunner runner;
    ASSERT_EQ(runner.Run("t = {n = -5} tinsert(t, 'x') print(t.n, t[-4]) "
                         "u = {n = 3; 1, 2, 3} tinsert(u, 1, 0) print(getn(u), u[1], u[4]) "
                         "print(tremove(u, 1), getn(u)) print(call(max, {n = 2; 7, 9}))"),
              lua4::kOk)
        << runner.alerted;
    EXPECT_EQ(runner.printed, "-4\tx\n4\t0\t3\n0\t3\n9\n");
}

// The file library's clean-up method can reach scripts: it closes open file handles only, and a handle it
// closed is a closed one afterwards.
TEST(Lua4HostileTest, FileCleanUpMethodChecksWhatItIsGiven) {
    ScriptRunner runner;
    lua4::State* s = runner.state;
    lua4::GetGlobal(s, "_STDOUT");
    int ioTag = lua4::Tag(s, -1);
    lua4::SetTop(s, -2);
    lua4::GetTagMethod(s, ioTag, "gc");
    ASSERT_TRUE(lua4::IsFunction(s, -1));
    lua4::SetGlobal(s, "clean");
    fs::path path = fs::temp_directory_path() / ("lua4-clean-" + std::to_string(getpid()));
    lua4::PushString(s, path.c_str());
    lua4::SetGlobal(s, "path");
    lua4::Task* task = lua4::NewTask(s, 16384, 64);
    lua4::PushUserTag(s, task, 0);
    lua4::SetGlobal(s, "task");
    ASSERT_EQ(runner.Run("clean(1) clean(nil) clean({}) clean(task) clean(_STDOUT) clean(_STDERR) "
                         "h = openfile(path, 'w') clean(h) clean(h) print(call(write, {h, 'x'}, 'x')) "
                         "print(closefile(h))"),
              lua4::kErrorRun);
    EXPECT_NE(runner.alerted.find("cannot access a closed file"), std::string::npos) << runner.alerted;
    EXPECT_EQ(runner.printed, "nil\n");
    runner.printed.clear();
    ASSERT_EQ(runner.Run("write(_STDOUT, '') print(openfile(path, 'r') ~= nil)"), lua4::kOk) << runner.alerted;
    EXPECT_EQ(runner.printed, "1\n");
    lua4::DeleteTask(s, task);
    fs::remove(path);
}

// Interrupts stop script code wherever it runs: a loop that calls nothing, long library work, a task;
// a script catching the error does not outlive them.
TEST(Lua4HostileTest, InterruptStopsEndlessScripts) {
    const char* scripts[] = {
        "while 1 do end",
        "x = strrep('', 1e9)",
        "while 1 do call(function() while 1 do end end, {}, 'x') end",
        "foreachi({n = 134217728}, getglobal)",  // a C function: no instruction is counted
        "sort({n = 134217728}, tag)",
        "sort({n = 134217728}, tonumber)",
        "t = {} for i = 1, 100000 do t[i] = i end while 1 do sort(t, function(a, b) return a > b end) end",
    };
    for (const char* script : scripts) {
        for (bool inTask : {false, true}) {
            SCOPED_TRACE(std::string(script) + (inTask ? " in a task" : ""));
            ScriptRunner runner;
            lua4::State* s = runner.state;
            std::thread stopper([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                lua4::InterruptScripts(false);
            });
            int status;
            lua4::Task* task = nullptr;
            if (inTask) {
                ASSERT_EQ(runner.Run(std::string("function T() ") + script + " end"), lua4::kOk);
                task = lua4::NewTask(s, 65536, 256);
                status = lua4::ResumeTask(
                    s, task, [](lua4::State* state, lua4::Task*, void*) { return lua4::CallGlobal(state, "T", 0, 0); },
                    nullptr);
            } else {
                status = runner.Run(script);
            }
            stopper.join();
            EXPECT_EQ(status, lua4::kErrorRun);
            EXPECT_EQ(runner.alerted.rfind("error: interrupted\n", 0), 0u) << runner.alerted;
            EXPECT_TRUE(lua4::ScriptsInterrupted());
            lua4::ResumeScripts();
            runner.printed.clear();
            EXPECT_EQ(runner.Run("print('runs again')"), lua4::kOk);
            EXPECT_EQ(runner.printed, "runs again\n");
            if (task) lua4::DeleteTask(s, task);
        }
    }
}

struct HookRecord {
    std::vector<int> exits;
    std::vector<std::string> logged;
};
HookRecord hookRecord;

// exit(n) hands n to the host and stops the script silently; the host's log hears of a failing reporter.
TEST(Lua4HostileTest, ExitAndLostErrorsGoToTheHost) {
    hookRecord = {};
    ScriptRunner runner;
    lua4::Hooks hooks;
    hooks.exit = [](int status) { hookRecord.exits.push_back(status); };
    hooks.log = [](const char* line) { hookRecord.logged.push_back(line); };
    lua4::SetHooks(runner.state, hooks);
    EXPECT_NE(runner.Run("print('before') call(exit, {3}, 'x') print('after')"), lua4::kOk);
    EXPECT_EQ(hookRecord.exits, std::vector<int>{3});
    EXPECT_EQ(runner.printed, "before\n");
    EXPECT_EQ(runner.alerted, "");
    // Every script fails silently until the host lets them run again (its shutdown).
    EXPECT_NE(runner.Run("while 1 do end"), lua4::kOk);
    EXPECT_EQ(runner.alerted, "");
    lua4::ResumeScripts();

    ASSERT_EQ(runner.Run("function _ERRORMESSAGE(m) error('broken reporter') end"), lua4::kOk);
    EXPECT_EQ(runner.Run("error('first')"), lua4::kErrorError);
    ASSERT_EQ(hookRecord.logged.size(), 1u);
    EXPECT_NE(hookRecord.logged[0].find("broken reporter"), std::string::npos) << hookRecord.logged[0];
    EXPECT_NE(hookRecord.logged[0].find("first"), std::string::npos) << hookRecord.logged[0];
    EXPECT_EQ(runner.Run("x = ("), lua4::kErrorSyntax);  // reported from the loader
    ASSERT_EQ(hookRecord.logged.size(), 2u);
    EXPECT_NE(hookRecord.logged[1].find("broken reporter"), std::string::npos) << hookRecord.logged[1];
}

// Where the host says no, scripts cannot create, change, rename or remove files; reading stays free, and
// tmpname's files live in the host's folder until the state closes.
TEST(Lua4HostileTest, HostDecidesWhereScriptsWrite) {
    fs::path root = fs::temp_directory_path() / ("lua4-write-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "tmp");
    std::ofstream(root / "kept") << "kept";
    std::string temp = (root / "tmp").string();
    {
        ScriptRunner runner;
        lua4::Hooks hooks;
        hooks.mayWrite = [](const char* path) { return std::string(path).find("kept") == std::string::npos; };
        hooks.tempFolder = temp.c_str();
        lua4::SetHooks(runner.state, hooks);
        lua4::PushString(runner.state, (root / "kept").c_str());
        lua4::SetGlobal(runner.state, "kept");
        lua4::PushString(runner.state, temp.c_str());
        lua4::SetGlobal(runner.state, "tempFolder");
        ASSERT_EQ(runner.Run("print(writeto(kept)) print(appendto(kept)) print(openfile(kept, 'r+')) "
                             "print(openfile(kept, 'w')) print(remove(kept)) print(rename(kept, kept .. '2')) "
                             "readfrom(kept) print(read('*a')) readfrom() "
                             "name = tmpname() print(strsub(name, 1, strlen(tempFolder)) == tempFolder) "
                             "print(writeto(name) ~= nil) write('x') writeto()"),
                  lua4::kOk)
            << runner.alerted;
        EXPECT_EQ(runner.printed, Repeat("nil\tPermission denied\t13\n", 6) + "kept\n1\n1\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(root / "tmp"), fs::directory_iterator()), 1);
    }
    EXPECT_TRUE(fs::is_empty(root / "tmp"));
    std::ifstream in(root / "kept");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
    fs::remove_all(root);
}

// Script files open only when they are regular files, checked without waiting: a FIFO blocked the whole
// program until a writer came, and /dev/zero never ends a line. Anything else fails as an open does.
TEST(Lua4HostileTest, ScriptFilesOpenOnlyAsRegularFiles) {
    fs::path root = fs::temp_directory_path() / ("lua4-fifo-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0600), 0);
    const std::string fifo = (root / "fifo").string();
    // Each open must fail at once; lua4run fails on an assert, and a hang is killed.
    RunResult run = RunScriptProgram("fifo = '" + fifo + "'\n" + R"(
        local opens = {readfrom, appendto, writeto}
        for i = 1, 3 do
            local f, message = opens[i](fifo)
            assert(f == nil and message == 'No such device or address')
        end
        local modes = {'r', 'w', 'a', 'r+'}
        for i = 1, 4 do assert(openfile(fifo, modes[i]) == nil) end
        assert(readfrom('/dev/zero') == nil)
        assert(openfile('/dev/zero', 'r') == nil)
    )");
    EXPECT_FALSE(run.signalled);
    EXPECT_EQ(run.exitStatus, 0);

    ScriptRunner runner;
    lua4::PushString(runner.state, root.c_str());
    lua4::SetGlobal(runner.state, "folder");
    ASSERT_EQ(runner.Run("print(readfrom(folder)) print(openfile(folder, 'r')) print(openfile(folder .. '/x', 'q'))"),
              lua4::kOk)
        << runner.alerted;
    EXPECT_EQ(runner.printed, "nil\tIs a directory\t21\nnil\tIs a directory\t21\nnil\tInvalid argument\t22\n");
    EXPECT_FALSE(fs::exists(root / "x"));
    fs::remove_all(root);
}

// read("*l") takes a line as far as its line feed, zero bytes and all: it used to cut the line at the zero
// and join what was left of it to the next line.
TEST(Lua4HostileTest, LinesKeepTheirZeroBytes) {
    fs::path file = fs::temp_directory_path() / ("lua4-zero-" + std::to_string(getpid()));
    std::ofstream(file, std::ios::binary) << std::string("ab\0cd\nline2\n\0\n\nlast", 20);
    ScriptRunner runner;
    lua4::PushString(runner.state, file.c_str());
    lua4::SetGlobal(runner.state, "file");
    ASSERT_EQ(runner.Run("readfrom(file) local z = strchar(0) "
                         "print(read('*l') == 'ab' .. z .. 'cd', read('*l'), read('*l') == z, read('*l') == '', "
                         "read('*l'), read('*l') == nil) readfrom()"),
              lua4::kOk)
        << runner.alerted;
    EXPECT_EQ(runner.printed, "1\tline2\t1\t1\tlast\t1\n");
    fs::remove(file);
}

}  // namespace
