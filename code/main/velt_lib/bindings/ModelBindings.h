#pragma once
// The game API's functions for placed static models, and the helpers that turn script arguments into the
// location's placed objects: an id or a name, or a member named within the group of another object.

#include <cstdint>
#include <span>

#include "lua4/Lua4.h"
#include "script/ScriptHost.h"

class LocationObject;
struct Vector3;

// LoadModelExt (definition file): a new extended model of the definition placed in the current location;
// its location id, or nil when the definition gives no model.
int LoadModelExt(lua4::State* state);

// The placed object the argument names: a number is an id, a text a name (any case). None without a
// current location or for nothing found; another type raises the argument error when raise is set.
LocationObject* ArgLocationObject(lua4::State* state, int index, bool raise);
// The first member, in the group's order, of the group of the object at groupIndex (as ArgLocationObject,
// never raising) that carries one of the class bits and whose name is the text at nameIndex (any case).
// None when the object has no group or the name is no text (the error then when raise is set).
LocationObject* ArgLocationSubObject(lua4::State* state, int groupIndex, int nameIndex, uint32_t classMask, bool raise);

// A vector table at index, when there is one.
bool OptionalVector(lua4::State* state, int index, Vector3* out);

// LoadModel, PlayMDLAnim, MDLTexture, AddToAcceptPath, SubFromAcceptPath.
std::span<const ScriptFunctionDef> ModelBindingFunctions();
