/*
 * Turns the arguments of script functions into game objects, placed objects and vectors, and
 * pushes truth values and boxes back. A reference is a number, taken as an id, or a string, taken
 * as a name; ArgType picks the path. Game objects are looked up in goList through Lookup or
 * KindLookup, placed and developer objects in the current location. Failure gives null, id 0, a
 * zero vector or a zero count, and the raise flag decides whether ScriptArgError is called too,
 * though some failures stay silent even then.
 */
#include "bindings/BindingArgs.h"

#include "actors/Actor.h"
#include "base/CaseFold.h"
#include "location/Location.h"
#include "location_objects/DevObject.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/ObjectGroup.h"
#include "objects/GameObject.h"
#include "objects/GoList.h"
#include "objects/Object3D.h"
#include "script/ScriptClasses.h"

namespace {

// An index below 1 or past the top of the stack counts as nil, so a left-out argument is handled
// like an explicit nil, and relative (negative) indices are not accepted.
int ArgType(lua4::State* state, int index) {
    return index >= 1 && index <= lua4::GetTop(state) ? lua4::GetType(state, index) : lua4::kTypeNil;
}

GameObjectId NumberId(lua4::State* state, int index) {
    return GameObjectId(TruncateScriptNumber(lua4::ToNumber(state, index)));
}

// The object of a reference among the enabled or the hidden objects; with raise, none is an error.
GameObject* Lookup(lua4::State* state, int index, bool raise, bool hidden) {
    GameObject* object = nullptr;
    if (goList) {
        const int type = ArgType(state, index);
        if (type == lua4::kTypeNumber) {
            const GameObjectId id = NumberId(state, index);
            object = hidden ? goList->GetDisabled(id, true, 0) : goList->Get(id, true, 0);
        } else if (type == lua4::kTypeString) {
            const char* name = lua4::ToString(state, index);
            // Names take two steps, from name to id and from id to object, with the hidden objects
            // having their own search for each.
            object = hidden ? goList->GetDisabled(goList->FindDisabledId(name), true, 0)
                            : goList->Get(goList->FindId(name), true, 0);
        }
    }
    // Reached also when there is no goList or the argument is of another type, so all these cases
    // count as a bad argument.
    if (!object && raise) ScriptArgError(state, index, nullptr);
    return object;
}

// A number as ArgObject; a name searched by find in a sub-list. The object must carry the kind bit.
GameObject* KindLookup(lua4::State* state, int index, bool raise, uint32_t kindBit,
                       GameObject* (GoList::*find)(const char*) const) {
    GameObject* object = nullptr;
    if (goList) {
        const int type = ArgType(state, index);
        if (type == lua4::kTypeNumber)
            object = goList->Get(NumberId(state, index), true, 0);
        else if (type == lua4::kTypeString)
            object = (goList->*find)(lua4::ToString(state, index));
        // An id can name an object of any kind, so the bit is tested after the lookup; one of the
        // wrong kind is treated as not found, and raises the same error.
        if (object && !(object->kind & kindBit)) object = nullptr;
    }
    if (!object && raise) ScriptArgError(state, index, nullptr);
    return object;
}

}  // namespace

GameObject* ArgObject(lua4::State* state, int index, bool raise) { return Lookup(state, index, raise, false); }

GameObjectId ArgObjectId(lua4::State* state, int index, bool raise) {
    GameObject* object = Lookup(state, index, raise, false);
    return object ? object->id : GameObjectId(0);
}

GameObject* ArgHiddenObject(lua4::State* state, int index, bool raise) { return Lookup(state, index, raise, true); }

GameObjectId ArgHiddenObjectId(lua4::State* state, int index, bool raise) {
    GameObject* object = Lookup(state, index, raise, true);
    return object ? object->id : GameObjectId(0);
}

// The cast is unchecked and relies on KindLookup returning only objects that carry kKindObject3D.
Object3D* ArgObject3D(lua4::State* state, int index, bool raise) {
    return static_cast<Object3D*>(KindLookup(state, index, raise, kKindObject3D, &GoList::Find3DByName));
}

Actor* ArgActor(lua4::State* state, int index, bool raise) {
    return static_cast<Actor*>(KindLookup(state, index, raise, kKindActor, &GoList::FindActorByName));
}

// Returns how many components the table gave: 3, 2 when z is missing, or 0 when x or y is missing
// or the argument is no table. {x=1, y=2} gives 2 with out = 1, 2, 0; {x=1, z=3} gives 0, although
// out then holds 1, 0, 3. A caller should therefore go by the count and not by out.
int ArgVector(lua4::State* state, double out[3], int index, bool raise) {
    out[0] = out[1] = out[2] = 0;
    int count = 0;
    if (ArgType(state, index) == lua4::kTypeTable) {
        static const char* const kFields[3] = {"x", "y", "z"};
        bool present[3] = {};
        for (int i = 0; i < 3; ++i) {
            lua4::PushString(state, kFields[i]);
            // ArgType has shown index to be positive, so the key just pushed does not shift which
            // slot it means.
            lua4::GetTable(state, index);
            present[i] = lua4::IsNumber(state, -1);
            if (present[i]) out[i] = lua4::ToNumber(state, -1);
            // Pops the fetched value, leaving the stack as it was before this field.
            lua4::SetTop(state, -2);
        }
        if (present[0] && present[1]) count = present[2] ? 3 : 2;
    }
    if (count == 0 && raise) ScriptArgError(state, index, nullptr);
    return count;
}

// Takes an object's id or a table of x, y and z. A string is not looked up as a name here; it goes
// to ArgVector and fails there as no table.
Vector3 ArgPosition(lua4::State* state, int index, bool raise) {
    if (ArgType(state, index) == lua4::kTypeNumber) {
        GameObject* object = goList ? goList->Get(NumberId(state, index), true, kKindObject3D) : nullptr;
        if (!object) {
            if (raise) ScriptArgError(state, index, nullptr);
            return Vector3();
        }
        return object->GetPosition();
    }
    double v[3];
    // A table with just x and y counts 2, so it gives the zero vector without an argument error,
    // even with raise set.
    if (ArgVector(state, v, index, raise) != 3) return Vector3();
    return ToVector3(v);
}

// False is nil and not 0, because Lua 4 has no booleans and treats every value but nil as true.
void PushTruth(lua4::State* state, bool value) {
    if (value)
        lua4::PushNumber(state, 1);
    else
        lua4::PushNil(state);
}

void PushBBox2D(lua4::State* state, const int32_t box[4]) {
    lua4::NewTable(state);
    static const char* const kFields[4] = {"x0", "y0", "x1", "y1"};
    for (int i = 0; i < 4; ++i) {
        lua4::PushString(state, kFields[i]);
        // With key and value pushed, the table lies third from the top, hence the -3 below;
        // SetTable pops both, so the finished table is left on top.
        lua4::PushNumber(state, box[i]);
        lua4::SetTable(state, -3);
    }
}

namespace {

// The type of a reference to a placed or developer object: a number or a string; another type is the
// argument error when raise is set, and nil.
int PlacedReferenceType(lua4::State* state, int index, bool raise) {
    const int type = ArgType(state, index);
    if (type == lua4::kTypeNumber || type == lua4::kTypeString) return type;
    if (raise) ScriptArgError(state, index, nullptr);
    return lua4::kTypeNil;
}

}  // namespace

LocationObject* ArgLocationObject(lua4::State* state, int index, bool raise) {
    // With no current location the answer is null before the argument is looked at, so raise has
    // no effect.
    if (!CurrentLocation()) return nullptr;
    const int type = PlacedReferenceType(state, index, raise);
    if (type == lua4::kTypeNil) return nullptr;
    PlacedObject* found =
        type == lua4::kTypeNumber
            ? CurrentLocation()->Placed().Find(PlacedObjectId{TruncateToInt(lua4::ToNumber(state, index))})
            : CurrentLocation()->Placed().FindByName(lua4::ToString(state, index));
    // Null both when nothing was found and when the placed object is of another class; neither
    // raises an error, as raise covers just the argument's type.
    return dynamic_cast<LocationObject*>(found);
}

DevObject* ArgDevObject(lua4::State* state, int index, bool raise) {
    if (!CurrentLocation()) return nullptr;
    const int type = PlacedReferenceType(state, index, raise);
    if (type == lua4::kTypeNil) return nullptr;
    DevObjectView* found =
        type == lua4::kTypeNumber
            ? CurrentLocation()->DevObjects().Find(DevObjectId{TruncateToInt(lua4::ToNumber(state, index))})
            : CurrentLocation()->DevObjects().FindByName(lua4::ToString(state, index));
    // As in ArgLocationObject, an unknown reference or an object of another class gives null
    // without an error.
    return dynamic_cast<DevObject*>(found);
}

// Finds a member of a group by name, the group being that of the object at groupIndex. That object
// is looked up with raise off, so a bad group reference gives null quietly; raise applies to a
// name that is neither string nor number.
LocationObject* ArgLocationSubObject(lua4::State* state, int groupIndex, int nameIndex, uint32_t classMask,
                                     bool raise) {
    LocationObject* object = ArgLocationObject(state, groupIndex, false);
    if (!object || !object->group) return nullptr;
    const int nameType = ArgType(state, nameIndex);
    if (nameType != lua4::kTypeString && nameType != lua4::kTypeNumber) {
        if (raise) ScriptArgError(state, nameIndex, nullptr);
        return nullptr;
    }
    const char* name = lua4::ToString(state, nameIndex);
    // The first member in group order wins that has a class bit in common with classMask and the
    // name, ignoring ASCII case. Members of other classes are passed over, even if they share the
    // name.
    for (const ObjectGroup::Member& member : object->group->Members())
        if ((member.object->classFlags & classMask) && EqualNoCase(member.object->name.c_str(), name))
            return member.object;
    return nullptr;
}

// out is written only on success, so a caller can put its default there beforehand and keep it
// when the argument is missing or unusable.
bool OptionalVector(lua4::State* state, int index, Vector3* out) {
    if (ArgType(state, index) != lua4::kTypeTable) return false;
    double v[3];
    if (!GetVectorArg(state, v, index, lua4::GetTop(state))) return false;
    *out = ToVector3(v);
    return true;
}
