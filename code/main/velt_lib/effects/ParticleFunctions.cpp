/*
 * Lets scripts create and drive particle generators, snow and rain, and place particle systems in
 * the world. Generators, snow and rain are pushed as tagged userdata and deleted by their tag's
 * collection method, while a placed system belongs to the registry and the script gets at most its
 * id. A script-held generator is stepped by ParUpdate, then ParFillBuffer computes its quads and
 * ParRender draws them; placed systems are stepped by the game frame. The newest snow and rain are
 * also shared through currentSnow and currentRain, which their collection methods clear again.
 */
#include "effects/ParticleFunctions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "device_api/RenderDevice.h"
#include "effects/Particle.h"
#include "effects/Weather.h"
#include "foundation/FrameClock.h"
#include "script/ScriptArgs.h"
#include "script/ScriptHost.h"

namespace {

constexpr const char* kParticleTexture = "data\\bitmap\\fx\\particle";

// The tag is compared before the cast because userdata carries no C++ type: a snow passed to
// ParUpdate would otherwise be read as a generator. A null pointer behind the right tag is an
// argument error too.
template <typename T>
T* TaggedArg(lua4::State* state, int index, int tag) {
    if (index > lua4::GetTop(state) || lua4::GetType(state, index) != lua4::kTypeUserdata ||
        lua4::Tag(state, index) != tag)
        ScriptArgError(state, index, nullptr);
    auto* p = static_cast<T*>(lua4::ToUserdata(state, index));
    if (!p) ScriptArgError(state, index, nullptr);
    return p;
}

ParticleGenerator* GeneratorArg(lua4::State* state) { return TaggedArg<ParticleGenerator>(state, 1, particleTag); }
Snow* SnowArg(lua4::State* state) { return TaggedArg<Snow>(state, 1, snowTag); }
Rain* RainArg(lua4::State* state) { return TaggedArg<Rain>(state, 1, rainTag); }

// Numbers beyond a float's range are held at its ends.
float FloatArg(lua4::State* state, int index, int top) {
    const double v = GetNumberArg(state, index, top);
    // The clamp comes before the narrowing because a double outside float's range has no defined
    // conversion: 1e300 becomes FLT_MAX. NaN has no place in an ordered range, so it bypasses the
    // clamp and stays NaN.
    return std::isnan(v) ? static_cast<float>(v) : static_cast<float>(std::clamp(v, -double(FLT_MAX), double(FLT_MAX)));
}

// A rate the spawning can end with: above 0 and finite, else an argument error.
float RateArg(lua4::State* state, int index, int top) {
    const float rate = FloatArg(state, index, top);
    // Written as !(rate > 0) so that NaN is refused along with zero and negatives. The test is on
    // the narrowed float, so 1e-50, which rounds to 0, is refused as well.
    if (!(rate > 0) || !std::isfinite(rate)) ScriptArgError(state, index, "rate must be above 0");
    return rate;
}

Vector3 VectorArgOrError(lua4::State* state, int index, int top) {
    double v[3];
    if (!lua4::IsTable(state, index) || !GetVectorArg(state, v, index, top)) ScriptArgError(state, index, nullptr);
    return ToVector3(v);
}

// ---- particles ----

int CreateParticle(lua4::State* state) {
    const int top = lua4::GetTop(state);
    if (top < 1 || lua4::GetType(state, 1) != lua4::kTypeString) ScriptArgError(state, 1, nullptr);
    bool buffers = false;
    if (top >= 2) {
        if (!lua4::IsNumber(state, 2)) ScriptArgError(state, 2, nullptr);
        // Only exactly 1 asks for quad buffers; any other number leaves them out.
        buffers = lua4::ToNumber(state, 2) == 1;
    }
    auto* generator = new ParticleGenerator;
    // Pushed first: a failing load leaves it to the collector.
    lua4::PushUserTag(state, generator, particleTag);
    generator->Load(lua4::ToString(state, 1), buffers);
    return 1;
}

int ParticleGc(lua4::State* state) {
    // The first generator owns the rest through its next pointers, so this one delete frees the
    // whole chain.
    delete static_cast<ParticleGenerator*>(lua4::ToUserdata(state, 1));
    return 0;
}

int ParStart(lua4::State* state) {
    ParticleGenerator* g = GeneratorArg(state);
    g->ResetAll(GetIntArg(state, 2, 2));
    return 0;
}

int ParUpdate(lua4::State* state) {
    const int top = lua4::GetTop(state);
    ParticleGenerator* g = GeneratorArg(state);
    const Vector3 position = VectorArgOrError(state, 2, top);
    Vector3 direction{0, 1, 0}, up{1, 0, 0};
    // Direction and up come as a pair: a call with a direction but no up vector is an argument
    // error. With neither, particles are emitted along +y with +x as up.
    if (top >= 3) {
        direction = VectorArgOrError(state, 3, top);
        up = VectorArgOrError(state, 4, top);
    }
    // Each call advances the chain by one fixed step, whatever time has really passed, so the
    // script's call rate sets the speed.
    g->Update(position, direction, up, FrameClock::kFixedStepTime);
    return 0;
}

int ParFillBuffer(lua4::State* state) {
    GeneratorArg(state)->FillBuffer();
    return 0;
}

int ParRender(lua4::State* state) {
    // Override 0 keeps the particles' own colours. The texture is whichever one is bound at the
    // time of the call.
    GeneratorArg(state)->Render(0, 255);
    return 0;
}

int ParSetOpacity(lua4::State* state) {
    ParticleGenerator* g = GeneratorArg(state);
    // Written to the first generator of the chain only, whereas ParEnable reaches each one.
    g->opacity = FloatArg(state, 2, 2);
    return 0;
}

int ParEnable(lua4::State* state) {
    ParticleGenerator* g = GeneratorArg(state);
    g->SetEnabledAll(GetNumberArg(state, 2, 2) == 1);
    return 0;
}

// The position or object name of argument 2: true with a position, false with a name.
bool PlaceArg(lua4::State* state, int top, Vector3* position) {
    if (top >= 2 && lua4::GetType(state, 2) == lua4::kTypeString) return false;
    double v[3];
    if (top < 2 || !lua4::IsTable(state, 2) || !GetVectorArg(state, v, 2, top)) ScriptArgError(state, 2, nullptr);
    *position = ToVector3(v);
    return true;
}

int AddStaticParticle(lua4::State* state) {
    const int top = lua4::GetTop(state);
    if (top < 1 || lua4::GetType(state, 1) != lua4::kTypeString) ScriptArgError(state, 1, nullptr);
    // The number is read but its value is not used; the system below gets a life of -1.
    GetNumberArg(state, 3, 3);
    Vector3 position;
    // Systems attached to named objects are not supported: nothing is made for a name.
    if (!PlaceArg(state, top, &position)) return 0;
    // Registered, so the game frame steps it and RemoveAllStaticParticles frees it.
    CreateParticleSystem(lua4::ToString(state, 1), position, -1, -1, {0, 1, 0}, kParticleTexture, true, 0, false);
    return 0;
}

int RemoveAllStaticParticles(lua4::State*) {
    // Id -1 matches any id, so this also removes CreatePartEffect's systems as long as they carry
    // the default tag 0.
    RemoveParticleSystems(-1, 0);
    return 0;
}

// Arguments are file, place, life, texture, stop time and direction, the last four optional. They
// are read before the named-object case returns, so a bad one is reported there as well.
int CreatePartEffect(lua4::State* state) {
    const int top = lua4::GetTop(state);
    if (top < 1 || lua4::GetType(state, 1) != lua4::kTypeString) ScriptArgError(state, 1, nullptr);
    Vector3 position;
    const bool placed = PlaceArg(state, top, &position);
    // Anything but a real number, nil included, means -1, so a script can skip the life and still
    // pass a texture.
    const float life = top >= 3 && lua4::GetType(state, 3) == lua4::kTypeNumber ? FloatArg(state, 3, top) : -1.0f;
    const char* texture = top >= 4 && !lua4::IsNil(state, 4) ? lua4::ToString(state, 4) : nullptr;
    if (!texture) texture = kParticleTexture;
    float stop = -1;
    Vector3 direction{0, 1, 0};
    if (top > 4) stop = FloatArg(state, 5, 5);
    if (top > 5) {
        double v[3];
        if (!GetVectorArg(state, v, 6, 6)) ScriptArgError(state, 6, nullptr);
        direction = ToVector3(v);
    }
    if (!placed) {
        lua4::PushNumber(state, 0);  // attached systems are not supported
        return 1;
    }
    ParticleSystem* system =
        CreateParticleSystem(lua4::ToString(state, 1), position, life, stop, direction, texture, true, 0, false);
    // The id is the script's only handle: the registry owns the system and may have deleted it by
    // the time the id is used again.
    lua4::PushNumber(state, system->id);
    return 1;
}

int RemovePartEffect(lua4::State* state) {
    if (lua4::GetTop(state) < 1 || !lua4::IsNumber(state, 1)) ScriptArgError(state, 1, nullptr);
    // A negative number acts as a wildcard here and removes all registered systems with tag 0, not
    // just one.
    RemoveParticleSystems(TruncateToInt(lua4::ToNumber(state, 1)), 0);
    return 0;
}

// ---- snow ----

int CreateSnow(lua4::State* state) {
    auto* snow = new Snow;
    snow->Init();
    lua4::PushUserTag(state, snow, snowTag);
    currentSnow = snow;
    return 1;
}

int SnowGc(lua4::State* state) {
    auto* snow = static_cast<Snow*>(lua4::ToUserdata(state, 1));
    // Cleared only when this is still the current snow. If a script made A and then B, collecting
    // A must leave currentSnow on B, while collecting B must not leave it dangling.
    if (snow == currentSnow) currentSnow = nullptr;
    delete snow;
    return 0;
}

int SnowStart(lua4::State* state) {
    const int top = lua4::GetTop(state);
    Snow* snow = SnowArg(state);
    const float frequency = RateArg(state, 2, top);
    const float spawnHeight = FloatArg(state, 3, top), groundHeight = FloatArg(state, 4, top);
    const float speedMin = FloatArg(state, 5, top), speedMax = FloatArg(state, 6, top);
    // The flake size may be omitted; the six arguments before it are required.
    const float size = top >= 7 ? FloatArg(state, 7, top) : 0.5f;
    snow->Start(frequency, spawnHeight, groundHeight, speedMin, speedMax, size);
    return 0;
}

int SnowSetFrequency(lua4::State* state) {
    Snow* snow = SnowArg(state);
    snow->SetFrequency(RateArg(state, 2, 2));
    return 0;
}

int SnowUpdate(lua4::State* state) {
    SnowArg(state)->Update();
    return 0;
}

int SnowRender(lua4::State* state) {
    SnowArg(state)->Render();
    return 0;
}

// ---- rain ----

int CreateRain(lua4::State* state) {
    auto* rain = new Rain;
    rain->Reset();
    lua4::PushUserTag(state, rain, rainTag);
    currentRain = rain;
    return 1;
}

int RainGc(lua4::State* state) {
    auto* rain = static_cast<Rain*>(lua4::ToUserdata(state, 1));
    // The same guard as for snow: collecting an older rain must not unset a newer one.
    if (rain == currentRain) currentRain = nullptr;
    delete rain;
    return 0;
}

int RainStart(lua4::State* state) {
    const int top = lua4::GetTop(state);
    Rain* rain = RainArg(state);
    const float rate = RateArg(state, 2, top);
    float v[6];
    // Six plain numbers from arguments 3 to 8, handed on in script order; the vector follows as
    // argument 9.
    for (int i = 0; i < 6; ++i) v[i] = FloatArg(state, 3 + i, top);
    double d[3];
    if (!GetVectorArg(state, d, 9, top)) ScriptArgError(state, 9, nullptr);
    rain->Start(rate, v[0], v[1], v[2], v[3], v[4], v[5], ToVector3(d));
    return 0;
}

int RainSetFrequency(lua4::State* state) {
    Rain* rain = RainArg(state);
    rain->SetRate(RateArg(state, 2, 2));
    return 0;
}

// Takes red, green, blue and alpha as fractions of 1 and packs them with alpha in the top byte.
// For example 1, 0.5, 0, 1 gives 255, 127, 0, 255 and so 0xFFFF7F00.
int RainSetColor(lua4::State* state) {
    const int top = lua4::GetTop(state);
    Rain* rain = RainArg(state);
    uint32_t c[4];
    for (int i = 0; i < 4; ++i) {
        const double v = GetNumberArg(state, 2 + i, top) * 255.0;
        // The mask keeps each channel inside its own byte, but values above 1 wrap instead of
        // saturating: 1.01 gives 257, which is stored as 1.
        c[i] = static_cast<uint32_t>(TruncateToInt(v)) & 0xFF;
    }
    rain->colour = c[3] << 24 | c[0] << 16 | c[1] << 8 | c[2];
    return 0;
}

int RainUpdate(lua4::State* state) {
    RainArg(state)->Update();
    return 0;
}

int RainRender(lua4::State* state) {
    RainArg(state)->Render();
    return 0;
}

// The entry with a null name is the collection method for the group's tag, so it has no name a
// script could call.
const ScriptFunctionDef kParticleFunctions[] = {
    {"CreateParticle", CreateParticle},
    {nullptr, ParticleGc},
    {"ParStart", ParStart},
    {"ParUpdate", ParUpdate},
    {"ParFillBuffer", ParFillBuffer},
    {"ParRender", ParRender},
    {"ParSetOpacity", ParSetOpacity},
    {"ParEnable", ParEnable},
    {"AddStaticParticle", AddStaticParticle},
    {"RemoveAllStaticParticles", RemoveAllStaticParticles},
    {"CreatePartEffect", CreatePartEffect},
    {"RemovePartEffect", RemovePartEffect},
};

const ScriptFunctionDef kSnowFunctions[] = {
    {"CreateSnow", CreateSnow}, {nullptr, SnowGc},
    {"SnowStart", SnowStart},   {"SnowSetFrequency", SnowSetFrequency},
    {"SnowUpdate", SnowUpdate}, {"SnowRender", SnowRender},
};

const ScriptFunctionDef kRainFunctions[] = {
    {"CreateRain", CreateRain},     {nullptr, RainGc},
    {"RainStart", RainStart},       {"RainSetFrequency", RainSetFrequency},
    {"RainSetColor", RainSetColor}, {"RainUpdate", RainUpdate},
    {"RainRender", RainRender},
};

}  // namespace

// The spans view static tables, so they stay valid for the whole run and the caller frees nothing.
std::span<const ScriptFunctionDef> ParticleScriptFunctions() { return kParticleFunctions; }
std::span<const ScriptFunctionDef> SnowScriptFunctions() { return kSnowFunctions; }
std::span<const ScriptFunctionDef> RainScriptFunctions() { return kRainFunctions; }
