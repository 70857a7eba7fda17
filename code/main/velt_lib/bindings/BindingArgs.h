#pragma once
// The argument helpers every game function shares: what turns a script argument into a game object, a
// placed object, a vector or a position, and what pushes vectors and boxes back. A reference is an object
// id (the whole id, generation included) or a name (any case). Each helper with a raise flag raises the
// argument error of the calling function (the name it was registered under) for that argument when it
// finds nothing; without the flag it answers none and raises nothing, which the lookup functions use to
// give no value for an unknown reference. Every lookup answers none while no location is loaded.

#include <cstdint>

#include "base/Math3D.h"
#include "lua4/Lua4.h"
#include "objects/Object.h"
#include "script/ScriptArgs.h"       // GetVectorArg, CheckVectorArg, GetNumberArg
#include "script/VectorFunctions.h"  // PushVector

class Actor;
class DevObject;
class GameObject;
class LocationObject;
class Object3D;

// ---- game objects of the current location ----

// The enabled object: a number is its whole id, a text its name.
GameObject* ArgObject(lua4::State* state, int index, bool raise);
// The id ArgObject finds; 0 for none.
GameObjectId ArgObjectId(lua4::State* state, int index, bool raise);
// The same among the hidden (disabled) objects.
GameObject* ArgHiddenObject(lua4::State* state, int index, bool raise);
GameObjectId ArgHiddenObjectId(lua4::State* state, int index, bool raise);
// An enabled Object3D: a number as ArgObject, a name searched in the location's Object3D list.
Object3D* ArgObject3D(lua4::State* state, int index, bool raise);
// An enabled actor: a number as ArgObject, a name searched in the location's actor list.
Actor* ArgActor(lua4::State* state, int index, bool raise);

// ---- vectors and positions ----

// The fields x, y, z of a table argument into out (each 0 until read). A field counts when it is a number
// or a text that converts to one. Answers 3 with all three, 2 with x and y (z 0); 0 for anything else,
// which raises the argument error when raise is set.
int ArgVector(lua4::State* state, double out[3], int index, bool raise);
// A position: a number is the id of an enabled Object3D, whose position it gives (no such object raises
// the error); anything else is read by ArgVector: three fields give the point, two the origin. A name is
// not a position. The origin for whatever failed without raise.
Vector3 ArgPosition(lua4::State* state, int index, bool raise);

// A truth value: 1 for true, nil for false.
void PushTruth(lua4::State* state, bool value);

// The screen box x0, y0, x1, y1 of an object, pushed as a table {x0, x1, y0, y1}.
void PushBBox2D(lua4::State* state, const int32_t box[4]);

// ---- placed objects of the current location ----

// The placed object the argument names: a number is an id, a text a name (any case). None without a
// current location (whatever the argument) or for nothing found; another type raises the argument error
// when raise is set.
LocationObject* ArgLocationObject(lua4::State* state, int index, bool raise);
// The first member, in the group's order, of the group of the object at groupIndex (as ArgLocationObject,
// never raising) that carries one of the class bits and whose name is the text at nameIndex (any case).
// None when the object has no group or the name is no text, a number counting as its text (the error then
// when raise is set).
LocationObject* ArgLocationSubObject(lua4::State* state, int groupIndex, int nameIndex, uint32_t classMask, bool raise);

// The developer object the argument names: an id or a name (any case), as ArgLocationObject.
DevObject* ArgDevObject(lua4::State* state, int index, bool raise);

// A vector table at index, when there is one.
bool OptionalVector(lua4::State* state, int index, Vector3* out);
