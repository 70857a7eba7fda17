// Tasks: each one a Lua 5.1 thread running on a machine stack of its own, so a task can give up control
// at any depth (inside `call', `dostring', or an engine function that calls back into a script) and
// continue there on its next resume. The stacks are switched in user space (fcontext: registers only, no
// system call); ucontext, which also saves and restores the signal mask with a system call on every
// switch, stays available for the benchmark that compares the two.

#include "lua4/Lua4Internal.h"

#include <algorithm>
#include <boost/context/detail/fcontext.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VELT_LUA4_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELT_LUA4_ASAN 1
#endif
#endif

#ifdef VELT_LUA4_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace lua4 {

namespace fctx = boost::context::detail;

struct UcontextPair {
    ucontext_t task{};    // while suspended: where the task waits
    ucontext_t caller{};  // while running: where ResumeTask waits
};

// A pass over many tasks touches each one once: what every resume and yield reads and writes shares one
// cache line; what only starting, freeing or the ucontext mode needs lies behind it.
struct alignas(64) Task {
    fctx::fcontext_t context = nullptr;        // while suspended: where the task waits
    fctx::fcontext_t callerContext = nullptr;  // while running: where ResumeTask waits
    lua_State* thread = nullptr;
    const char* stackLimit = nullptr;  // the State's limits while the task runs
    const char* stackFloor = nullptr;
    std::exception_ptr exception;
    int hostDepth = 0;  // the task's own count of host functions on its stack
    int result = 0;
    bool suspended = false;
    bool running = false;
    bool deleteRequested = false;
    TaskSwitch how = TaskSwitch::kUserSpace;

    State* state = nullptr;
    int threadRef = LUA_NOREF;
    void* mapping = nullptr;  // guard page + stack
    size_t mappingSize = 0;
    char* stackBottom = nullptr;
    size_t stackSize = 0;
    TaskBody body = nullptr;
    void* user = nullptr;
    std::unique_ptr<UcontextPair> ucontexts;  // the ucontext mode's own two
    // Sanitizer bookkeeping for the stack switches.
    void* fakeStack = nullptr;
    const void* callerBottom = nullptr;
    size_t callerSize = 0;
};

static_assert(offsetof(Task, how) < 64, "a resume and a yield touch the task's first cache line only");

struct TaskSystem {
    Task* current = nullptr;
    std::vector<Task*> tasks;
};

namespace {

// Stack frames of this 64-bit build are about twice those of the 32-bit program the sizes were chosen
// for; the sanitizers need far more again.
#ifdef VELT_LUA4_ASAN
constexpr size_t kStackScale = 8;
#else
constexpr size_t kStackScale = 2;
#endif
constexpr size_t kMinStack = 64 * 1024;
constexpr size_t kStackMargin = 16 * 1024;  // room left for a C function and the error it raises
constexpr int kMaxValueSlots = 8000;        // 5.1's limit on one C function's stack

void StartSwitch([[maybe_unused]] void** fakeStack, [[maybe_unused]] const void* bottom, [[maybe_unused]] size_t size) {
#ifdef VELT_LUA4_ASAN
    __sanitizer_start_switch_fiber(fakeStack, bottom, size);
#endif
}

void FinishSwitch([[maybe_unused]] void* fakeStack, [[maybe_unused]] const void** bottom,
                  [[maybe_unused]] size_t* size) {
#ifdef VELT_LUA4_ASAN
    __sanitizer_finish_switch_fiber(fakeStack, bottom, size);
#endif
}

// The frames a task left on its stack (it was freed while suspended) keep their guard marks in the address
// sanitizer's shadow; the pages go back to the system, and what is mapped there next (a JIT's code, a
// decoder's buffer) must not inherit them.
void ClearStackMarks([[maybe_unused]] void* mapping, [[maybe_unused]] size_t size) {
#ifdef VELT_LUA4_ASAN
    __asan_unpoison_memory_region(mapping, size);
#endif
}

void FreeTaskNow(State* S, Task* task) {
    auto& list = S->tasks->tasks;
    list.erase(std::remove(list.begin(), list.end(), task), list.end());
    if (task->threadRef != LUA_NOREF) luaL_unref(S->main, LUA_REGISTRYINDEX, task->threadRef);
    if (task->mapping) {
        ClearStackMarks(task->mapping, task->mappingSize);
        munmap(task->mapping, task->mappingSize);
    }
    delete task;
}

int RunBodyProtected(lua_State* L) {
    Task* task = static_cast<Task*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    try {
        task->result = task->body(task->state, task, task->user);
    } catch (...) {
        task->exception = std::current_exception();
        task->result = kErrorRun;
    }
    return 0;
}

void RunTask(Task* task) {
    FinishSwitch(nullptr, &task->callerBottom, &task->callerSize);
    lua_settop(task->thread, 0);
    // Protected, so that an error the body does not catch itself cannot jump off this stack.
    if (lua_cpcall(task->thread, RunBodyProtected, task) != 0) {
        lua_settop(task->thread, 0);
        task->result = kErrorRun;
    }
    task->suspended = false;
    // This run of the stack ends here; the next resume starts it afresh.
    StartSwitch(nullptr, task->callerBottom, task->callerSize);
}

void TaskEntry(fctx::transfer_t from) {
    Task* task = static_cast<Task*>(from.data);
    task->callerContext = from.fctx;
    RunTask(task);
    fctx::jump_fcontext(task->callerContext, nullptr);
}

void TaskEntryUcontext(unsigned high, unsigned low) {
    Task* task = reinterpret_cast<Task*>((static_cast<uintptr_t>(high) << 32) | low);
    RunTask(task);
    setcontext(&task->ucontexts->caller);
}

// Both ends of a switch: from the caller into the task, and from the task back to the caller.
void SwitchIntoTask(Task* task) {
    if (task->how == TaskSwitch::kUcontext) {
        swapcontext(&task->ucontexts->caller, &task->ucontexts->task);
        return;
    }
    fctx::transfer_t back = fctx::jump_fcontext(task->context, task);
    task->context = back.fctx;  // where the task waits, when it yielded
}

void SwitchOutOfTask(Task* task) {
    if (task->how == TaskSwitch::kUcontext) {
        swapcontext(&task->ucontexts->task, &task->ucontexts->caller);
        return;
    }
    fctx::transfer_t back = fctx::jump_fcontext(task->callerContext, task);
    task->callerContext = back.fctx;  // the resume that continues this task
}

}  // namespace

void OpenTasks(State* S) { S->tasks = new TaskSystem; }

void UpdateThreadGlobals(State* S) {
    // New tasks' threads copy the main thread's.
    char* key = S->numGetGlobalTms == 0 && S->numSetGlobalTms == 0 ? &globalsKey : &proxyKey;
    auto update = [key](lua_State* L) {
        lua_checkstack(L, 1);
        lua_pushlightuserdata(L, key);
        lua_rawget(L, LUA_REGISTRYINDEX);
        lua_replace(L, LUA_GLOBALSINDEX);
    };
    update(S->main);
    if (S->callThread) update(S->callThread);
    if (S->tasks) {
        for (Task* task : S->tasks->tasks) update(task->thread);
    }
}

void CloseTasks(State* S) {
    if (!S->tasks) return;
    while (!S->tasks->tasks.empty()) FreeTaskNow(S, S->tasks->tasks.back());
    delete S->tasks;
    S->tasks = nullptr;
}

Task* NewTask(State* S, size_t machineStackBytes, int valueSlots) {
    return NewTaskWithSwitch(S, machineStackBytes, valueSlots, TaskSwitch::kUserSpace);
}

Task* NewTaskWithSwitch(State* S, size_t machineStackBytes, int valueSlots, TaskSwitch how) {
    long page = sysconf(_SC_PAGESIZE);
    size_t pageSize = page > 0 ? static_cast<size_t>(page) : 4096;
    size_t wanted = std::max(machineStackBytes, kMinStack) * kStackScale;
    size_t stackSize = (wanted + pageSize - 1) / pageSize * pageSize;
    Task* task = new (std::nothrow) Task;
    if (!task) return nullptr;
    task->state = S;
    task->how = how;
    if (how == TaskSwitch::kUcontext) {
        task->ucontexts.reset(new (std::nothrow) UcontextPair);
        if (!task->ucontexts) {
            delete task;
            return nullptr;
        }
    }
    task->mappingSize = stackSize + pageSize;
    void* mapping = mmap(nullptr, task->mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        delete task;
        return nullptr;
    }
    // A guard page below the stack turns an overflow into a clean fault instead of silent damage.
    mprotect(mapping, pageSize, PROT_NONE);
    task->mapping = mapping;
    task->stackBottom = static_cast<char*>(mapping) + pageSize;
    task->stackSize = stackSize;
    // The interpreter's and the parser's limits while the task runs: room below them is left for a C
    // function and the error it raises, more again while an error is reported.
    const size_t reserve = std::max(kStackMargin, stackSize / 4);
    task->stackLimit = task->stackBottom + reserve;
    task->stackFloor = task->stackBottom + reserve / 2;

    lua_State* L = S->main;
    task->thread = lua_newthread(L);
    task->threadRef = luaL_ref(L, LUA_REGISTRYINDEX);  // the task anchors its thread
    lua_checkstack(task->thread, std::clamp(valueSlots, 1, kMaxValueSlots));
    S->tasks->tasks.push_back(task);
    return task;
}

void DeleteTask(State* S, Task* task) {
    if (!task) return;
    if (task->running) {
        // Never free the stack something still runs on: the last ResumeTask frees it on the way out.
        task->deleteRequested = true;
        return;
    }
    FreeTaskNow(S, task);
}

int ResumeTask(State* S, Task* task, TaskBody body, void* user) {
    if (!task || task->running || task->deleteRequested) return -1;
    // What the task replaces while it runs comes back when it switches out.
    lua_State* const outerL = S->L;
    Task* const outerTask = S->tasks->current;
    const int outerHostDepth = S->hostDepth;
    const char* const outerStackLimit = S->stackLimit;
    const char* const outerStackFloor = S->stackFloor;
    S->stackLimit = task->stackLimit;
    S->stackFloor = task->stackFloor;
    task->result = 0;
    task->running = true;
    S->tasks->current = task;
    S->L = task->thread;
    if (!task->suspended) [[unlikely]] {
        task->body = body;  // read only as the stack starts afresh
        task->user = user;
        if (task->how == TaskSwitch::kUcontext) {
            ucontext_t& context = task->ucontexts->task;
            getcontext(&context);
            context.uc_stack.ss_sp = task->stackBottom;
            context.uc_stack.ss_size = task->stackSize;
            context.uc_link = nullptr;
            uintptr_t address = reinterpret_cast<uintptr_t>(task);
            makecontext(&context, reinterpret_cast<void (*)()>(TaskEntryUcontext), 2,
                        static_cast<unsigned>(address >> 32), static_cast<unsigned>(address & 0xffffffffu));
        } else {
            task->context = fctx::make_fcontext(task->stackBottom + task->stackSize, task->stackSize, TaskEntry);
        }
        task->hostDepth = 0;
    }
    S->hostDepth = task->hostDepth;
    task->suspended = false;
    void* fakeStack = nullptr;
    StartSwitch(&fakeStack, task->stackBottom, task->stackSize);
    SwitchIntoTask(task);
    FinishSwitch(fakeStack, nullptr, nullptr);

    task->running = false;
    task->hostDepth = S->hostDepth;
    S->hostDepth = outerHostDepth;
    S->stackLimit = outerStackLimit;
    S->stackFloor = outerStackFloor;
    S->tasks->current = outerTask;
    S->L = outerL;
    const int result = task->result;
    if (task->exception || task->deleteRequested) [[unlikely]] {
        std::exception_ptr exception = std::move(task->exception);
        task->exception = nullptr;
        if (task->deleteRequested) FreeTaskNow(S, task);
        if (exception) std::rethrow_exception(exception);
    }
    return result;
}

namespace {

// Inlined into both callers: each call level the task stands in when it switches out is a mispredicted
// return when it switches back in.
[[gnu::always_inline]] inline void YieldRunningTask(State* S) {
    Task* task = S->tasks ? S->tasks->current : nullptr;
    if (!task) return;
    task->suspended = true;
    StartSwitch(&task->fakeStack, task->callerBottom, task->callerSize);
    SwitchOutOfTask(task);
    FinishSwitch(task->fakeStack, &task->callerBottom, &task->callerSize);
}

int YieldFromScript(lua_State* L) {
    void* owner = nullptr;
    lua_getallocf(L, &owner);
    State* S = static_cast<State*>(owner);
    if (S->pendingException) RaiseSilent(L);  // the script is being stopped, as for any engine function
    YieldRunningTask(S);
    return 0;
}

}  // namespace

void YieldTask(State* S) { YieldRunningTask(S); }

void PushYieldFunction(State* S) { lua_pushcfunction(S->L, YieldFromScript); }

Task* CurrentTask(State* S) { return S->tasks ? S->tasks->current : nullptr; }
bool IsTaskSuspended(const Task* task) { return task && task->suspended; }
void PrefetchTask(const Task* task) { __builtin_prefetch(task); }
size_t TaskStackSize(const Task* task) { return task ? task->stackSize : 0; }

}  // namespace lua4
