#pragma once
// The game API's object functions: the method call "go" and the functions that create objects and read
// them by reference. A reference is an object id (the whole id, generation included) or a name.

#include <span>

#include "lua4/Lua4.h"
#include "script/ScriptHost.h"

class GameObject;

// The enabled object the argument names in the current location, or null. With raise set a reference
// that names nothing is the argument error of the calling function.
GameObject* ArgObject(lua4::State* state, int index, bool raise);

// The functions of this file as one registration group.
std::span<const ScriptFunctionDef> ObjectBindingFunctions();
