#include "bindings/ViewBindings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "actors/Ai.h"
#include "actors/GameSettings.h"
#include "audio/SoundSystem.h"
#include "foundation/AppState.h"
#include "gameflow/Cheats.h"
#include "gameflow/GameManager.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "graphics/Font.h"
#include "graphics/Lights.h"
#include "location/Location.h"
#include "lua4/Lua4.h"
#include "objects/Object3D.h"
#include "script/DrawFunctions.h"
#include "script/ScriptArgs.h"

namespace {

bool ViewHasNumber(lua4::State* state, int index) {
    return lua4::GetTop(state) >= index && lua4::IsNumber(state, index);
}

// A number that can stand for a level or a gain: given, and a float (not NaN, an infinity or beyond a float's
// range, which the gamma ramp and OpenAL cannot take).
bool FiniteNumberAt(lua4::State* state, int index) {
    return ViewHasNumber(state, index) && std::fabs(lua4::ToNumber(state, index)) <= std::numeric_limits<float>::max();
}

// Margins wider than any screen switch the inset view off all the same; held to this, two of them added up
// stay within an int.
constexpr int kMaxMargin = 1 << 20;

void ViewPushFlag(lua4::State* state, bool on) {
    if (on)
        lua4::PushNumber(state, 1);
    else
        lua4::PushNil(state);
}

// The text at index; anything else is the argument error.
const char* ViewTextArg(lua4::State* state, int index) {
    if (lua4::GetTop(state) < index || !lua4::IsString(state, index)) ScriptArgError(state, index, nullptr);
    return lua4::ToString(state, index);
}

// ---- view and camera ----

// Margin3D (side, [pixels]): side "L", "R", "T" or "B" (exactly) answers that margin of the scene, set first
// when pixels is 0 or more; any pixels of 0 or more re-apply the view and its camera, whatever the side.
int Margin3D(lua4::State* state) {
    const char* side = ViewTextArg(state, 1);
    const int pixels = ViewHasNumber(state, 2) ? std::min(TruncateToInt(lua4::ToNumber(state, 2)), kMaxMargin) : -1;
    static constexpr struct {
        const char* name;
        void (Background::*set)(int32_t);
        int32_t (Background::*margin)() const;
    } kSides[] = {
        {"L", &Background::SetMarginLeft, &Background::MarginLeft},
        {"R", &Background::SetMarginRight, &Background::MarginRight},
        {"T", &Background::SetMarginTop, &Background::MarginTop},
        {"B", &Background::SetMarginBottom, &Background::MarginBottom},
    };
    int results = 0;
    for (const auto& row : kSides) {
        if (std::strcmp(side, row.name) != 0) continue;
        if (pixels >= 0) (background.*row.set)(pixels);
        lua4::PushNumber(state, (background.*row.margin)());
        results = 1;
    }
    if (pixels >= 0) {
        background.ApplyMarginViewport();
        background.UpdateMarginCamera();
        if (renderDevice) background.ApplyCamera(renderDevice);
        if (CurrentLocation()) CurrentLocation()->Look().viewChanged = 1;
    }
    return results;
}

// The screen's size over a design size; a design size that gives no finite quotient (0) is the argument error.
int ScaleBy(lua4::State* state, double pixels) {
    const double design = GetNumberArg(state, 1, lua4::GetTop(state));
    const double scale = pixels / design;
    if (!std::isfinite(scale)) ScriptArgError(state, 1, "design size of 0");
    lua4::PushNumber(state, scale);
    return 1;
}
int ScaleWidth(lua4::State* state) { return ScaleBy(state, renderDevice ? renderDevice->width : 0); }
int ScaleHeight(lua4::State* state) { return ScaleBy(state, renderDevice ? renderDevice->height : 0); }

int CameraSaveNewStandardToFile(lua4::State* state) {
    const char* file = ViewTextArg(state, 1);
    if (CurrentLocation()) CurrentLocation()->Camera().SaveStandard(file);
    return 0;
}

int CameraLoadStandardFromFile(lua4::State* state) {
    const char* file = ViewTextArg(state, 1);
    if (CurrentLocation()) CurrentLocation()->Camera().LoadStandard(file);
    return 0;
}

// ScreenShot (name): a name (cut to 255 characters) for the next screenshot, an empty one keeping the last;
// the next render takes it.
int ScreenShot(lua4::State* state) {
    const char* name = ViewTextArg(state, 1);
    RequestScreenshot(name);
    return 0;
}

int ActFrameTime(lua4::State* state) {
    lua4::PushNumber(state, frameClock.actFrameTime);
    return 1;
}

// ---- display settings ----

bool HaveModeList() { return renderDevice && renderDevice->pAdapter && renderDevice->pAdapter->modes; }

// GetDisplayModes ([minimum width], [minimum height]): {w, h, b, id} of every mode at least that large, and the
// position of the current one among them (nil when it is not listed).
int GetDisplayModes(lua4::State* state) {
    if (!HaveModeList()) return 0;
    const double minWidth = ViewHasNumber(state, 1) ? TruncateToInt(lua4::ToNumber(state, 1)) : 0;
    const double minHeight = ViewHasNumber(state, 2) ? TruncateToInt(lua4::ToNumber(state, 2)) : 0;
    const AdapterInfo& adapter = *renderDevice->pAdapter;
    lua4::NewTable(state);
    int count = 0, current = 0;
    for (uint32_t i = 0; i < adapter.numModes; ++i) {
        const DisplayModeInfo& mode = adapter.modes[i];
        if (mode.width < minWidth || mode.height < minHeight) continue;
        lua4::NewTable(state);
        for (const auto& [key, value] : {std::pair<const char*, double>{"w", mode.width},
                                         {"h", mode.height},
                                         {"b", mode.bitsPerPixel},
                                         {"id", i}}) {
            lua4::PushString(state, key);
            lua4::PushNumber(state, value);
            lua4::SetTable(state, -3);
        }
        lua4::RawSetI(state, -2, ++count);
        if (static_cast<int32_t>(i) == renderDevice->mode) current = count;
    }
    if (current > 0)
        lua4::PushNumber(state, current);
    else
        lua4::PushNil(state);
    return 2;
}

int GetDisplayMode(lua4::State* state) {
    if (!renderDevice || renderDevice->mode < 0) return 0;
    lua4::PushNumber(state, renderDevice->mode);
    return 1;
}

int SetDisplayModeBinding(lua4::State* state) {
    if (!HaveModeList()) return 0;
    ChangeDisplayMode(GetIntArg(state, 1, lua4::GetTop(state)), videoFsaa, true);
    return 0;
}

// Fsaa ([on]): full-screen antialiasing asked for in the current mode; answers the request.
int Fsaa(lua4::State* state) {
    if (!HaveModeList()) return 0;
    if (ViewHasNumber(state, 1)) ChangeDisplayMode(renderDevice->mode, lua4::ToNumber(state, 1) != 0, true);
    ViewPushFlag(state, videoFsaa);
    return 1;
}

// Gamma ([base], [brightness]): either given sets both, the other kept (as is one that is no float); answers the
// fader's two values.
int Gamma(lua4::State* state) {
    const GammaFader& fader = background.Gamma();
    if (FiniteNumberAt(state, 1) || FiniteNumberAt(state, 2)) {
        const auto value = [&](int index) {
            return FiniteNumberAt(state, index) ? static_cast<float>(lua4::ToNumber(state, index))
                                                : fader.value[index - 1];
        };
        background.SetGamma(value(1), value(2));
    }
    lua4::PushNumber(state, fader.value[kGammaBase]);
    lua4::PushNumber(state, fader.value[kGammaBrightness]);
    return 2;
}

int DynamicLights(lua4::State* state) {
    if (ViewHasNumber(state, 1)) {
        const bool on = lua4::ToNumber(state, 1) != 0;
        if (on == lightManager.DynamicOff()) lightManager.EnableDynamic(on);
    }
    ViewPushFlag(state, !lightManager.DynamicOff());
    return 1;
}

int ReloadFontTextures(lua4::State* state) {
    Font* font = GetFontArg(state, 1);
    if (!font) ScriptArgError(state, 1, nullptr);
    font->ReloadTextures();
    return 0;
}

// ---- sound ----

// OpenALVolume ([gain]): the listener's gain (a value that is no float leaves it); answers it.
int OpenALVolume(lua4::State* state) {
    if (FiniteNumberAt(state, 1)) soundSystem.SetListenerGain(static_cast<float>(lua4::ToNumber(state, 1)));
    lua4::PushNumber(state, soundSystem.ListenerGain());
    return 1;
}

int SoundsClear(lua4::State*) {
    soundSystem.Clear();
    return 0;
}

// ---- game options ----

// ShadowsType ([type]): with a number the shadow type becomes it, truncated and kept within 0..4; answers
// the type.
int ShadowsType(lua4::State* state) {
    if (lua4::GetTop(state) >= 1 && lua4::IsNumber(state, 1))
        shadowType = std::clamp(TruncateToInt(lua4::ToNumber(state, 1)), 0, 4);
    lua4::PushNumber(state, shadowType);
    return 1;
}

// AiWalking ([on]): with a value, patrols and wander walks are allowed (non-zero) or not; answers 1 while
// they are, nil while not.
int AiWalking(lua4::State* state) {
    if (ViewHasNumber(state, 1)) aiWalkingEnabled = lua4::ToNumber(state, 1) != 0 ? 1 : 0;
    ViewPushFlag(state, aiWalkingEnabled != 0);
    return 1;
}

// Difficulty ([level]): with a number, the game's difficulty becomes it as a whole number (1 easy and 3 hard
// change the fighters' values; any other level leaves them as at 2); answers the difficulty.
int Difficulty(lua4::State* state) {
    const int top = lua4::GetTop(state);
    if (top >= 1 && lua4::IsNumber(state, 1)) SetDifficulty(GetIntArg(state, 1, top));
    lua4::PushNumber(state, gameSettings.difficulty);
    return 1;
}

// Cheat ([word]): the game manager's cheat of that word (a number as its text); anything else is ignored.
int Cheat(lua4::State* state) {
    if (lua4::GetTop(state) >= 1 && lua4::IsString(state, 1)) ApplyCheat(lua4::ToString(state, 1));
    return 0;
}

const ScriptFunctionDef kViewFunctions[] = {
    {"ShadowsType", ShadowsType},
    {"AiWalking", AiWalking},
    {"Difficulty", Difficulty},
    {"Cheat", Cheat},
    {"Margin3D", Margin3D},
    {"ScaleWidth", ScaleWidth},
    {"ScaleHeight", ScaleHeight},
    {"CameraSaveNewStandardToFile", CameraSaveNewStandardToFile},
    {"CameraLoadStandardFromFile", CameraLoadStandardFromFile},
    {"ScreenShot", ScreenShot},
    {"ActFrameTime", ActFrameTime},
    {"GetDisplayModes", GetDisplayModes},
    {"GetDisplayMode", GetDisplayMode},
    {"SetDisplayMode", SetDisplayModeBinding},
    {"Fsaa", Fsaa},
    {"Gamma", Gamma},
    {"DynamicLights", DynamicLights},
    {"ReloadFontTextures", ReloadFontTextures},
    {"OpenALVolume", OpenALVolume},
    {"SoundsClear", SoundsClear},
};

}  // namespace

std::span<const ScriptFunctionDef> ViewBindingFunctions() { return kViewFunctions; }
