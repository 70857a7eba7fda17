/*
 * Lets scripts run the current location's lighting pass, load and save object groups, and read or
 * change its terrain brush. Each function first looks for a current location and returns no
 * results without one, before its arguments are checked. The three brush functions are setter and
 * getter in one: a fitting argument is applied first, then the resulting state is pushed, so a
 * call without arguments only asks.
 */
#include "bindings/EditorBindings.h"

#include <algorithm>
#include <cmath>

#include "base/CaseFold.h"
#include "location/Location.h"
#include "location_objects/EditorGroups.h"
#include "lua4/Lua4.h"
#include "script/ScriptArgs.h"

namespace {

// Tests the exact type, so a text such as "3" does not count as a number here.
bool NumberGiven(lua4::State* state, int index) {
    return index <= lua4::GetTop(state) && lua4::GetType(state, index) == lua4::kTypeNumber;
}

// Any argument, 0 included, asks for the full pass with the sun's shadows; none only resets.
int ComputeLights(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    CurrentLocation()->Lighting().Run(lua4::GetTop(state) >= 1);
    return 0;
}

int LoadGroup(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    if (lua4::GetTop(state) < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    const char* file = lua4::ToString(state, 1);
    if (*file) EditorGroups(*CurrentLocation()).Load(file);
    return 0;
}

int SaveGroup(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    const int top = lua4::GetTop(state);
    if (top < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    const char* file = lua4::ToString(state, 1);
    if (!*file) return 0;
    // Read only after the empty-name exit, so an empty name ends the call without the id being
    // checked.
    const int id = GetIntArg(state, 2, top);
    EditorGroups(*CurrentLocation()).Save(file, PlacedObjectId{id});
    return 0;
}

// The size index sets a radius of 0..5; the answer is the brush's width in vertices.
int BrushSize(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    TerrainBrushes& brush = CurrentLocation()->Brushes();
    if (NumberGiven(state, 1)) {
        const double size = lua4::ToNumber(state, 1);
        // Even sizes fall to the odd width below: 3 gives 1.00005, radius 1, width 3; 4 gives
        // 1.50005, also radius 1. Sizes under 3 end at radius 0, width 1.
        brush.radius = std::clamp(TruncateToInt((size - 0.9999) / 2), 0, TerrainBrushes::kMaxRadius);
    }
    lua4::PushNumber(state, 2 * brush.radius + 1);
    return 1;
}

struct ShapeName {
    const char* name;
    int32_t shape;
};
constexpr ShapeName kShapeNames[] = {
    {"circle", kBrushCircle},
    {"rect", kBrushSquare},
    {"line_x", kBrushRow},
    {"line_z", kBrushColumn},
};

int BrushShape(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    TerrainBrushes& brush = CurrentLocation()->Brushes();
    if (lua4::GetTop(state) >= 1 && lua4::GetType(state, 1) == lua4::kTypeString) {
        const char* name = lua4::ToString(state, 1);
        // Case is ignored, and a name outside the table leaves the shape unchanged.
        for (const ShapeName& entry : kShapeNames)
            if (EqualNoCase(name, entry.name)) brush.shape = entry.shape;
    }
    // Remains the answer when the brush's shape matches no table row.
    const char* current = "unknow";
    for (const ShapeName& entry : kShapeNames)
        if (entry.shape == brush.shape) current = entry.name;
    lua4::PushString(state, current);
    return 1;
}

int BrushSmooth(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    TerrainBrushes& brush = CurrentLocation()->Brushes();
    // A nil or missing argument keeps the current falloff; only the number 0 selects the flat one.
    if (NumberGiven(state, 1)) brush.falloff = lua4::ToNumber(state, 1) != 0 ? kBrushCosine : kBrushFlat;
    // Off is answered with nil because Lua 4 counts the number 0 as true.
    if (brush.falloff == kBrushCosine)
        lua4::PushNumber(state, 1);
    else
        lua4::PushNil(state);
    return 1;
}

const ScriptFunctionDef kEditorFunctions[] = {
    {"ComputeLights", ComputeLights}, {"LoadGroup", LoadGroup},   {"SaveGroup", SaveGroup},
    {"BrushSize", BrushSize},         {"BrushShape", BrushShape}, {"BrushSmooth", BrushSmooth},
};

}  // namespace

std::span<const ScriptFunctionDef> EditorBindingFunctions() { return kEditorFunctions; }
