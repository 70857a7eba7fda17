/*
 * Checks how script tasks share time: RunTasks makes one pass over the task list, and each task
 * runs until it calls NextTask, returns or is ended. Most cases are rows of a table whose tasks
 * append letters to the global log, so the order of events can be read from one string. The other
 * tests cover errors, the size of the list, tasks restored from saved globals, and tasks started
 * or ended by the engine. Outside a pass taskList.current must be null, however the pass ended.
 */
#include <string>

#include "foundation/Exception.h"
#include "support/CapturedLog.h"
#include "support/ScriptTestFixture.h"

namespace {

// One scenario for TaskPassTest. The script is run once, then the passes are made, and log and
// task count are compared after the last of them.
struct PassCase {
    const char* title;
    const char* script;  // sets up tasks; every task appends to the global "log"
    int passes;
    const char* log;  // the log after those passes
    int tasksLeft;    // GetNumTasks after them
};

// A task that returns uses up the rest of its pass and starts again in the next. In the first row
// passes 1 to 3 add "a", pass 4 adds "r" and returns, and pass 5 adds "a" again. In the second, T
// ends but is still counted when U runs, so U logs 2; pass 2 lets U return, and in pass 3 it logs
// 1.
const PassCase kPassCases[] = {
    {"a returning task starts again from the top",
     "function T() local i = 0 while i < 3 do log = log .. \"a\" NextTask() i = i + 1 end log = log .. \"r\" end\n"
     "CreateTask(\"T\")\n",
     5, "aaara", 1},
    {"EndTask ends the task at once; it is freed at the end of the pass",
     "function T() log = log .. \"t\" EndTask() log = log .. \"never\" end\n"
     "function U() log = log .. GetNumTasks() NextTask() end\n"
     "CreateTask(\"T\") CreateTask(\"U\")\n",
     3, "t21", 1},
    {"RemoveTask by name outside a pass removes every task of that name",
     "function T() log = log .. \"t\" NextTask() end\n"
     "function U() log = log .. GetNumTasks() NextTask() end\n"
     "CreateTask(\"T\") CreateTask(\"U\") CreateTask(\"T\") RemoveTask(\"T\")\n",
     3, "31", 1},
    {"RemoveTask by name inside the first of two ends only the caller",
     "function T() log = log .. \"t\" if not done then done = 1 RemoveTask(\"T\") log = log .. \"never\" end\n"
     "  log = log .. \"c\" NextTask() NextTask() end\n"
     "CreateTask(\"T\") CreateTask(\"T\")\n",
     1, "ttc", 1},
    {"a task created during a pass runs in that pass",
     "function A() log = log .. \"a\" if not made then made = 1 CreateTask(\"B\") end NextTask() end\n"
     "function B() log = log .. \"b\" NextTask() end\n"
     "CreateTask(\"A\")\n",
     1, "ab", 2},
    {"NextTask works inside call and dostring",
     "function T() log = log .. \"1\" call(NextTask, {}) log = log .. \"2\" dostring(\"NextTask()\") log = log .. \"3\" "
     "NextTask() end\n"
     "CreateTask(\"T\")\n",
     3, "123", 1},
    {"EnableTasks 0 stops the passes, 1 goes on where each task waits",
     "function T() log = log .. \"x\" NextTask() log = log .. \"y\" EnableTasks(0) NextTask() log = log .. \"z\" end\n"
     "CreateTask(\"T\")\n",
     4, "xy", 1},
    {"RemoveAllTasks inside a task: the task goes on, every task is gone after the pass",
     "function A() log = log .. \"a\" RemoveAllTasks() log = log .. GetNumTasks() CreateTask(\"B\") NextTask() "
     "log = log .. \"never\" end\n"
     "function B() log = log .. \"b\" NextTask() end\n"
     "function C() log = log .. \"c\" NextTask() end\n"
     "CreateTask(\"A\") CreateTask(\"C\")\n",
     4, "a0bb", 1},
    {"a task removed while it waits inside dostring is freed there",
     "function T() log = log .. \"t\" dostring(\"local padding = 'a text longer than a short string' NextTask()\") "
     "log = log .. \"never\" end\n"
     "function U() RemoveTask(\"T\") EndTask() end\n"
     "CreateTask(\"T\") CreateTask(\"U\")\n",
     2, "t", 0},
    {"a task named by the empty string counts as removed from the start: it never runs",
     "setglobal(\"\", function() log = log .. \"never\" end)\n"
     "function U() while 1 do log = log .. GetNumTasks() NextTask() end end\n"
     "CreateTask(\"\") CreateTask(\"U\")\n",
     2, "21", 1},
    {"RemoveAllTasks outside a pass",
     "function T() log = log .. \"t\" NextTask() end\n"
     "CreateTask(\"T\") CreateTask(\"T\") RemoveAllTasks() CreateTask(\"T\")\n",
     1, "t", 1},
};

// GoogleTest finds this overload because it is in the namespace of PassCase, and prints the title
// for a failed case instead of the raw bytes of the struct.
void PrintTo(const PassCase& c, std::ostream* out) { *out << c.title; }

}  // namespace

class TaskPassTest : public ScriptTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(TaskPassTest, Runs) {
    const PassCase& c = GetParam();
    // log is set in front of the case's script, since the tasks append to it and joining text to
    // nil would be an error.
    ASSERT_EQ(Run(std::string("log = \"\"\n") + c.script), 0) << ErrorLog();
    for (int i = 0; i < c.passes; ++i) EXPECT_EQ(RunTasks(), 0) << ErrorLog();
    EXPECT_EQ(Global("log"), c.log);
    EXPECT_EQ(taskList.Count(), c.tasksLeft);
    // A pass must leave no task marked as running, or later code would take itself to be inside
    // one.
    EXPECT_EQ(taskList.current, nullptr);
    EXPECT_EQ(ErrorLog(), "");
}

INSTANTIATE_TEST_SUITE_P(Tasks, TaskPassTest, ::testing::ValuesIn(kPassCases),
                         [](const ::testing::TestParamInfo<PassCase>& param) {
                             // Test names may hold just letters, digits and underscores, so the
                             // titles cannot be used and the row's index is taken: Case0, Case1
                             // and so on.
                             return "Case" + std::to_string(param.index);
                         });

TEST_F(ScriptTest, AnErrorInATaskStopsThePass) {
    ASSERT_EQ(Run("log = \"\"\n"
                  "function A() log = log .. \"a\" NextTask() end\n"
                  "function B() log = log .. \"b\" error(\"task failed\") end\n"
                  "function C() log = log .. \"c\" NextTask() end\n"
                  "CreateTask(\"A\") CreateTask(\"B\") CreateTask(\"C\")\n"),
              0);
    EXPECT_NE(RunTasks(), 0);
    // A ran before the error and keeps its effect; C comes after B in the list and does not get
    // its turn.
    EXPECT_EQ(Global("log"), "ab");
    // The failed task is still in the list after the pass, so an error alone does not free it.
    EXPECT_EQ(taskList.Count(), 3);
    EXPECT_NE(ErrorLog().find("task failed"), std::string::npos);
}

TEST_F(ScriptTest, TheListHoldsAtMost256TasksAndShowsRemovedOnesAsEmptyNames) {
    // Captured before the script runs, because the refusal of the extra task is logged during Run.
    CapturedLog log;
    ASSERT_EQ(Run("function T() NextTask() end\n"
                  "function Other() NextTask() end\n"
                  "CreateTask(\"Other\")\n"
                  "for i = 2, 256 do CreateTask(\"T\", 20000, 64) end\n"
                  "full = CreateTask(\"T\")\n"
                  "RemoveTask(\"Other\")\n"
                  "foundOther = FindTask(\"Other\") foundEmpty = FindTask(\"\") foundT = FindTask(\"T\")\n"
                  "first = GetTaskName(0) second = GetTaskName(1) past = GetTaskName(256) negative = GetTaskName(-1)\n"
                  "notANumber = GetTaskName(0/0)\n"),
              0)
        << ErrorLog();
    // "Other" and 255 times "T" fill the list, so one more gives nil. The removed task keeps its
    // place under an empty name until a pass frees it: GetTaskName(0) is "" and FindTask("")
    // succeeds. Indexes run from 0 to 255; 256, -1 and a value that is not a number give nil.
    ExpectGlobals({{"full", "nil"},
                   {"foundOther", "nil"},
                   {"foundEmpty", "1"},
                   {"foundT", "1"},
                   {"first", ""},
                   {"second", "T"},
                   {"past", "nil"},
                   {"negative", "nil"},
                   {"notANumber", "nil"}});
    // The task refused is one log line.
    EXPECT_EQ(log.written, "Task \"T\" not created: 256 tasks are there, the most there can be\n");
    EXPECT_EQ(RunTasks(), 0);
    // The pass freed the removed entry, which makes room for one more task.
    EXPECT_EQ(taskList.Count(), 255);
}

TEST_F(ScriptTest, RestoredTasksTakeTheirLocalsFromTheSavedGlobals) {
    // A saved local is a global named by the task, the optional suffix and its position counted
    // from 1. Three values fill the parameters a and b and then the local c. U is restored without
    // a suffix, so its names have none, and its fourth argument of 1e300 must not stop it.
    ASSERT_EQ(Run("log = \"\"\n"
                  "__T_0000001F_1 = 10 __T_0000001F_2 = \"s\" __T_0000001F_3 = 30\n"
                  "__U_1 = 1 __U_2 = 2 __U_3 = 3\n"
                  "function T(a, b) local c BeginTask() log = log .. a .. b .. c .. \";\" EndTask() end\n"
                  "function U(a, b) local c BeginTask() log = log .. a .. b .. c .. \";\" EndTask() end\n"
                  "RestoreTask(\"T\", 65536, 256, 12, 3, \"0000001F\")\n"
                  "RestoreTask(\"U\", 65536, 256, 1e300, 3)\n"),
              0);
    EXPECT_EQ(RunTasks(), 0) << ErrorLog();
    EXPECT_EQ(Global("log"), "10s30;123;");
    // Globals that have been taken over are set to nil, so they do not stay behind as stale values
    // in the script's namespace.
    for (const char* name : {"__T_0000001F_1", "__T_0000001F_2", "__T_0000001F_3", "__U_1", "__U_3"})
        EXPECT_EQ(Global(name), "nil") << name;
}

TEST_F(ScriptTest, ARestoreTaskWithBadNumbersQueuesNothing) {
    // The first call has text where a number belongs and the second leaves out the fifth argument.
    // The error must come before the task enters the list, or a half restored one would run in the
    // next pass.
    for (const char* call : {"RestoreTask(\"T\", 65536, 256, \"x\", 3)\n", "RestoreTask(\"T\", 65536, 256, 12)\n"}) {
        EXPECT_NE(Run(std::string("function T() end\n") + call), 0) << call;
        EXPECT_EQ(taskList.Count(), 0) << call;
    }
}

TEST_F(ScriptTest, EngineStartsAndEndsTasksByName) {
    ASSERT_EQ(Run("log = \"\"\n"
                  "function T() log = log .. \"t\" NextTask() end\n"
                  "function Self() log = log .. \"s\" RemoveSelf() log = log .. \"never\" end\n"
                  "notAFunction = 1\n"),
              0);
    lua4::Register(luaState, "RemoveSelf", [](lua4::State*) {
        // A null name stands for the task that is running. Its script does not go on after this
        // host function, so "never" is not logged.
        RemoveTaskByName(nullptr);
        return 0;
    });
    EXPECT_TRUE(CreateTaskByName("T", 65536, 256));
    EXPECT_TRUE(CreateTaskByName("T", 65536, 256));
    EXPECT_TRUE(CreateTaskByName("Self", 65536, 256));
    EXPECT_FALSE(CreateTaskByName("notAFunction", 65536, 256));
    // 32 characters are one too many for a task name; the engine gets false here, where a script
    // would get an argument error.
    EXPECT_FALSE(CreateTaskByName(std::string(32, 'T').c_str(), 65536, 256));
    RemoveTaskByName("T");  // only the first of that name
    EXPECT_EQ(RunTasks(), 0);
    // One of the two T tasks was removed before the pass, so a single "t" is logged, then "s" from
    // Self.
    EXPECT_EQ(Global("log"), "ts");
    EXPECT_EQ(taskList.Count(), 1);
    // Starting and ending tasks from the engine must leave the shared stack empty.
    EXPECT_EQ(lua4::GetTop(luaState), 0);
}

TEST_F(ScriptTest, AnEngineExceptionInATaskReachesTheEngine) {
    lua4::Register(luaState, "Boom", [](lua4::State*) -> int { ThrowError(kErrorPlain, "%s", "engine failure"); });
    ASSERT_EQ(Run("function T() NextTask() Boom() end\nCreateTask(\"T\")\n"), 0);
    // The first pass only reaches NextTask. Boom runs in the second, so the exception comes out of
    // a task that was resumed and not freshly started.
    EXPECT_EQ(RunTasks(), 0);
    try {
        RunTasks();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.message, "engine failure");
    }
    // The exception leaves RunTasks early, and the running task has to be cleared on that way out
    // too.
    EXPECT_EQ(taskList.current, nullptr);
    // The scripts go on afterwards.
    EXPECT_EQ(Run("after = 1\n"), 0);
    EXPECT_EQ(Global("after"), "1");
}

// The texture cache asks whether a task runs before it frees anything (the shell hooks this answer in).
TEST_F(ScriptTest, TheHostTellsWhenATaskRuns) {
    EXPECT_FALSE(IsScriptTaskRunning());
    lua4::Register(luaState, "Probe", [](lua4::State* state) {
        // Stored as 1 or 0 because this Lua has no booleans. The answer goes to a global, so it
        // can still be read after the task has returned.
        lua4::PushNumber(state, IsScriptTaskRunning() ? 1 : 0);
        lua4::SetGlobal(state, "inTask");
        return 0;
    });
    ASSERT_EQ(Run("function T() Probe() end\nCreateTask(\"T\")\n"), 0);
    EXPECT_EQ(RunTasks(), 0);
    EXPECT_EQ(Global("inTask"), "1");
    // Asked again after the pass, since an answer that stayed true would hold for the engine's own
    // code between passes.
    EXPECT_FALSE(IsScriptTaskRunning());
}
