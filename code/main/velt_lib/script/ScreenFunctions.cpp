/*
 * Gives scripts the screen's measures, maps points between coordinate systems and sets the state
 * their drawing uses. The queries and mappings work without a device too, answering 0, the
 * unchanged point or a default vector. Colours arrive as numbers from 0 to 1 and are packed into
 * bytes.
 */
#include "script/ScreenFunctions.h"

#include "device_api/RenderDevice.h"
#include "foundation/Clock.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "script/ScriptArgs.h"
#include "script/VectorFunctions.h"

// Opaque white until a script or a location sets another.
uint32_t ambientColor = 0xFFFFFFFF;

namespace {

int GetFps(lua4::State* state) {
    lua4::PushNumber(state, fpsCounter.fps);
    return 1;
}

// Answers 0 while there is no device, as do ScreenHeight and BitDepth.
int ScreenWidth(lua4::State* state) {
    lua4::PushNumber(state, renderDevice ? renderDevice->width : 0);
    return 1;
}

int ScreenHeight(lua4::State* state) {
    lua4::PushNumber(state, renderDevice ? renderDevice->height : 0);
    return 1;
}

int BitDepth(lua4::State* state) {
    lua4::PushNumber(state, renderDevice ? renderDevice->backBufferFormat.bitsPerPixel : 0);
    return 1;
}

int ReloadAllTextures(lua4::State*) {
    LoadPendingTextures();
    return 0;
}

// A point through one of the mappings; the answer is a new vector. Without a device it is the point itself.
int MapPoint(lua4::State* state, Vector3* (*map)(Vector3* out, const Vector3* in)) {
    double v[3];
    // With false for tableOnly, the point may be a table with x, y and z or three loose numbers.
    CheckVectorArg(state, v, 1, lua4::GetTop(state), false);
    Vector3 in = ToVector3(v), out = in;
    if (renderDevice) map(&out, &in);
    PushVector(state, out);
    return 1;
}

int MapWorldToScreen(lua4::State* state) { return MapPoint(state, ProjectWorldToScreen); }
int MapScreenToWorld(lua4::State* state) { return MapPoint(state, UnprojectScreenToWorld); }
int MapBkgToWorld(lua4::State* state) { return MapPoint(state, BkgToWorld); }
int MapWorldToBkg(lua4::State* state) { return MapPoint(state, WorldToBkg); }

// Screen x and y lose their fraction, while the height of the plane stays a float. Without a
// device the script still gets a vector, the default one.
int Pick(lua4::State* state) {
    int top = lua4::GetTop(state);
    int x = GetIntArg(state, 1, top);
    int y = GetIntArg(state, 2, top);
    auto height = static_cast<float>(GetNumberArg(state, 3, top));
    Vector3 out;
    if (renderDevice) PickPlanePoint(&out, x, y, height);
    PushVector(state, out);
    return 1;
}

int GetCamPos(lua4::State* state) {
    Vector3 out;
    if (renderDevice) GetCameraWorldPos(&out);
    PushVector(state, out);
    return 1;
}

const char* TextArg(lua4::State* state) {
    if (lua4::GetTop(state) < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    return lua4::ToString(state, 1);
}

// The cases need no break because ScriptArgError does not return. The reason passed ends up in
// parentheses in the script's error message.
void ReportStringError(lua4::State* state, RenderStringError error) {
    switch (error) {
    case RenderStringError::kNone: return;
    case RenderStringError::kSyntax: ScriptArgError(state, 1, "syntax");
    case RenderStringError::kSourceFactor: ScriptArgError(state, 1, "sfactor");
    case RenderStringError::kDestinationFactor: ScriptArgError(state, 1, "dfactor");
    }
}

int SetRenderState(lua4::State* state) {
    ReportStringError(state, ApplyRenderStateString(TextArg(state)));
    return 0;
}

int SetBlending(lua4::State* state) {
    ReportStringError(state, ApplyBlendingString(TextArg(state)));
    return 0;
}

// Red, green and blue (0..1) from arguments 1 to 3 as 0x00RRGGBB.
uint32_t RgbArgs(lua4::State* state, int top) {
    uint32_t rgb = 0;
    // Each round moves the earlier channels up one byte: 1, 0.5, 0 grows from 0xFF to 0xFF7F to
    // 0xFF7F00.
    for (int i = 1; i <= 3; ++i) rgb = rgb << 8 | ChannelByte(GetNumberArg(state, i, top));
    return rgb;
}

int SetAmbientLight(lua4::State* state) {
    // The alpha byte is fixed at 255, since scripts give three channels here. The colour is stored
    // even without a device, and the render state is set only when there is one.
    SetAmbientColor(0xFF000000u | RgbArgs(state, lua4::GetTop(state)));
    if (renderDevice) renderDevice->SetRenderState(kRsAmbient, ambientColor);
    return 0;
}

int SetVertexColor(lua4::State* state) {
    int top = lua4::GetTop(state);
    uint32_t rgb = RgbArgs(state, top);
    // Alpha is argument 4 and required, in contrast to RGBA, where it may be left out.
    SetDrawVertexColor(ChannelByte(GetNumberArg(state, 4, top)) << 24 | rgb);
    return 0;
}

const ScriptFunctionDef kScreenFunctions[] = {
    {"GetFPS", GetFps},
    {"ScreenWidth", ScreenWidth},
    {"ScreenHeight", ScreenHeight},
    {"BitDepth", BitDepth},
    {"ReloadAllTextures", ReloadAllTextures},
    {"MapWorldToScreen", MapWorldToScreen},
    {"MapScreenToWorld", MapScreenToWorld},
    {"MapBkgToWorld", MapBkgToWorld},
    {"MapWorldToBkg", MapWorldToBkg},
    {"Pick", Pick},
    {"GetCamPos", GetCamPos},
    {"SetRenderState", SetRenderState},
    {"SetBlending", SetBlending},
    {"SetAmbientLight", SetAmbientLight},
    {"SetVertexColor", SetVertexColor},
};

}  // namespace

std::span<const ScriptFunctionDef> ScreenScriptFunctions() { return kScreenFunctions; }
