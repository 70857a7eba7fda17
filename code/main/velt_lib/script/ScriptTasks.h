#pragma once
// Script tasks: global script functions that run a little every frame. Each runs on a machine stack and
// a Lua value stack of its own, so it can give up control at any depth (NextTask) and continue there in
// the next pass. Everything runs on the main thread, one task at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "lua4/Lua4.h"
#include "script/ScriptHost.h"

// Aligned so that what a resume reads (name, state, pTask, result) shares one cache line.
class alignas(64) ScriptTask {
public:
    static constexpr size_t kMaxName = 31;
    static constexpr int kDefaultMachineStack = 65536;
    static constexpr int kDefaultValueSlots = 256;

    ScriptTask() = default;
    ~ScriptTask() { Free(); }
    ScriptTask(const ScriptTask&) = delete;
    ScriptTask& operator=(const ScriptTask&) = delete;

    // False when the stacks cannot be had.
    bool Create(lua4::State* state, const char* name, size_t machineStackSize, int valueSlots);
    void Free();
    // -1 without a state, 0 for a removed task, else 0 after a yield or the status of the task function.
    // Inline: a pass resumes every task, and each call level on the way into a task's stack costs a
    // mispredicted return when it switches back.
    int Resume() {
        if (!state) return -1;
        if (IsRemoved()) return 0;
        result = lua4::ResumeTask(state, pTask, Body, this);
        if (result == lua4::kErrorMemory) LogOutOfMemory();
        return result;
    }
    // From inside the running task: back to the pass until the task is next resumed.
    void Yield();

    bool IsRemoved() const { return name.empty(); }
    void MarkRemoved() { ClearName(); }
    // Grows whenever a task of any list becomes removed (or is made so), so that the end of a pass skips
    // its look for removed tasks when there can be none.
    static inline uint32_t removals = 0;

    std::string name;  // the global function the task runs; empty once removed
    lua4::State* state = nullptr;
    lua4::Task* pTask = nullptr;
    size_t machineStackSize = 0;
    int result = 0;
    int pendingPc = 0;       // where a restored task was saved; 0 = not restored
    int numLocals = 0;       // locals BeginTask restores
    uint32_t restoreId = 0;  // names the saved locals' globals; 0 = none

private:
    void ClearName() {
        if (!name.empty()) ++removals;
        name.clear();
    }
    static int Body(lua4::State* state, lua4::Task* task, void* user);  // runs the task's global function
    void LogOutOfMemory() const;
};

class TaskList {
public:
    static constexpr int kCapacity = 256;

    void Init(int capacity);
    void Free();
    // Null when the list is full or the task's stacks cannot be had.
    ScriptTask* Add(lua4::State* state, const char* name, size_t machineStackSize, int valueSlots);
    void MarkRemoved(ScriptTask* task);
    // Frees every task; inside a pass the tasks are freed at the pass's end, as the running one still
    // stands on its stack.
    void RemoveAll();
    // One pass: resumes every task once in creation order (tasks added meanwhile included), stops at the
    // first failing one, then frees the removed tasks. Non-zero: that task's error status.
    int RunAll();

    int Count() const { return static_cast<int>(items.size()); }
    int Capacity() const { return capacity; }
    ScriptTask* Item(int index) const { return items[static_cast<size_t>(index)].get(); }

    ScriptTask* current = nullptr;  // the running task; null outside tasks

private:
    // Frees the removed tasks and those RemoveAll left to the pass's end.
    void EndPass();

    std::vector<std::unique_ptr<ScriptTask>> items;
    std::vector<std::unique_ptr<ScriptTask>> freeAtPassEnd;
    int capacity = 0;
    uint32_t removalsSwept = 0;  // ScriptTask::removals at the last look for removed tasks
};

extern TaskList taskList;
extern bool tasksEnabled;

// True while a script task runs (the pass is inside one).
inline bool IsScriptTaskRunning() { return taskList.current != nullptr; }

// One pass when tasks are enabled; non-zero means a task failed (the caller shows the script error).
int RunTasks();
// For the engine: adds a task for the global function of that name; false when it is not a function.
bool CreateTaskByName(const char* name, int machineStackSize, int valueSlots);
// For the engine: marks the first task of that name removed, or with null the running task; a running
// task so removed gives up control at once and never runs again.
void RemoveTaskByName(const char* name);

// The task script functions, in their registration order (CreateTask ... EnableTasks).
std::span<const ScriptFunctionDef> TaskScriptFunctions();
