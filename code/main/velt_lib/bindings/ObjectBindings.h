#pragma once
// The game API's object functions: the lookups by reference, the method call "go", and the functions that
// create, list, name, place, animate and show the current location's game objects. A reference is an object
// id (the whole id, generation included) or a name; the helpers that read one are in BindingArgs.h.

#include <span>

#include "script/ScriptHost.h"

// The functions of this file as one registration group.
std::span<const ScriptFunctionDef> ObjectBindingFunctions();
