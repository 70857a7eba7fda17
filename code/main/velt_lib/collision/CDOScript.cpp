// The collision objects' script functions.

#include <cstring>

#include "collision/CDO.h"
#include "foundation/Console.h"
#include "script/ScriptArgs.h"
#include "script/ScriptHost.h"

namespace {

const char* GetStringArg(lua4::State* state, int index) {
    // The count is checked first, as index may lie past the last argument given.
    if (index > lua4::GetTop(state) || !lua4::IsString(state, index)) ScriptArgError(state, index, nullptr);
    return lua4::ToString(state, index);
}

int CDOLoad(lua4::State* state) {
    const char* fileName = GetStringArg(state, 1);
    // The old objects go before the name is checked, so a name over the limit or an empty one
    // leaves the list empty.
    FreeCDOs();
    if (std::strlen(fileName) > kMaxCDOFileName) {
        if (console) console->Printf("CDOLoad: the file name is too long");
        return 0;
    }
    if (fileName[0]) LoadCDOList(fileName);
    return 0;
}

int CDOFree(lua4::State*) {
    FreeCDOs();
    return 0;
}

int CDORayCol(lua4::State* state) {
    const int top = lua4::GetTop(state);
    double origin[3], target[3];
    if (!lua4::IsTable(state, 1) || !GetVectorArg(state, origin, 1, top)) ScriptArgError(state, 1, nullptr);
    if (!GetVectorArg(state, target, 2, top)) ScriptArgError(state, 2, nullptr);
    Vector3 hit;
    // With nearest set, the script gets the hit closest to the origin whichever object comes first
    // in the list; a miss gives nil, not a table.
    if (!cdoList.RayCollision(ToVector3(origin), ToVector3(target), &hit, true)) {
        lua4::PushNil(state);
        return 1;
    }
    const double point[3] = {hit.x, hit.y, hit.z};
    lua4::NewTable(state);
    SetVectorFields(state, point);
    return 1;
}

int CDOSetState(lua4::State* state) {
    CDO* object = cdoList.Find(GetStringArg(state, 1));
    if (!object) return 0;
    // Scripts pass the enabled state and the object stores the opposite: 0 sets disabled to 1,
    // other numbers clear it.
    object->disabled = GetNumberArg(state, 2, lua4::GetTop(state)) == 0 ? 1 : 0;
    return 0;
}

int CDOGetState(lua4::State* state) {
    CDO* object = cdoList.Find(GetStringArg(state, 1));
    // An unknown name and a disabled object both answer nil, so scripts cannot tell them apart.
    if (object && !object->disabled)
        lua4::PushNumber(state, 1);
    else
        lua4::PushNil(state);
    return 1;
}

const ScriptFunctionDef kCDOFunctions[] = {
    {"CDOLoad", CDOLoad},         {"CDOFree", CDOFree},         {"CDORayCol", CDORayCol},
    {"CDOSetState", CDOSetState}, {"CDOGetState", CDOGetState},
};

}  // namespace

std::span<const ScriptFunctionDef> CDOScriptFunctions() { return kCDOFunctions; }
