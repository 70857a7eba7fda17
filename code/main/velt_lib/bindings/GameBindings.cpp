#include "bindings/GameBindings.h"

#include <vector>

#include "bindings/CameraBindings.h"
#include "bindings/DevObjectBindings.h"
#include "bindings/DisplayBindings.h"
#include "bindings/EditorBindings.h"
#include "bindings/EffectBindings.h"
#include "bindings/FightBindings.h"
#include "bindings/FileBindings.h"
#include "bindings/GuiBindings.h"
#include "bindings/ItemBindings.h"
#include "bindings/LocationBindings.h"
#include "bindings/LocationFileBindings.h"
#include "bindings/ModelBindings.h"
#include "bindings/ObjectBindings.h"
#include "bindings/QuestBindings.h"
#include "bindings/SaveBindings.h"
#include "bindings/ScoreBindings.h"
#include "bindings/ShopBindings.h"
#include "bindings/TerrainEffectBindings.h"
#include "bindings/ToTable.h"
#include "bindings/ViewBindings.h"
#include "foundation/Local.h"
#include "graphics/CameraPath.h"
#include "lua4/Lua4.h"
#include "script/ScriptArgs.h"
#include "script/VectorFunctions.h"

namespace {

// ---- localised texts ----

// The text of the key; nothing when the key is missing.
int LocalText(lua4::State* state) {
    if (lua4::GetTop(state) < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    const char* text = localTable.Get(lua4::ToString(state, 1), true);
    if (!text) return 0;
    lua4::PushString(state, text);
    return 1;
}

const ScriptFunctionDef kTextFunctions[] = {
    {"LocalText", LocalText},
};

// ---- the camera path ----

Vector3 VectorTableArg(lua4::State* state, int index) {
    double v[3];
    CheckVectorArg(state, v, index, lua4::GetTop(state), true);
    return ToVector3(v);
}

int CamPathInit(lua4::State*) {
    camPath.Stop();
    camPath.Clear();
    camPath.selected = -1;
    camPath.segmentTime = 1.0;
    return 0;
}

// A key point after the current one: the position, and the direction as the rotation entry (w 0).
int CamPathAddPoint(lua4::State* state) {
    const Vector3 position = VectorTableArg(state, 1);
    const Vector3 direction = VectorTableArg(state, 2);
    camPath.AddPoint(position.x, position.y, position.z, direction.x, direction.y, direction.z, 0);
    return 0;
}

int CamPathCompile(lua4::State*) {
    camPath.Compile();
    return 0;
}

int CamPathStart(lua4::State* state) {
    const double time = GetNumberArg(state, 1, lua4::GetTop(state));
    if (!camPath.Start(time)) return 0;
    lua4::PushNumber(state, 1);
    return 1;
}

int CamPathStop(lua4::State*) {
    camPath.Stop();
    return 0;
}

// The position at the time; nothing while the path is not running.
int CamPathGetPos(lua4::State* state) {
    const double time = GetNumberArg(state, 1, lua4::GetTop(state));
    Vector3 position;
    if (!camPath.GetPos(time, &position)) return 0;
    PushVector(state, position);
    return 1;
}

// The rotation at the time: x, y, z as a vector and w; nothing while the path is not running.
int CamPathGetDir(lua4::State* state) {
    const double time = GetNumberArg(state, 1, lua4::GetTop(state));
    Quaternion rotation;
    if (!camPath.GetDir(time, &rotation)) return 0;
    PushVector(state, Vector3{rotation.x, rotation.y, rotation.z});
    lua4::PushNumber(state, rotation.w);
    return 2;
}

// The current point takes the position and the direction as its rotation entry; nothing while the path runs or
// without a current point.
int CamPathChangePoint(lua4::State* state) {
    const Vector3 position = VectorTableArg(state, 1);
    const Vector3 direction = VectorTableArg(state, 2);
    camPath.ChangePoint(position.x, position.y, position.z, direction.x, direction.y, direction.z, 0);
    return 0;
}

// The current point goes; the one before it becomes current (the next when the first went).
int CamPathDelPoint(lua4::State*) {
    camPath.DeletePoint(true);
    return 0;
}

int CamPathSelectPoint(lua4::State* state) {
    const Vector3 position = VectorTableArg(state, 1);
    camPath.SelectPoint(position.x, position.y, position.z);
    return 0;
}

// The distance to the current point; nothing without one.
int CamPathDistToCurrentPoint(lua4::State* state) {
    const Vector3 position = VectorTableArg(state, 1);
    Vector3 current;
    if (!camPath.GetSelected(&current, nullptr)) return 0;
    lua4::PushNumber(state, (current - position).Length());
    return 1;
}

int CamPathDraw(lua4::State*) {
    camPath.Draw();
    return 0;
}

const char* FileNameArg(lua4::State* state) {
    if (lua4::GetTop(state) < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    return lua4::ToString(state, 1);
}

// Written through the engine's one writer, only with 5 points or more.
int CamPathSave(lua4::State* state) {
    camPath.Save(FileNameArg(state));
    return 0;
}

int CamPathLoad(lua4::State* state) {
    camPath.Load(FileNameArg(state));
    return 0;
}

const ScriptFunctionDef kCameraPathFunctions[] = {
    {"CamPathInit", CamPathInit},
    {"CamPathAddPoint", CamPathAddPoint},
    {"CamPathChangePoint", CamPathChangePoint},
    {"CamPathDelPoint", CamPathDelPoint},
    {"CamPathSelectPoint", CamPathSelectPoint},
    {"CamPathDistToCurrentPoint", CamPathDistToCurrentPoint},
    {"CamPathCompile", CamPathCompile},
    {"CamPathDraw", CamPathDraw},
    {"CamPathStart", CamPathStart},
    {"CamPathStop", CamPathStop},
    {"CamPathGetPos", CamPathGetPos},
    {"CamPathGetDir", CamPathGetDir},
    {"CamPathSave", CamPathSave},
    {"CamPathLoad", CamPathLoad},
};

}  // namespace

std::span<const ScriptFunctionDef> TextBindingFunctions() { return kTextFunctions; }
std::span<const ScriptFunctionDef> CameraPathBindingFunctions() { return kCameraPathFunctions; }

std::span<const ScriptFunctionDef> GameBindingFunctions() {
    static const std::vector<ScriptFunctionDef> all = [] {
        std::vector<ScriptFunctionDef> list;
        for (auto group : {ObjectBindingFunctions(),        TextBindingFunctions(),     CameraPathBindingFunctions(),
                           ModelBindingFunctions(),         LocationBindingFunctions(), ItemBindingFunctions(),
                           LocationFileBindingFunctions(),  EffectBindingFunctions(),   DevObjectBindingFunctions(),
                           CameraBindingFunctions(),        FightBindingFunctions(),    ViewBindingFunctions(),
                           TerrainEffectBindingFunctions(), ShopBindingFunctions(),     QuestBindingFunctions(),
                           ToTableBindingFunctions(),       GuiBindingFunctions(),      SaveBindingFunctions(),
                           FileBindingFunctions(),          ScoreBindingFunctions(),    DisplayBindingFunctions()})
            list.insert(list.end(), group.begin(), group.end());
        const std::span<const ScriptFunctionDef> editor = EditorBindingFunctions();
        list.insert(list.end(), editor.begin(), editor.end());
        return list;
    }();
    return all;
}
