// The particle, snow, rain and cloth script functions called with arbitrary arguments: the input is turned
// into a Lua 4.0 snippet of calls whose names and arguments (numbers, strings, tables, nil, the made
// userdata) the bytes choose; argument errors are the scripts' ordinary errors. Every frame the registry
// and the current weather are stepped as the game frame does.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "EffectFuzz.h"
#include "effects/ClothFunctions.h"
#include "effects/Particle.h"
#include "effects/ParticleFunctions.h"
#include "effects/Weather.h"
#include "foundation/Console.h"
#include "foundation/Exception.h"
#include "foundation/Random.h"
#include "script/ScriptHooks.h"
#include "script/ScriptHost.h"

namespace {

// A data byte modulo the table's length picks the entry, so inserting, removing or reordering
// names changes which calls a stored input makes.
const char* const kFunctions[] = {"CreateParticle",   "ParStart",          "ParUpdate",
                                  "ParFillBuffer",    "ParRender",         "ParSetOpacity",
                                  "ParEnable",        "AddStaticParticle", "RemoveAllStaticParticles",
                                  "CreatePartEffect", "RemovePartEffect",  "CreateSnow",
                                  "SnowStart",        "SnowSetFrequency",  "SnowUpdate",
                                  "SnowRender",       "CreateRain",        "RainStart",
                                  "RainSetFrequency", "RainSetColor",      "RainUpdate",
                                  "RainRender",       "ClothUpdate",       "ClothInit",
                                  "ClothCalcNormals", "ClothStop",         "ClothRender"};
constexpr int kFunctionCount = sizeof kFunctions / sizeof kFunctions[0];

// Entries are pasted unquoted into the call as Lua source, so p, s and r name the globals set by
// the first chunk, and strings carry their own quotes. 0/0 gives a NaN.
const char* const kValues[] = {"p",
                               "s",
                               "r",
                               "nil",
                               "0",
                               "1",
                               "-1",
                               "2",
                               "0.5",
                               "1e30",
                               "-1e30",
                               "0/0",
                               "800",
                               "'g.txt'",
                               "'missing.txt'",
                               "'name'",
                               "{x = 1, y = 2, z = 3}",
                               "{x = 0, y = 0, z = 0}",
                               "{}",
                               "{x = 1}",
                               "100",
                               "7"};
constexpr int kValueCount = sizeof kValues / sizeof kValues[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static EffectFuzzWorld world;
    // Static because the global console pointer keeps its address across inputs.
    static Console fuzzConsole;
    // Runs on the first input only; the hooks and registered functions then serve every later one.
    static const bool ready = [] {
        // The name must match the 'g.txt' in the value table and in the first chunk, which creates
        // p from it.
        EffectFuzzWorld::Write("g.txt",
                               "generator\nflow , 0 , 0 , 40\ninitvel , 0 , 0 , 1 , 2\n"
                               "radius , 0 , 0 , 1\nradius , 500 , 0 , 1\n");
        fuzzConsole.Init(64, 4096);
        console = &fuzzConsole;
        scriptHostHooks.functionGroups[kScriptGroupParticle] = ParticleScriptFunctions();
        scriptHostHooks.functionGroups[kScriptGroupSnow] = SnowScriptFunctions();
        scriptHostHooks.functionGroups[kScriptGroupRain] = RainScriptFunctions();
        scriptHostHooks.functionGroups[kScriptGroupCloth] = ClothScriptFunctions();
        RegisterScriptFunctions();
        return true;
    }();
    (void)ready;
    // Seeding from the input alone makes a replay start from the same random sequence; inputs of
    // equal length share it.
    SeedRand(size);
    // One chunk a call, so an argument error stops only its own call.
    std::vector<std::string> calls{"p = CreateParticle('g.txt', 1) ParStart(p, 1) s = CreateSnow() r = CreateRain()"};
    // A call needs two bytes, its function and its argument count, so a lone last byte is ignored.
    // The limit of 64 includes the creating chunk, leaving at most 63 generated calls.
    for (size_t i = 0; i + 1 < size && calls.size() < 64;) {
        const int function = data[i++] % kFunctionCount;
        const int count = data[i++] % 10;
        std::string call = std::string(kFunctions[function]) + "(";
        // Bytes 1, 2, 0, 5 give ParStart(p, 1): function 1, two arguments, values 0 and 5. When
        // the data runs out early, the call simply gets fewer arguments.
        for (int a = 0; a < count && i < size; ++a)
            call += std::string(a ? ", " : "") + kValues[data[i++] % kValueCount];
        calls.push_back(call + ")");
    }
    // Drops the globals' references, so the collection after the loop can reclaim what they held.
    calls.push_back("p = nil s = nil r = nil");
    for (const std::string& call : calls) {
        try {
            lua4::DoString(luaState, call.c_str());
        } catch (const Exception&) {}
        // Outside the try, so the frame is stepped even after a call that failed.
        UpdateParticleSystems();
        UpdateCurrentWeather();
    }
    // Must follow the chunk that clears the globals; with the clearing below it keeps one input's
    // objects from reaching the next, as the Lua state outlives the call.
    CollectScriptGarbage();
    ClearParticleSystems();
    return 0;
}
