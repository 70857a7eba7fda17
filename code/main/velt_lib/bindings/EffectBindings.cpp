#include "bindings/EffectBindings.h"

#include "bindings/BindingArgs.h"
#include "effects/Lightning.h"
#include "effects/Particle.h"
#include "foundation/Angles.h"
#include "graphics/DrawHelpers.h"
#include "lua4/Lua4.h"
#include "script/DrawFunctions.h"
#include "script/ScriptArgs.h"
#include "script/VectorFunctions.h"

namespace {

// The number at index, or the default when the argument is absent or no number.
float OptionalNumber(lua4::State* state, int index, int top, float value) {
    if (index > top || !lua4::IsNumber(state, index)) return value;
    return static_cast<float>(lua4::ToNumber(state, index));
}

// CreateLightning(start, end [, third [, textures [, fifth [, sixth [, segmentLength [, colour [, ninth
// [, tenth [, flag [, twelfth]]]]]]]]]]): the new bolt's id. An optional argument of another type keeps its
// default.
int CreateLightning(lua4::State* state) {
    const int top = lua4::GetTop(state);
    double start[3], end[3];
    CheckVectorArg(state, start, 1, top, true);
    CheckVectorArg(state, end, 2, top, true);
    const float third = OptionalNumber(state, 3, top, 1.0f);
    const char* textures = nullptr;
    if (top >= 4 && lua4::IsString(state, 4)) textures = lua4::ToString(state, 4);
    const float fifth = OptionalNumber(state, 5, top, 10);
    const float sixth = OptionalNumber(state, 6, top, 3);
    const float segmentLength = OptionalNumber(state, 7, top, 8);
    uint32_t colour = PackColor(1, 1, 1, 0.5f);
    if (top >= 8 && lua4::IsUserdata(state, 8)) GetColorArg(state, 8, &colour);
    const float ninth = OptionalNumber(state, 9, top, 3);
    const float tenth = OptionalNumber(state, 10, top, 0);
    const bool flag = OptionalNumber(state, 11, top, 0) != 0;
    const float twelfth = OptionalNumber(state, 12, top, 0);
    if (!(segmentLength > 0)) ScriptArgError(state, 7, "segment length must be above 0");
    const int32_t id = CreateLightningBolt(ToVector3(start), ToVector3(end), third, textures, fifth, sixth,
                                           segmentLength, colour, ninth, tenth, flag, twelfth);
    if (id == 0) ScriptArgError(state, 2, "the bolt's ends are equal");
    lua4::PushNumber(state, id);
    return 1;
}

// RemoveLightning([id]): that bolt, or every bolt without an id; a nil given as the id is no number.
int RemoveLightning(lua4::State* state) {
    const int top = lua4::GetTop(state);
    RemoveLightningBolts(top >= 1 ? GetIntArg(state, 1, top) : -1);
    return 0;
}

// ---- registered particle systems, by the ids CreatePartEffect hands out (an unknown id is ignored) ----

// The particle system's id: argument 1, a number.
int ParticleIdArg(lua4::State* state, int top) {
    if (top < 1 || !lua4::IsNumber(state, 1)) ScriptArgError(state, 1, nullptr);
    return GetIntArg(state, 1, top);
}

// StartParticle(id [, seconds]): emission on; with seconds not below 0 it stops by itself after them.
int StartParticle(lua4::State* state) {
    const int top = lua4::GetTop(state);
    const int id = ParticleIdArg(state, top);
    StartParticleSystemById(id, OptionalNumber(state, 2, top, -1));
    return 0;
}

// StopParticle(id): emission off; the particles in flight die out.
int StopParticle(lua4::State* state) {
    StopParticleSystemById(ParticleIdArg(state, lua4::GetTop(state)));
    return 0;
}

// SetPartPos(id, position): the emitter moves; the particles in flight stay where they are.
int SetPartPos(lua4::State* state) {
    const int top = lua4::GetTop(state);
    const int id = ParticleIdArg(state, top);
    double at[3];
    CheckVectorArg(state, at, 2, top, true);
    SetParticleSystemPos(id, ToVector3(at));
    return 0;
}

// SetPartInitSpeedScale(id, scale): the scale of the particles' initial speed.
int SetPartInitSpeedScale(lua4::State* state) {
    const int top = lua4::GetTop(state);
    const int id = ParticleIdArg(state, top);
    if (top < 2 || !lua4::IsNumber(state, 2)) ScriptArgError(state, 2, nullptr);
    SetParticleSystemSpeedScale(id, static_cast<float>(GetNumberArg(state, 2, top)));
    return 0;
}

// ParticleIsEnabled(id): 1 while it emits (and for an unknown id), else nil.
int ParticleIsEnabled(lua4::State* state) {
    PushTruth(state, IsParticleSystemEnabled(ParticleIdArg(state, lua4::GetTop(state))));
    return 1;
}

// ParticlePos(id): the emitter's position, (0, 0, 0) for an unknown id.
int ParticlePos(lua4::State* state) {
    PushVector(state, GetParticleSystemPos(ParticleIdArg(state, lua4::GetTop(state))));
    return 1;
}

// ParOverCursor (id): the id is checked; nothing else happens.
int ParOverCursor(lua4::State* state) {
    ParticleIdArg(state, lua4::GetTop(state));
    return 0;
}

// ---- positions and angles ----

// GroundPoint (position): the position as a new vector table.
int GroundPoint(lua4::State* state) {
    PushVector(state, ArgPosition(state, 1, true));
    return 1;
}

// GroundPosition (): a new untagged userdata holding nothing; no argument is read.
int GroundPosition(lua4::State* state) {
    lua4::PushUserdata(state, nullptr);
    return 1;
}

// DirToAngle (direction) or (from, to): the heading of the direction, or of the way from one to the other,
// in degrees.
int DirToAngle(lua4::State* state) {
    Vector3 direction = ArgPosition(state, 1, true);
    if (lua4::GetTop(state) >= 2) direction = ArgPosition(state, 2, true) - direction;
    lua4::PushNumber(state, HeadingDeg(direction));
    return 1;
}

// AngleDist (a, b): the signed shortest turn from one angle to the other, in -180..180 degrees.
int AngleDist(lua4::State* state) {
    const int top = lua4::GetTop(state);
    const double a = GetNumberArg(state, 1, top);
    const double b = GetNumberArg(state, 2, top);
    lua4::PushNumber(state, AngleDifference(static_cast<float>(a), static_cast<float>(b)));
    return 1;
}

// Explosion (position, number, number): the arguments are checked; nothing else happens.
int Explosion(lua4::State* state) {
    const int top = lua4::GetTop(state);
    ArgPosition(state, 1, true);
    GetNumberArg(state, 2, top);
    GetNumberArg(state, 3, top);
    return 0;
}

int StopFrameMode(lua4::State* state) {
    lua4::PushNil(state);
    return 1;
}

const ScriptFunctionDef kEffectFunctions[] = {
    {"CreateLightning", CreateLightning},
    {"RemoveLightning", RemoveLightning},
    {"StartParticle", StartParticle},
    {"StopParticle", StopParticle},
    {"SetPartPos", SetPartPos},
    {"SetPartInitSpeedScale", SetPartInitSpeedScale},
    {"ParticleIsEnabled", ParticleIsEnabled},
    {"ParticlePos", ParticlePos},
    {"ParOverCursor", ParOverCursor},
    {"GroundPoint", GroundPoint},
    {"GroundPosition", GroundPosition},
    {"DirToAngle", DirToAngle},
    {"AngleDist", AngleDist},
    {"Explosion", Explosion},
    {"StopFrameMode", StopFrameMode},
};

}  // namespace

std::span<const ScriptFunctionDef> EffectBindingFunctions() { return kEffectFunctions; }
