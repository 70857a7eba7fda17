/*
 * Binds sound, music, speech and console calls to script names in one table, which
 * SoundScriptFunctions hands out. A call reads its arguments from the Lua stack, converts them to
 * the sound manager's units, passes them on and returns the number of results it pushed. Volumes
 * come on two scales: ScriptVolume converts the scripts' 0 to 100, while VolumeArg takes
 * hundredths of a decibel as they are, and both end in ClampVolume. Too few arguments mostly mean
 * a default, a plain read or no action; CHECK and a bad position raise a script error instead.
 */
#include "script/SoundFunctions.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "audio/SoundManager.h"
#include "foundation/Console.h"
#include "platform/dsound/DirectSound.h"
#include "script/CoreFunctions.h"
#include "script/ScriptArgs.h"

namespace {

// Stands in when FadeOutMusic gets no number; it is on VolumeArg's scale, so -300 is 3 dB.
constexpr int32_t kDefaultFadeStep = -300;

// As in Lua's own API, a value that is no number reads as 0 here and raises no error.
int IntArg(lua4::State* state, int index) { return TruncateToInt(lua4::ToNumber(state, index)); }

// A volume in hundredths of a decibel, kept within the mixer's range either side of full (what lies
// beyond is silent or refused alike) before the manager adds its biases to it: a script's -1/0 would
// overflow those sums.
int32_t ClampVolume(long long volume) {
    // The minimum is negative, so its negation is the upper limit of the symmetric range.
    constexpr long long kLimit = -platform::dsound::kVolumeMin;
    return static_cast<int32_t>(std::clamp(volume, -kLimit, kLimit));
}

int32_t VolumeArg(lua4::State* state, int index) { return ClampVolume(IntArg(state, index)); }

// Multiplies in 64 bits, so the product can be compared with the int limits before it is narrowed:
// 30,000,000 x 100 is 3,000,000,000 and comes back as INT_MAX.
int32_t SaturatedProduct(long long value, int factor) {
    long long product = value * factor;
    if (product > INT_MAX) return INT_MAX;
    if (product < INT_MIN) return INT_MIN;
    return static_cast<int32_t>(product);
}

// Lua 4 has no booleans and only nil is false; a pushed 0 would count as true in a script's
// condition.
void PushFlag(lua4::State* state, bool flag) {
    if (flag)
        lua4::PushNumber(state, 1);
    else
        lua4::PushNil(state);
}

// A position argument: a table with x, y and z gives that point; one with only x and y gives the origin;
// anything else is an argument error.
Vector3 PositionArg(lua4::State* state, int index) {
    if (!lua4::IsTable(state, index)) ScriptArgError(state, index, nullptr);
    static const char* const kFields[3] = {"x", "y", "z"};
    float v[3] = {};
    bool present[3] = {};
    // GetTable replaces the pushed key with its value and SetTop(-2) drops that again, so the
    // stack is level after each round.
    for (int i = 0; i < 3; ++i) {
        lua4::PushString(state, kFields[i]);
        lua4::GetTable(state, index);
        present[i] = lua4::IsNumber(state, -1);
        v[i] = static_cast<float>(lua4::ToNumber(state, -1));
        lua4::SetTop(state, -2);
    }
    if (present[0] && present[1] && present[2]) return Vector3{v[0], v[1], v[2]};
    if (present[0] && present[1]) return Vector3{0, 0, 0};
    // No value is returned here, so ScriptArgError must not come back.
    ScriptArgError(state, index, nullptr);
}

// An assertion for scripts: a missing or nil first argument stops the call with an argument error,
// while any other value, 0 included, passes.
int Check(lua4::State* state) {
    if (lua4::GetTop(state) < 1 || lua4::IsNil(state, 1)) ScriptArgError(state, 1, nullptr);
    return 0;
}

int SoundOn(lua4::State*) {
    soundEnabled = 1;
    return 0;
}

// The flag is cleared last, so both stop calls still run with the sound state as it was.
int SoundOff(lua4::State*) {
    StopSample(-1);
    StopMusicStream();
    soundEnabled = 0;
    return 0;
}

int PlayMusic(lua4::State* state) {
    int top = lua4::GetTop(state);
    // A first argument that has no string form, such as nil, gives null, and the call then ends
    // without touching the music.
    const char* name = top >= 1 ? lua4::ToString(state, 1) : nullptr;
    if (!name) return 0;
    int repeat = top >= 2 ? IntArg(state, 2) : -1;
    // The default 0 is full volume, the same as a script's 100.
    int32_t volume = top >= 3 ? ScriptVolume(lua4::ToNumber(state, 3)) : 0;
    PlayMusicFile(name, repeat, volume);
    return 0;
}

int SetMusicVolume(lua4::State* state) {
    if (lua4::GetTop(state) >= 1) SetMusicStreamVolume(ScriptVolume(lua4::ToNumber(state, 1)));
    return 0;
}

int StopMusic(lua4::State*) {
    StopMusicStream();
    return 0;
}

int IsMusicPlaying(lua4::State* state) {
    PushFlag(state, IsMusicStreamPlaying());
    return 1;
}

// The argument is in hundredths of a decibel, not on the 0 to 100 scale of SetMusicVolume.
int FadeOutMusic(lua4::State* state) {
    FadeOutMusicStream(lua4::IsNumber(state, 1) ? VolumeArg(state, 1) : kDefaultFadeStep);
    return 0;
}

// Sets before it reads, so the result is the value in effect after the call; without a number it
// only reads.
int OutFadeMusic(lua4::State* state) {
    if (lua4::IsNumber(state, 1)) SetMusicFade(VolumeArg(state, 1));
    lua4::PushNumber(state, GetMusicFade());
    return 1;
}

int SaveLastMusic(lua4::State*) {
    SaveMusicStream();
    return 0;
}

int RestoreLastMusic(lua4::State*) {
    RestoreMusicStream();
    return 0;
}

int SetVolume(lua4::State* state) {
    if (lua4::GetTop(state) >= 2) SetSampleVolume(IntArg(state, 1), ScriptVolume(lua4::ToNumber(state, 2)));
    return 0;
}

// The script's pan is scaled by 100, so -20 is passed on as -2000; huge values saturate instead of
// wrapping.
int SetPan(lua4::State* state) {
    if (lua4::GetTop(state) >= 2) SetSamplePan(IntArg(state, 1), SaturatedProduct(IntArg(state, 2), 100));
    return 0;
}

// Shared by PlaySound and PlaySoundLooped. The third argument picks the call: a number is a
// volume, anything else must be a position table, so an explicit nil there is an argument error
// while leaving it out means full volume. Without arguments the script gets -1 as the id.
int StartSound(lua4::State* state, bool loop) {
    int top = lua4::GetTop(state);
    if (top < 1) {
        lua4::PushNumber(state, -1);
        return 1;
    }
    const char* name = lua4::ToString(state, 1);
    int8_t sampleClass = top >= 2 ? static_cast<int8_t>(IntArg(state, 2)) : 0;
    int id = -1;
    if (top >= 3 && !lua4::IsNumber(state, 3)) {
        Vector3 position = PositionArg(state, 3);
        id = PlaySampleAt(name, loop, sampleClass, position, 0, 0, 0);
    } else {
        int32_t volume = top >= 3 ? ScriptVolume(lua4::ToNumber(state, 3)) : 0;
        id = PlaySample(name, loop, sampleClass, volume, 0, 0, 0);
    }
    lua4::PushNumber(state, id);
    return 1;
}

int PlaySound(lua4::State* state) { return StartSound(state, false); }

int PlaySoundLooped(lua4::State* state) { return StartSound(state, true); }

// With no number to look up it returns no result at all, which a script's expression sees as nil,
// the same as not playing.
int IsPlaying(lua4::State* state) {
    if (!lua4::IsNumber(state, 1)) return 0;
    PushFlag(state, IsSamplePlaying(IntArg(state, 1)));
    return 1;
}

int StopSound(lua4::State* state) {
    StopSample(lua4::GetTop(state) >= 1 ? IntArg(state, 1) : -1);
    return 0;
}

// Without an argument only reads (a positive value does); a given value above 0 counts as full.
int32_t GlobalVolumeArg(lua4::State* state) {
    if (lua4::GetTop(state) < 1) return 1;
    int32_t v = VolumeArg(state, 1);
    // A positive value would be taken as a plain read, so it becomes 0 (full): 5 gives 0, -600
    // stays -600.
    return v > 0 ? 0 : v;
}

int SetGlobalVolume(lua4::State* state) {
    lua4::PushNumber(state, SetGlobalSampleVolume(GlobalVolumeArg(state)));
    return 1;
}

int SetGlobalMusicVolume(lua4::State* state) {
    lua4::PushNumber(state, SetGlobalMusicStreamVolume(GlobalVolumeArg(state)));
    return 1;
}

// Nil, a table, a missing argument and 0 all count as false.
bool NonZeroNumberArg(lua4::State* state) { return lua4::IsNumber(state, 1) && lua4::ToNumber(state, 1) != 0; }

int SetGlobalMusicFade(lua4::State* state) {
    SetMusicDuck(NonZeroNumberArg(state));
    return 0;
}

int SwapSoundChannels(lua4::State* state) {
    // Only a call without arguments leaves the setting alone; an explicit nil switches it off.
    if (lua4::GetTop(state) >= 1) swapSoundChannels = NonZeroNumberArg(state) ? 1 : 0;
    lua4::PushNumber(state, swapSoundChannels);
    return 1;
}

// The volume is in hundredths of a decibel, unlike PlaySound's; left out, it is 0, full.
int PlaySpeak(lua4::State* state) {
    int top = lua4::GetTop(state);
    if (top >= 1) PlaySpeech(lua4::ToString(state, 1), top >= 2 ? VolumeArg(state, 2) : 0);
    return 0;
}

int StopSpeak(lua4::State*) {
    StopSpeech();
    return 0;
}

int IsSpeakPlaying(lua4::State* state) {
    PushFlag(state, IsSpeechPlaying());
    return 1;
}

// The water effect of old builds: kept so that scripts calling it still run.
int NoWater(lua4::State*) { return 0; }

int Clear(lua4::State*) {
    if (console) console->Clear();
    return 0;
}

// The quoted names are what scripts call, and several may share one function, as the water names
// do. The returned span takes its length from the array, so a new entry needs no count changed.
const ScriptFunctionDef kSoundFunctions[] = {
    {"CHECK", Check},
    {"Cutscene", ScriptCutscene},
    {"Choice", ScriptChoice},
    {"PlayMusic", PlayMusic},
    {"RestoreLastMusic", RestoreLastMusic},
    {"SaveLastMusic", SaveLastMusic},
    {"IsMusicPlaying", IsMusicPlaying},
    {"StopMusic", StopMusic},
    {"FadeOutMusic", FadeOutMusic},
    {"OutFadeMusic", OutFadeMusic},
    {"SetVolume", SetVolume},
    {"SetMusicVolume", SetMusicVolume},
    {"SetPan", SetPan},
    {"PlaySound", PlaySound},
    {"IsPlaying", IsPlaying},
    {"PlaySoundLooped", PlaySoundLooped},
    {"StopSound", StopSound},
    {"SetGlobalVolume", SetGlobalVolume},
    {"SetGlobalMusicVolume", SetGlobalMusicVolume},
    {"SetGlobalMusicFade", SetGlobalMusicFade},
    {"SwapSoundChannels", SwapSoundChannels},
    {"EnableWater", NoWater},
    {"SetWaterFollow", NoWater},
    {"DisableWater", NoWater},
    {"WaterToZBuffer", NoWater},
    {"PlaySpeak", PlaySpeak},
    {"StopSpeak", StopSpeak},
    {"IsSpeakPlaying", IsSpeakPlaying},
    {"SoundOn", SoundOn},
    {"SoundOff", SoundOff},
    {"Clear", Clear},
};

}  // namespace

// 100 gives 0, 50 gives -1500 and 0 gives -3000; 500 would give 12000 and is cut to 10000. The
// value is widened before the subtraction, as an int near its minimum would overflow there and in
// the product.
int32_t ScriptVolume(double v) { return ClampVolume((static_cast<long long>(TruncateToInt(v)) - 100) * 30); }

std::span<const ScriptFunctionDef> SoundScriptFunctions() { return kSoundFunctions; }
