#pragma once
// Vector arithmetic on script tables with the fields x, y and z: every function answers a new table
// (VectorUnify changes its own argument), and a bad argument is the argument error of its position.

#include <span>

#include "base/Math3D.h"
#include "script/ScriptHost.h"

std::span<const ScriptFunctionDef> VectorScriptFunctions();

// A new table with x, y and z on the stack.
void PushVector(lua4::State* state, const double v[3]);
void PushVector(lua4::State* state, const Vector3& v);
