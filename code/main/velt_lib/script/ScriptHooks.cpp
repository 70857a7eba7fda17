/*
 * Defines the program's one hook table, whose exit hook starts unset.
 */
#include "script/ScriptHooks.h"

ScriptHostHooks scriptHostHooks;
