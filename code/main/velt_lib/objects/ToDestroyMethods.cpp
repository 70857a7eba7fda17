// The script methods of ToDestroy: their functions and the table the scripts reach them through.

#include "objects/ToDestroy.h"

#include "objects/LocationView.h"
#include "script/ScriptClasses.h"

ScriptClass* toDestroyScriptClass = nullptr;

// The object's own table is searched first, so a name found there hides one of the same name in
// Object3D; only a miss goes on to the base class.
ScriptMethod* ToDestroy::FindScriptMethod(const char* methodName) {
    if (ScriptMethod* method = ScriptClassRegistry::FindMethod(toDestroyScriptClass, methodName)) return method;
    return Object3D::FindScriptMethod(methodName);
}

namespace {

ToDestroy* Self(void* o) { return static_cast<ToDestroy*>(ScriptSelf(o)); }

void DamageM(void* o, ScriptValues& p, ScriptValues&) {
    Self(o)->Damage(GetArgFloat(p, 0), nullptr, nullptr, 0, 0, false);
}
void DelayDamage(void* o, ScriptValues& p, ScriptValues&) {
    // The sixth argument is optional: a string is turned into an energy tag, and a missing or
    // non-string one gives type 0.
    const uint32_t type = GetArgType(p, 5) == kScriptString ? EnergyTagFromText(GetArgString(p, 5)) : 0;
    Self(o)->StartDelayedDamage(GetArgFloat(p, 0), GetArgFloat(p, 1), GetArgFloat(p, 2), GetArgFloat(p, 3),
                                GetArgFloat(p, 4), type);
}
void IsAliveM(void* o, ScriptValues&, ScriptValues& r) {
    // The result is set only for a living object; otherwise nothing is written to r.
    if (Self(o)->IsAlive()) SetResultInt(r, 0, 1);
}
void HologramM(void* o, ScriptValues&, ScriptValues&) {
    const Vector3 at = Self(o)->GetPosition();
    GameObject* hologram = Self(o)->SpawnHologram(at.x, at.y, at.z);
    // The location takes the hologram as its current object only when one was spawned and this
    // object has a location.
    if (hologram && Self(o)->location) Self(o)->location->SetCurrentObject(hologram);
}

const ScriptMethodRow kToDestroyMethods[] = {
    {"damage", DamageM, "f"},
    {"delayDamage", DelayDamage, "f f f f f s?"},
    {"isAlive", IsAliveM, "", "i"},
    {"hologram", HologramM},
};

}  // namespace

void RegisterToDestroyMethods() {
    // The null check makes repeated calls harmless: the table is added once.
    if (!toDestroyScriptClass) toDestroyScriptClass = scriptClasses.AddClass(kToDestroyMethods);
}
