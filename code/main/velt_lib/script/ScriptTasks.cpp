#include "script/ScriptTasks.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/Log.h"
#include "script/ScriptArgs.h"

TaskList taskList;
bool tasksEnabled = true;

namespace {

// Sizes a script may ask for are kept within what a task can run with and what memory can hold.
constexpr int kMinMachineStack = 16384;
constexpr int kMaxMachineStack = 64 << 20;
constexpr int kMinValueSlots = 20;
constexpr int kMaxValueSlots = 1 << 20;
// A Lua function has at most 200 locals, so no restore needs more.
constexpr int kMaxRestoredLocals = 200;

// The task name of argument 1: a string or number, short enough for a task's name.
const char* TaskNameArg(lua4::State* state, int top) {
    if (top < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    const char* name = lua4::ToString(state, 1);
    if (lua4::StrLen(state, 1) > ScriptTask::kMaxName) ScriptArgError(state, 1, "task name too long");
    return name;
}

// A number argument truncated toward zero and kept within [low, high]; NaN gives low.
int NumberArgInRange(lua4::State* state, int index, int top, int low, int high) {
    double v = GetNumberArg(state, index, top);
    if (!(v >= low)) return low;  // NaN too
    if (v >= high) return high;
    return static_cast<int>(v);
}

// What CreateTask and RestoreTask read of their first three arguments, checked.
struct TaskArgs {
    const char* name;
    int machineStack;
    int slots;
};

TaskArgs ReadTaskArgs(lua4::State* state, int top, bool stackSizesRequired) {
    const char* name = TaskNameArg(state, top);
    lua4::GetGlobal(state, name);
    bool isFunction = lua4::IsFunction(state, -1);
    lua4::SetTop(state, -2);
    if (!isFunction) ScriptArgError(state, 1, "invalid task name");
    TaskArgs args{name, ScriptTask::kDefaultMachineStack, ScriptTask::kDefaultValueSlots};
    if (stackSizesRequired || top >= 2)
        args.machineStack = NumberArgInRange(state, 2, top, kMinMachineStack, kMaxMachineStack);
    if (stackSizesRequired || top >= 3) args.slots = NumberArgInRange(state, 3, top, kMinValueSlots, kMaxValueSlots);
    return args;
}

// The new task, or null when the list is full.
// A task that cannot be made is nil to the script and one log line.
ScriptTask* AddTask(lua4::State* state, const TaskArgs& args) {
    const bool full = taskList.Count() >= taskList.Capacity();
    ScriptTask* task = taskList.Add(state, args.name, static_cast<size_t>(args.machineStack), args.slots);
    if (!task && full)
        appLog->Printf("Task \"%s\" not created: %d tasks are there, the most there can be\n", args.name,
                       taskList.Capacity());
    else if (!task)
        appLog->Printf("Task \"%s\" not created: its thread could not be made\n", args.name);
    return task;
}

void PushTask(lua4::State* state, ScriptTask* task) {
    if (task)
        lua4::PushUserTag(state, task, taskTag);
    else
        lua4::PushNil(state);
}

int CreateTask(lua4::State* state) {
    int top = lua4::GetTop(state);
    PushTask(state, AddTask(state, ReadTaskArgs(state, top, false)));
    return 1;
}

int RestoreTask(lua4::State* state) {
    int top = lua4::GetTop(state);
    // Every argument is checked before the task is queued: a refused call leaves no task behind.
    TaskArgs args = ReadTaskArgs(state, top, true);
    int pc = NumberArgInRange(state, 4, top, 0, INT_MAX);
    int locals = NumberArgInRange(state, 5, top, 0, kMaxRestoredLocals);
    ScriptTask* task = AddTask(state, args);
    if (task) {
        task->pendingPc = pc;
        task->numLocals = locals;
        if (top >= 6 && lua4::IsString(state, 6)) {
            char digits[9] = {};
            std::strncpy(digits, lua4::ToString(state, 6), 8);
            task->restoreId = static_cast<uint32_t>(std::strtoul(digits, nullptr, 16));
        }
    }
    PushTask(state, task);
    return 1;
}

int RemoveTask(lua4::State* state) {
    int top = lua4::GetTop(state);
    if (top < 1 || !lua4::IsString(state, 1)) {
        RemoveTaskByName(nullptr);
        return 0;
    }
    const char* name = lua4::ToString(state, 1);
    for (int i = 0; i < taskList.Count(); ++i) {
        ScriptTask* task = taskList.Item(i);
        if (task->IsRemoved() || task->name != name) continue;
        task->MarkRemoved();
        if (task == taskList.current) {
            task->Yield();
            return 0;  // not reached: a removed task is never resumed
        }
    }
    return 0;
}

int RemoveAllTasks(lua4::State*) {
    taskList.RemoveAll();
    return 0;
}

int BeginTask(lua4::State* state) {
    ScriptTask* task = taskList.current;
    if (!task || task->pendingPc == 0) return 0;
    // The saved instruction number is a position in the original bytecode, which this interpreter cannot
    // continue at: the function goes on after BeginTask, with its saved locals back in place.
    task->pendingPc = 0;
    if (!lua4::CheckStack(state, 2)) {
        char message[64];
        std::snprintf(message, sizeof message, "stack overflow (%s)", lua4::HostFunctionName(state));
        lua4::Error(state, message);
    }
    for (int i = 1; i <= task->numLocals; ++i) {
        char global[ScriptTask::kMaxName + 32];
        if (task->restoreId != 0)
            std::snprintf(global, sizeof global, "__%s_%08X_%d", task->name.c_str(), task->restoreId, i);
        else
            std::snprintf(global, sizeof global, "__%s_%d", task->name.c_str(), i);
        int before = lua4::GetTop(state);
        lua4::GetGlobal(state, global);
        lua4::SetFrameLocal(state, 1, i);
        lua4::SetTop(state, before);
        lua4::PushNil(state);
        lua4::SetGlobal(state, global);
    }
    return 0;
}

int NextTask(lua4::State*) {
    if (taskList.current) taskList.current->Yield();
    return 0;
}

int FindTask(lua4::State* state) {
    int top = lua4::GetTop(state);
    if (top < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    const char* name = lua4::ToString(state, 1);
    for (int i = 0; i < taskList.Count(); ++i) {
        if (taskList.Item(i)->name == name) {
            lua4::PushNumber(state, 1);
            return 1;
        }
    }
    lua4::PushNil(state);
    return 1;
}

int GetNumTasks(lua4::State* state) {
    lua4::PushNumber(state, taskList.Count());
    return 1;
}

int GetTaskName(lua4::State* state) {
    double index = GetNumberArg(state, 1, lua4::GetTop(state));
    if (!(index >= 0 && index < taskList.Count())) {  // NaN included
        lua4::PushNil(state);
        return 1;
    }
    const std::string& name = taskList.Item(static_cast<int>(index))->name;
    lua4::PushLString(state, name.data(), name.size());
    return 1;
}

int EnableTasks(lua4::State* state) {
    tasksEnabled = GetNumberArg(state, 1, lua4::GetTop(state)) != 0;
    return 0;
}

const ScriptFunctionDef kTaskFunctions[] = {
    {"CreateTask", CreateTask},   {"RemoveTask", RemoveTask},   {"RemoveAllTasks", RemoveAllTasks},
    {"RestoreTask", RestoreTask}, {"BeginTask", BeginTask},     {"EndTask", RemoveTask},
    {"NextTask", NextTask},       {"FindTask", FindTask},       {"GetNumTasks", GetNumTasks},
    {"GetTaskName", GetTaskName}, {"EnableTasks", EnableTasks},
};

}  // namespace

std::span<const ScriptFunctionDef> TaskScriptFunctions() { return kTaskFunctions; }

bool ScriptTask::Create(lua4::State* newState, const char* newName, size_t stackSize, int valueSlots) {
    Free();
    pTask = lua4::NewTask(newState, (stackSize + 3) & ~size_t{3}, valueSlots);
    if (!pTask) return false;
    state = newState;
    name = newName;
    if (name.empty()) ++removals;  // a task named so counts as removed from the start
    machineStackSize = (stackSize + 3) & ~size_t{3};
    result = 0;
    pendingPc = 0;
    numLocals = 0;
    restoreId = 0;
    return true;
}

void ScriptTask::Free() {
    if (pTask) lua4::DeleteTask(state, pTask);
    pTask = nullptr;
    state = nullptr;
    ClearName();
    machineStackSize = 0;
    result = 0;
}

int ScriptTask::Body(lua4::State* state, lua4::Task*, void* user) {
    ScriptTask* task = static_cast<ScriptTask*>(user);
    return lua4::CallGlobal(state, task->name.c_str(), 0, 0);
}

void ScriptTask::LogOutOfMemory() const { LogScriptFailure(("task " + name).c_str(), result); }

void ScriptTask::Yield() { lua4::YieldTask(state); }

void TaskList::Init(int newCapacity) {
    Free();
    capacity = newCapacity;
    items.reserve(static_cast<size_t>(capacity));
}

void TaskList::Free() {
    items.clear();
    freeAtPassEnd.clear();
    current = nullptr;
    capacity = 0;
}

ScriptTask* TaskList::Add(lua4::State* state, const char* name, size_t machineStackSize, int valueSlots) {
    if (Count() >= capacity) return nullptr;
    auto task = std::make_unique<ScriptTask>();
    if (!task->Create(state, name, machineStackSize, valueSlots)) return nullptr;
    items.push_back(std::move(task));
    return items.back().get();
}

void TaskList::MarkRemoved(ScriptTask* task) {
    for (auto& item : items) {
        if (item.get() == task) {
            item->MarkRemoved();
            return;
        }
    }
}

void TaskList::RemoveAll() {
    if (current) {
        for (auto& item : items) freeAtPassEnd.push_back(std::move(item));
        items.clear();
        return;
    }
    items.clear();
}

int TaskList::RunAll() {
    // The pass also ends when an engine exception comes back from a task: the list stays whole.
    struct PassEnd {
        TaskList* list;
        ~PassEnd() { list->EndPass(); }
    } passEnd{this};
    int status = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        // Each task's data waits in a far cache: the next two are asked for while this one runs.
        if (i + 2 < items.size()) __builtin_prefetch(items[i + 2].get());
        if (i + 1 < items.size()) lua4::PrefetchTask(items[i + 1]->pTask);
        current = items[i].get();
        status = current->Resume();
        if (status != 0) break;
    }
    return status;
}

void TaskList::EndPass() {
    if (ScriptTask::removals != removalsSwept) {
        removalsSwept = ScriptTask::removals;
        std::erase_if(items, [](const std::unique_ptr<ScriptTask>& task) { return task->IsRemoved(); });
    }
    freeAtPassEnd.clear();
    current = nullptr;
}

int RunTasks() { return tasksEnabled ? taskList.RunAll() : 0; }

bool CreateTaskByName(const char* name, int machineStackSize, int valueSlots) {
    if (!luaState || !name || std::strlen(name) > ScriptTask::kMaxName) return false;
    lua4::GetGlobal(luaState, name);
    bool isFunction = lua4::IsFunction(luaState, -1);
    lua4::SetTop(luaState, -2);
    if (!isFunction) return false;
    machineStackSize = std::clamp(machineStackSize, kMinMachineStack, kMaxMachineStack);
    valueSlots = std::clamp(valueSlots, kMinValueSlots, kMaxValueSlots);
    return taskList.Add(luaState, name, static_cast<size_t>(machineStackSize), valueSlots) != nullptr;
}

void RemoveTaskByName(const char* name) {
    ScriptTask* task = nullptr;
    if (name) {
        for (int i = 0; i < taskList.Count() && !task; ++i)
            if (!taskList.Item(i)->IsRemoved() && taskList.Item(i)->name == name) task = taskList.Item(i);
    } else {
        task = taskList.current;
    }
    if (!task) return;
    task->MarkRemoved();
    if (task == taskList.current) task->Yield();
}
