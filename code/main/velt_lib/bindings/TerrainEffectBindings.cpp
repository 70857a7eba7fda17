#include "bindings/TerrainEffectBindings.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "bindings/BindingArgs.h"
#include "foundation/Parcon.h"
#include "gameflow/GameManager.h"
#include "location/Location.h"
#include "location_objects/DiscardHeld.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/terrain_effects/TeMovingObject.h"
#include "script/ScriptArgs.h"

namespace {

// The twelve type names the function accepts, compared with case.
constexpr const char* kTerrainEffectTypes[] = {"WATERFALL",     "TORCH",           "SHAFT",      "TE_PARTICLE",
                                               "TE_ANIM",       "TE_MDL_ANIM",     "TE_PLANT",   "TE_SHOCKWAVE",
                                               "TE_WEAPONFIRE", "TE_MOVINGOBJECT", "TE_WAVEGEN", "TE_FOG"};

// Loads the definition into a new effect of any class: a terrain effect by its loader, the model-based ones
// through the creation arguments a location file would give them.
bool LoadEffectDefinition(LocationObject* object, const char* file) {
    if (auto* effect = dynamic_cast<TerrainEffect*>(object)) return effect->Load(file);
    std::string quoted;
    for (const char* c = file; *c; ++c)
        if (*c != '"' && *c != '\n' && *c != '\r') quoted += *c;
    const std::map<std::string, std::string> files{{"init", "(init \"" + quoted + "\")"}};
    Parcon parcon(MemoryFileOpener(&files));
    if (!parcon.Parse("init", false) || !parcon.root || parcon.root->Count() < 2 || !(*parcon.root)[1].list)
        return false;
    ParconCursor cursor((*parcon.root)[1].list);
    return object->CreateFromArgs(cursor);
}

// (type, file): a new terrain effect of the type from the definition, held by the editor; its id.
int CreateTerrainEffect(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    if (lua4::GetTop(state) < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    const std::string type = lua4::ToString(state, 1);
    const std::string file = lua4::GetTop(state) >= 2 && lua4::IsString(state, 2) ? lua4::ToString(state, 2) : "";
    DiscardHeldObject(*CurrentLocation());
    LocationObject* object = nullptr;
    for (const char* name : kTerrainEffectTypes)
        if (type == name) object = CreateLocationObject(name);
    RequestTimerReset();
    if (!object) return 0;
    std::unique_ptr<LocationObject> guard(object);
    object->SetLocation(CurrentLocation());
    // Without a definition the effect stays empty: it draws and animates nothing.
    if (!file.empty() && !LoadEffectDefinition(object, file.c_str())) return 0;
    const int32_t id = AddPlacedObject(CurrentLocation(), guard.release());
    CurrentLocation()->Placed().heldObject = object;
    CurrentLocation()->SetCurrentObject(object);
    lua4::PushNumber(state, id);
    return 1;
}

// The effect of the first two arguments carrying the class bit: a member of the second's group named by
// the first, else the first alone.
TeMovingObject* MovingEffectArg(lua4::State* state, uint32_t classBit) {
    LocationObject* object = ArgLocationSubObject(state, 2, 1, classBit, false);
    if (!object) object = ArgLocationObject(state, 1, true);
    if (!object || !(object->classFlags & classBit)) return nullptr;
    return dynamic_cast<TeMovingObject*>(object);
}

// (effect or member name, group object, on): with a number switches the emitter; 1 while it is on.
int EnableParticle(lua4::State* state) {
    TeMovingObject* effect = MovingEffectArg(state, kTeClassParticle);
    if (!effect) return 0;
    if (lua4::GetTop(state) >= 3 && lua4::IsNumber(state, 3)) effect->SetEnabled(lua4::ToNumber(state, 3) != 0);
    if (!effect->IsEnabled()) return 0;
    lua4::PushNumber(state, 1);
    return 1;
}

// (effect or member name, group object, on): switches the moving effect; off without argument 3.
int EnableTEObj(lua4::State* state) {
    TeMovingObject* effect = MovingEffectArg(state, kTeClassMovingObject);
    if (!effect) return 0;
    const bool on = lua4::GetTop(state) >= 3 && lua4::IsNumber(state, 3) && lua4::ToNumber(state, 3) != 0;
    effect->SetEnabled(on);
    return 0;
}

const ScriptFunctionDef kTerrainEffectFunctions[] = {
    {"CreateTerrainEffect", CreateTerrainEffect},
    {"EnableParticle", EnableParticle},
    {"EnableTEObj", EnableTEObj},
};

}  // namespace

std::span<const ScriptFunctionDef> TerrainEffectBindingFunctions() { return kTerrainEffectFunctions; }
