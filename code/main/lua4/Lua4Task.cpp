// Tasks: stub replaced below.
#include "lua4/Lua4Internal.h"
namespace lua4 {
void OpenTasks(State*) {}
void CloseTasks(State*) {}
}
