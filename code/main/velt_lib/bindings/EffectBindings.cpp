#include "bindings/EffectBindings.h"

#include "effects/Lightning.h"
#include "graphics/DrawHelpers.h"
#include "lua4/Lua4.h"
#include "script/DrawFunctions.h"
#include "script/ScriptArgs.h"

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

const ScriptFunctionDef kEffectFunctions[] = {
    {"CreateLightning", CreateLightning},
    {"RemoveLightning", RemoveLightning},
};

}  // namespace

std::span<const ScriptFunctionDef> EffectBindingFunctions() { return kEffectFunctions; }
