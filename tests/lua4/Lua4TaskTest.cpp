// Tasks: Lua threads on machine stacks of their own, giving up control at any depth.

#include "support/Lua4TestUtil.h"

#include "lua4/Lua4Internal.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cfenv>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

struct TaskFixture : ::testing::Test {
    ScriptRunner runner;
    lua4::State* s = runner.state;
    std::vector<lua4::Task*> toRemove;

    // The task body as the script host runs it: call the global named like the task.
    static int RunGlobal(lua4::State* state, lua4::Task*, void* user) {
        return lua4::CallGlobal(state, static_cast<const char*>(user), 0, 0);
    }
    static int NextTask(lua4::State* state) {
        lua4::YieldTask(state);
        return 0;
    }
    // An engine function that calls back into a script, which may yield inside it.
    static int CallBack(lua4::State* state) {
        lua4::PushValue(state, 1);
        lua4::Call(state, 0, 0);
        lua4::PushString(state, "back");
        return 1;
    }
    static int EndTask(lua4::State* state) {
        ScriptRunner::active->printed += "end;";
        lua4::Task* self = lua4::CurrentTask(state);
        lua4::DeleteTask(state, self);  // deferred: this stack is in use
        lua4::YieldTask(state);
        ScriptRunner::active->printed += "never;";
        return 0;
    }

    void SetUp() override {
        lua4::Register(s, "NextTask", NextTask);
        lua4::Register(s, "CallBack", CallBack);
        lua4::Register(s, "EndTask", EndTask);
    }
    int Resume(lua4::Task* task, const char* name) {
        return lua4::ResumeTask(s, task, RunGlobal, const_cast<char*>(name));
    }
};

TEST_F(TaskFixture, YieldsAtAnyDepthAndContinuesThere) {
    ASSERT_EQ(runner.Run("function T()\n"
                         "  write = print\n"
                         "  print('a') NextTask()\n"
                         "  call(function() print('b') NextTask() print('c') end, {})\n"
                         "  dostring('print(\"d\") NextTask() print(\"e\")')\n"
                         "  print(CallBack(function() print('f') NextTask() print('g') end))\n"
                         "end\n"),
              lua4::kOk);
    lua4::Task* task = lua4::NewTask(s, 65536, 256);
    ASSERT_NE(task, nullptr);
    std::vector<std::string> passes;
    for (int pass = 0; pass < 5; ++pass) {
        runner.printed.clear();
        EXPECT_EQ(Resume(task, "T"), 0);
        EXPECT_EQ(lua4::CurrentTask(s), nullptr);
        passes.push_back(runner.printed);
    }
    EXPECT_EQ(passes, (std::vector<std::string>{"a\n", "b\n", "c\nd\n", "e\nf\n", "g\nback\n"}));
    EXPECT_FALSE(lua4::IsTaskSuspended(task));
    // Finished: the next pass starts the function from its top.
    runner.printed.clear();
    Resume(task, "T");
    EXPECT_EQ(runner.printed, "a\n");
    lua4::DeleteTask(s, task);
}

TEST_F(TaskFixture, SuspendedTaskKeepsItsValuesThroughCollections) {
    ASSERT_EQ(runner.Run("function T() local t = {v = 'kept'} NextTask() print(t.v .. strrep('!', 2)) end"), lua4::kOk);
    lua4::Task* task = lua4::NewTask(s, 65536, 256);
    Resume(task, "T");
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(runner.Run("local junk = {} for i = 1, 1000 do junk[i] = {i} end"), lua4::kOk);
        lua4::SetGCThreshold(s, 0);
    }
    Resume(task, "T");
    EXPECT_EQ(runner.printed, "kept!!\n");
    lua4::DeleteTask(s, task);
}

TEST_F(TaskFixture, ATaskEndingItselfIsFreedAfterItSwitchedOut) {
    ASSERT_EQ(runner.Run("function T() print('start') EndTask() end"), lua4::kOk);
    lua4::Task* task = lua4::NewTask(s, 65536, 256);
    EXPECT_EQ(Resume(task, "T"), 0);
    EXPECT_EQ(runner.printed, "start\nend;");
    // The task is gone (ASan would report a use of its freed stack); others still run.
    lua4::Task* other = lua4::NewTask(s, 65536, 256);
    runner.printed.clear();
    Resume(other, "T");
    EXPECT_EQ(runner.printed, "start\nend;");
}

// A task freed while suspended gives its stack back clean: memory mapped over it next is free to use (the
// sanitizer build checks every byte written there).
uintptr_t suspendedFrame = 0;

TEST_F(TaskFixture, AStackFreedWhileSuspendedLeavesNothingBehindForItsNextUse) {
    lua4::Task* task = lua4::NewTask(s, 65536, 256);
    ASSERT_NE(task, nullptr);
    const auto body = [](lua4::State* state, lua4::Task*, void*) {
        char frame[64];  // guarded on both sides while the frame lives
        std::memset(frame, 1, sizeof frame);
        suspendedFrame = reinterpret_cast<uintptr_t>(frame);
        lua4::YieldTask(state);
        return static_cast<int>(frame[0]);
    };
    lua4::ResumeTask(s, task, body, nullptr);
    ASSERT_TRUE(lua4::IsTaskSuspended(task));
    lua4::DeleteTask(s, task);

    const uintptr_t pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    char* page = reinterpret_cast<char*>(suspendedFrame & ~(pageSize - 1));
    void* again =
        mmap(page, pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    ASSERT_EQ(again, page) << "the stack is given back";
    const std::vector<char> bytes(pageSize, 7);
    std::memcpy(again, bytes.data(), bytes.size());
    EXPECT_EQ(page[suspendedFrame - reinterpret_cast<uintptr_t>(page) + 1], 7);
    munmap(again, pageSize);
}

TEST_F(TaskFixture, ErrorsAndExceptionsComeBackToTheScheduler) {
    ASSERT_EQ(runner.Run("function Bad() NextTask() local t t.x = 1 end function Throw() NextTask() Boom() end"),
              lua4::kOk);
    lua4::Register(s, "Boom", [](lua4::State*) -> int { throw std::runtime_error("engine"); });
    lua4::Task* bad = lua4::NewTask(s, 65536, 256);
    lua4::Task* thrower = lua4::NewTask(s, 65536, 256);
    EXPECT_EQ(Resume(bad, "Bad"), 0);
    EXPECT_EQ(Resume(bad, "Bad"), lua4::kErrorRun);
    EXPECT_EQ(runner.alerted.rfind("error: attempt to index local `t'", 0), 0u);
    EXPECT_EQ(Resume(thrower, "Throw"), 0);
    EXPECT_THROW(Resume(thrower, "Throw"), std::runtime_error);
    EXPECT_EQ(lua4::CurrentTask(s), nullptr);
    EXPECT_EQ(runner.Run("print('main runs')"), lua4::kOk);
}

// The rounding mode is kept across calls, and a switch looks like a call to either side: a task that
// sets its own and yields leaves the caller's as it was, and finds its own again when it continues.
TEST_F(TaskFixture, EachSideOfASwitchKeepsItsRoundingMode) {
    struct Seen {
        int modeAfterResume = -1;
        volatile double thirdAfterResume = 0;
    };
    // Divided when run, in the mode in force, and stored at once.
    static volatile double one = 1, three = 3;
    auto third = [] {
        volatile double result = one / three;
        return static_cast<double>(result);
    };
    static double (*divide)() = +third;
    auto body = [](lua4::State* state, lua4::Task*, void* user) -> int {
        std::fesetround(FE_UPWARD);
        lua4::YieldTask(state);
        auto* seen = static_cast<Seen*>(user);
        seen->modeAfterResume = std::fegetround();
        seen->thirdAfterResume = divide();
        std::fesetround(FE_TONEAREST);
        return 0;
    };
    const double nearestThird = third();
    std::fesetround(FE_UPWARD);
    const double upwardThird = third();
    std::fesetround(FE_TONEAREST);
    ASSERT_NE(nearestThird, upwardThird);
    for (lua4::TaskSwitch how : {lua4::TaskSwitch::kUserSpace, lua4::TaskSwitch::kUcontext}) {
        SCOPED_TRACE(how == lua4::TaskSwitch::kUcontext ? "ucontext" : "user space");
        Seen seen;
        lua4::Task* task = lua4::NewTaskWithSwitch(s, 65536, 256, how);
        ASSERT_EQ(lua4::ResumeTask(s, task, body, &seen), 0);
        EXPECT_EQ(std::fegetround(), FE_TONEAREST);
        EXPECT_EQ(third(), nearestThird);
        ASSERT_EQ(lua4::ResumeTask(s, task, body, &seen), 0);
        EXPECT_EQ(seen.modeAfterResume, FE_UPWARD);
        EXPECT_EQ(seen.thirdAfterResume, upwardThird);
        EXPECT_EQ(std::fegetround(), FE_TONEAREST);
        lua4::DeleteTask(s, task);
    }
}

TEST_F(TaskFixture, ManyTasksInterleave) {
    ASSERT_EQ(runner.Run("n = 0 function T() local mine = 0 while 1 do mine = mine + 1 n = n + 1 NextTask() end end"),
              lua4::kOk);
    std::vector<lua4::Task*> tasks;
    for (int i = 0; i < 64; ++i) tasks.push_back(lua4::NewTask(s, 16384, 64));
    for (int pass = 0; pass < 10; ++pass) {
        for (lua4::Task* t : tasks) ASSERT_EQ(Resume(t, "T"), 0);
    }
    ASSERT_EQ(runner.Run("print(n)"), lua4::kOk);
    EXPECT_EQ(runner.printed, "640\n");
    // Suspended tasks can be freed: their stacks are dropped with whatever they held.
    for (lua4::Task* t : tasks) lua4::DeleteTask(s, t);
    lua4::SetGCThreshold(s, 0);
}

TEST_F(TaskFixture, DeepRecursionThroughCFunctionsIsAnErrorNotAFault) {
    // Each level passes through C (call, gsub, foreach, dostring): the task's machine stack, not 5.1's
    // count of C calls, could run out first.
    const char* failing[] = {
        "function T() R() end function R() call(R, {}) end",
        "function T() R() end function R() gsub('a', 'a', function() R() end) end",
        "function T() R() end function R() foreach({1}, function() R() end) end",
    };
    for (const char* script : failing) {
        SCOPED_TRACE(script);
        runner.alerted.clear();
        ASSERT_EQ(runner.Run(script), lua4::kOk);
        lua4::Task* task = lua4::NewTask(s, 65536, 256);
        EXPECT_EQ(Resume(task, "T"), lua4::kErrorRun);
        // Reported like any script error (5.1's own limit on C calls may be the one that trips).
        EXPECT_EQ(runner.alerted.rfind("error: ", 0), 0u);
        EXPECT_NE(runner.alerted.find("stack overflow\nstack traceback:\n"), std::string::npos)
            << runner.alerted.substr(0, 200);
        lua4::DeleteTask(s, task);
    }
    // dostring turns the innermost failure into a result, as in 4.0, and the task ends normally.
    ASSERT_EQ(runner.Run("function T() R() end function R() if not dostring('R()') then failed = 1 end end"),
              lua4::kOk);
    lua4::Task* task = lua4::NewTask(s, 65536, 256);
    EXPECT_EQ(Resume(task, "T"), lua4::kOk);
    runner.printed.clear();
    ASSERT_EQ(runner.Run("print(failed)"), lua4::kOk);
    EXPECT_EQ(runner.printed, "1\n");
    lua4::DeleteTask(s, task);
}

// Engine-side reads on a task's thread take the short path only while no tag method can act: a task
// suspended before a script sets one must see it when it continues, and the plain path once it is gone.
TEST_F(TaskFixture, SuspendedTasksSeeGlobalTagMethodsSetMeanwhile) {
    ASSERT_EQ(runner.Run("function T() while 1 do seen = getglobal('Missing') NextTask() end end"), lua4::kOk);
    lua4::Task* task = lua4::NewTask(s, 65536, 256);
    const struct {
        const char* change;
        const char* seen;
    } steps[] = {
        {"", "nil\n"},
        {"settagmethod(tag(nil), 'getglobal', function(n) return 'method ' .. n end)", "method Missing\n"},
        {"settagmethod(tag(nil), 'getglobal', nil)", "nil\n"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.change);
        ASSERT_EQ(runner.Run(step.change), lua4::kOk);
        EXPECT_EQ(Resume(task, "T"), 0);
        runner.printed.clear();
        ASSERT_EQ(runner.Run("print(rawget(globals(), 'seen'))"), lua4::kOk) << runner.alerted;
        EXPECT_EQ(runner.printed, step.seen);
    }
    lua4::DeleteTask(s, task);
}

}  // namespace
