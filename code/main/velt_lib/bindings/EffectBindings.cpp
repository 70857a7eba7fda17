#include "bindings/EffectBindings.h"

#include "effects/Lightning.h"
#include "effects/Particle.h"
#include "graphics/DrawHelpers.h"
#include "lua4/Lua4.h"
#include "script/DrawFunctions.h"
#include "script/ScriptArgs.h"
#include "script/VectorFunctions.h"

namespace {

// The number at index, or the default when the argument is absent or nil.
float OptionalNumber(lua4::State* state, int index, int top, float value) {
    if (index > top || lua4::IsNil(state, index)) return value;
    return static_cast<float>(GetNumberArg(state, index, top));
}

// CreateLightning(start, end [, third [, textures [, fifth [, sixth [, segmentLength [, colour [, ninth
// [, tenth [, flag [, twelfth]]]]]]]]]]): the new bolt's id.
int CreateLightning(lua4::State* state) {
    const int top = lua4::GetTop(state);
    double start[3], end[3];
    CheckVectorArg(state, start, 1, top, true);
    CheckVectorArg(state, end, 2, top, true);
    const float third = OptionalNumber(state, 3, top, 1.0f);
    const char* textures = nullptr;
    if (top >= 4 && !lua4::IsNil(state, 4)) {
        if (!lua4::IsString(state, 4)) ScriptArgError(state, 4, nullptr);
        textures = lua4::ToString(state, 4);
    }
    const float fifth = OptionalNumber(state, 5, top, 10);
    const float sixth = OptionalNumber(state, 6, top, 3);
    const float segmentLength = OptionalNumber(state, 7, top, 8);
    uint32_t colour = PackColor(1, 1, 1, 0.5f);
    if (top >= 8 && !lua4::IsNil(state, 8) && !GetColorArg(state, 8, &colour)) ScriptArgError(state, 8, nullptr);
    const float ninth = OptionalNumber(state, 9, top, 3);
    const float tenth = OptionalNumber(state, 10, top, 0);
    const bool flag = top >= 11 && !lua4::IsNil(state, 11) && GetNumberArg(state, 11, top) != 0;
    const float twelfth = OptionalNumber(state, 12, top, 0);
    if (!(segmentLength > 0)) ScriptArgError(state, 7, "segment length must be above 0");
    const int32_t id = CreateLightningBolt(ToVector3(start), ToVector3(end), third, textures, fifth, sixth,
                                           segmentLength, colour, ninth, tenth, flag, twelfth);
    if (id == 0) ScriptArgError(state, 2, "the bolt's ends are equal");
    lua4::PushNumber(state, id);
    return 1;
}

// RemoveLightning([id]): that bolt, or every bolt without an id.
int RemoveLightning(lua4::State* state) {
    const int top = lua4::GetTop(state);
    RemoveLightningBolts(top >= 1 && !lua4::IsNil(state, 1) ? GetIntArg(state, 1, top) : -1);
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
    if (IsParticleSystemEnabled(ParticleIdArg(state, lua4::GetTop(state))))
        lua4::PushNumber(state, 1);
    else
        lua4::PushNil(state);
    return 1;
}

// ParticlePos(id): the emitter's position, (0, 0, 0) for an unknown id.
int ParticlePos(lua4::State* state) {
    PushVector(state, GetParticleSystemPos(ParticleIdArg(state, lua4::GetTop(state))));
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
};

}  // namespace

std::span<const ScriptFunctionDef> EffectBindingFunctions() { return kEffectFunctions; }
