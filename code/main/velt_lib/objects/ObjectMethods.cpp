// The script methods of Object: their functions and the table the scripts reach them through.

#include "objects/Object.h"

#include "foundation/Console.h"
#include "script/ScriptClasses.h"

// Null until RegisterObjectMethods adds the table.
ScriptClass* objectScriptClass = nullptr;

namespace {

// The cast from void* checks and adjusts nothing, so the caller must pass a pointer that was made
// from an Object*.
Object* Self(void* object) { return static_cast<Object*>(object); }

void PrintName(void* o, ScriptValues&, ScriptValues&) {
    if (console) console->Printf("%s", Self(o)->name);
}
void Rename(void* o, ScriptValues& p, ScriptValues&) { Self(o)->SetName(GetArgString(p, 0)); }
void Name(void* o, ScriptValues&, ScriptValues& r) { SetResultString(r, 0, Self(o)->name); }
// The name is set only when a string is passed, and the result is read after that, so a call with
// an argument returns the display name as it stands after the change.
void NameVis(void* o, ScriptValues& p, ScriptValues& r) {
    if (GetArgType(p, 0) == kScriptString) Self(o)->SetDisplayName(GetArgString(p, 0));
    SetResultString(r, 0, Self(o)->DisplayName());
}
// Only raises a flag; nothing is destroyed inside the call.
void Remove(void* o, ScriptValues&, ScriptValues&) { Self(o)->removeRequested = 1; }
void UpdateOnce(void* o, ScriptValues&, ScriptValues&) { Self(o)->Update(); }
void SetUpdate(void* o, ScriptValues& p, ScriptValues&) { Self(o)->updateFlag = GetArgInt(p, 0) != 0; }
void RenderOnce(void* o, ScriptValues&, ScriptValues&) { Self(o)->RenderObject(0, 0); }
void SetRender(void* o, ScriptValues& p, ScriptValues&) { Self(o)->renderFlag = GetArgInt(p, 0) != 0; }
void RenderHudOnce(void* o, ScriptValues&, ScriptValues&) { Self(o)->RenderHud(); }
void SetRenderHud(void* o, ScriptValues& p, ScriptValues&) { Self(o)->hudFlag = GetArgInt(p, 0) != 0; }
// Without an integer argument the flag is only read; 0 clears it and any other integer stores 1.
void Persistent(void* o, ScriptValues& p, ScriptValues& r) {
    if (GetArgType(p, 0) == kScriptInt) Self(o)->persistent = GetArgInt(p, 0) != 0;
    SetResultInt(r, 0, Self(o)->persistent);
}
void EvOnRemove(void* o, ScriptValues& p, ScriptValues&) { Self(o)->removeHandler.Set(GetArgString(p, 0), false); }
void Type(void* o, ScriptValues&, ScriptValues& r) { SetResultString(r, 0, Self(o)->ClassName()); }
void File(void* o, ScriptValues&, ScriptValues& r) { SetResultString(r, 0, Self(o)->EscapedClassFile().c_str()); }

// Each row ties a script name to its function, followed by the strings for arguments and results
// where it has them. They must agree with the argument positions and types the function reads and
// the results it sets.
const ScriptMethodRow kObjectMethods[] = {
    {"PrintName", PrintName},
    {"rename", Rename, "s"},
    {"name", Name, "", "s"},
    {"nameVis", NameVis, "s?", "s"},
    {"remove", Remove},
    {"update", UpdateOnce},
    {"setUpdate", SetUpdate, "i=1"},
    {"render", RenderOnce},
    {"setRender", SetRender, "i=1"},
    {"renderHUD", RenderHudOnce},
    {"setRenderHUD", SetRenderHud, "i=1"},
    {"persistent", Persistent, "i?", "i"},
    {"evOnRemove", EvOnRemove, "s?"},
    {"type", Type, "", "s"},
    {"file", File, "", "s"},
};

}  // namespace

// A second call finds the class set and adds nothing.
void RegisterObjectMethods() {
    if (!objectScriptClass) objectScriptClass = scriptClasses.AddClass(kObjectMethods);
}
