/*
 * Lets scripts drive the one global cloth: ClothUpdate checks and stores its numbers before it
 * steps the sheet, the others pass straight through to Cloth.cpp, and none returns a value to the
 * script.
 */
#include "effects/ClothFunctions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "effects/Cloth.h"
#include "script/ScriptHost.h"

namespace {

// Exactly seven numbers, else nothing; a value that is no finite number changes nothing either.
int ClothUpdate(lua4::State* state) {
    if (lua4::GetTop(state) != 7) return 0;
    double v[7];
    for (int i = 0; i < 7; ++i) {
        v[i] = lua4::ToNumber(state, i + 1);
        if (!(std::fabs(v[i]) <= FLT_MAX)) return 0;  // no number, or none a float holds
    }
    // Casting a double beyond the range of int is undefined, so 3e9 is first brought down to 1e9.
    auto toInt = [](double d) { return static_cast<int>(std::clamp(std::trunc(d), -1e9, 1e9)); };
    // Set before StepCloth, which reads them in the same call; for kinds 0 to 2 it then replaces
    // push with its own value.
    cloth.gravity = static_cast<float>(v[3]);
    cloth.damping = static_cast<float>(v[4]);
    cloth.stiffness = static_cast<float>(v[5]);
    cloth.push = static_cast<float>(v[6]);
    StepCloth(toInt(v[0]), toInt(v[1]), toInt(v[2]));
    return 0;
}

int ClothRender(lua4::State*) {
    RenderCloth();
    return 0;
}

int ClothInit(lua4::State*) {
    InitCloth();
    return 0;
}

int ClothStop(lua4::State*) {
    StopCloth();
    return 0;
}

int ClothCalcNormals(lua4::State*) {
    CalcClothNormals();
    return 0;
}

const ScriptFunctionDef kClothFunctions[] = {
    {"ClothUpdate", ClothUpdate}, {"ClothRender", ClothRender},           {"ClothInit", ClothInit},
    {"ClothStop", ClothStop},     {"ClothCalcNormals", ClothCalcNormals},
};

}  // namespace

std::span<const ScriptFunctionDef> ClothScriptFunctions() { return kClothFunctions; }
