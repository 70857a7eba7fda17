/*
 * Lets scripts read and steer the standard camera of the current location. The vector functions
 * share one path: an optional table argument is applied to the camera first, then the camera's own
 * value is pushed, so one call serves as both setter and getter. With no location loaded, nothing
 * is changed or returned.
 */
#include "bindings/CameraBindings.h"

#include "location/Location.h"
#include "lua4/Lua4.h"
#include "script/ScriptArgs.h"
#include "script/VectorFunctions.h"

namespace {

// A vector argument must be a table {x, y, z}; anything else leaves the camera as it is.
bool TableVectorAt(lua4::State* state, int index, Vector3* out) {
    // The output is written only when the whole vector has been read, so a failed call leaves the
    // caller's value untouched.
    if (lua4::GetTop(state) < index || !lua4::IsTable(state, index)) return false;
    double v[3] = {};
    if (!GetVectorArg(state, v, index, lua4::GetTop(state))) return false;
    *out = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
    return true;
}

// Without a location there is no camera: nothing is returned.
int CameraVector(lua4::State* state, void (*set)(StandardCamera&, const Vector3&), Vector3& (*get)(StandardCamera&)) {
    if (!CurrentLocation()) return 0;
    StandardCamera& camera = CurrentLocation()->Camera();
    Vector3 v;
    // Setting comes before reading, so the script gets back what the camera holds after the call.
    // The two function pointers are the only difference between the position, direction and
    // up-vector functions.
    if (TableVectorAt(state, 1, &v)) set(camera, v);
    PushVector(state, get(camera));
    return 1;
}

int CameraPos(lua4::State* state) {
    return CameraVector(
        state, [](StandardCamera& c, const Vector3& v) { c.SetPosition(v, true); },
        [](StandardCamera& c) -> Vector3& { return c.Position(); });
}

int CameraDir(lua4::State* state) {
    return CameraVector(
        state, [](StandardCamera& c, const Vector3& v) { c.SetDirection(v); },
        [](StandardCamera& c) -> Vector3& { return c.Direction(); });
}

int CameraVUp(lua4::State* state) {
    return CameraVector(
        state, [](StandardCamera& c, const Vector3& v) { c.SetUpVector(v); },
        [](StandardCamera& c) -> Vector3& { return c.UpVector(); });
}

// Read only: an argument is ignored.
int CameraRx(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    lua4::PushNumber(state, CurrentLocation()->Camera().rx);
    return 1;
}

int CameraRy(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    lua4::PushNumber(state, CurrentLocation()->Camera().ry);
    return 1;
}

int CameraPosDir(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    StandardCamera& camera = CurrentLocation()->Camera();
    Vector3 position, direction;
    // Both vectors must be readable or neither is applied; a position alone moves nothing, though
    // both current values are still returned.
    if (TableVectorAt(state, 1, &position) && TableVectorAt(state, 2, &direction))
        camera.SetPositionDirection(position, direction);
    PushVector(state, camera.Position());
    PushVector(state, camera.Direction());
    return 2;
}

int CameraEnable(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    StandardCamera& camera = CurrentLocation()->Camera();
    // Zero switches input off and another number switches it on; without a number the flag is only
    // reported, as 1 or nil.
    if (lua4::GetTop(state) >= 1 && lua4::IsNumber(state, 1)) camera.inputEnabled = lua4::ToNumber(state, 1) != 0;
    if (camera.inputEnabled)
        lua4::PushNumber(state, 1);
    else
        lua4::PushNil(state);
    return 1;
}

int CameraStandard(lua4::State* /*state*/) {
    if (CurrentLocation()) CurrentLocation()->Camera().ResetToStandard();
    return 0;
}

const ScriptFunctionDef kCameraFunctions[] = {
    {"CameraPos", CameraPos},       {"CameraDir", CameraDir},
    {"CameraVUp", CameraVUp},       {"CameraRx", CameraRx},
    {"CameraRy", CameraRy},         {"CameraPosDir", CameraPosDir},
    {"CameraEnable", CameraEnable}, {"CameraStandard", CameraStandard},
};

}  // namespace

std::span<const ScriptFunctionDef> CameraBindingFunctions() { return kCameraFunctions; }
