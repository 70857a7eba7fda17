/*
 * Lets scripts load, show, save and free backgrounds, bitmaps and cameras through three function
 * tables. A script function first checks its arguments, raising a script error on a bad one, and
 * then works on the background, the screen or the object behind the value. Bitmaps reach the
 * scripts through PushBitmap, come back through GetScriptBitmapArg and end in BitmapGc; cameras go
 * the same way from LoadCamera through GetCameraArg to CameraGc. The full-screen bitmap, its
 * origin and the reference that holds it are shared state, changed together by SetBkgBitmap and
 * read outside.
 */
#include "script/BackgroundFunctions.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "device_api/RenderDevice.h"
#include "foundation/GameFileWriter.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "graphics/Background.h"
#include "graphics/BitmapFile.h"
#include "graphics/BitmapOps.h"
#include "graphics/Camera.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/ScreenTiles.h"
#include "platform/files/PathResolver.h"
#include "script/DrawFunctions.h"
#include "script/ScriptArgs.h"

Bitmap* fullscreenBitmap = nullptr;
int32_t fullscreenBitmapX = 0, fullscreenBitmapY = 0;

namespace {

// The value of the bitmap shown full screen, held while it is shown.
int shownRef = lua4::kNoRef;
// Points to the same value that shownRef holds, so BitmapGc can tell by comparing pointers whether
// the value it frees is on display. The two must change together.
const ScriptBitmap* shownBitmap = nullptr;
// PushBitmap adds one for each value with a picture and BitmapGc takes it off; values pushed with
// a null bitmap are not counted.
int liveBitmaps = 0;

const char* PathArg(lua4::State* state, int index) {
    if (lua4::GetTop(state) < index || !lua4::IsString(state, index)) ScriptArgError(state, index, nullptr);
    return lua4::ToString(state, index);
}

// Without a device the size is 0, so a defaulted view edge falls on the opposite one.
int DeviceWidth() { return renderDevice ? renderDevice->width : 0; }
int DeviceHeight() { return renderDevice ? renderDevice->height : 0; }

// A view rectangle from arguments first .. first + 3; the right and bottom edges default to the device's
// size from the left and top.
void ReadViewport(lua4::State* state, int first, Camera* camera) {
    int top = lua4::GetTop(state);
    int x0 = GetIntArg(state, first, top);
    int y0 = GetIntArg(state, first + 1, top);
    // A far edge past the int range stays at its end.
    const auto offset = [](int from, int size) {
        // The sum is made in 64 bits because an int overflow would be undefined. A left of 100 on
        // a device 800 wide gives 900; a left of INT_MAX stays at INT_MAX.
        return static_cast<int>(std::clamp<int64_t>(int64_t{from} + size, INT_MIN, INT_MAX));
    };
    int x1 = top >= first + 2 ? GetIntArg(state, first + 2, top) : offset(x0, DeviceWidth());
    int y1 = top >= first + 3 ? GetIntArg(state, first + 3, top) : offset(y0, DeviceHeight());
    camera->viewLeft = x0;
    camera->viewTop = y0;
    camera->viewRight = x1;
    camera->viewBottom = y1;
}

// ---- the background ----

int BkgLoad(lua4::State* state) {
    const char* path = PathArg(state, 1);
    // The screen is invalidated even when the path is the one already loaded and the load below is
    // skipped.
    screen.Invalidate();
    if (std::strcmp(path, background.path) != 0) background.Load(path, renderDevice);
    return 0;
}

int BkgFree(lua4::State*) {
    background.Free();
    return 0;
}

int BkgSetViewport(lua4::State* state) {
    // This is a copy, so the background's own camera changes only through SetViewRect. The screen
    // then gets the rectangle read back from the background, not the raw arguments, which keeps
    // the two in agreement.
    Camera view = background.GetCamera();
    ReadViewport(state, 1, &view);
    background.SetViewRect(view.viewLeft, view.viewTop, view.viewRight, view.viewBottom);
    if (renderDevice) background.ApplyCamera(renderDevice);
    const Camera& cs = background.GetCamera();
    screen.SetViewport(cs.viewLeft, cs.viewTop, cs.viewRight, cs.viewBottom);
    return 0;
}

int BkgGetViewport(lua4::State* state) {
    // The caller supplies the table; its four edge fields are overwritten and the same table is
    // returned, so no new one is made.
    if (!lua4::IsTable(state, 1)) ScriptArgError(state, 1, nullptr);
    const Camera& cs = background.GetCamera();
    const struct {
        const char* name;
        int32_t value;
    } fields[] = {{"x0", cs.viewLeft}, {"y0", cs.viewTop}, {"x1", cs.viewRight}, {"y1", cs.viewBottom}};
    for (const auto& field : fields) {
        lua4::PushString(state, field.name);
        lua4::PushNumber(state, field.value);
        lua4::SetTable(state, 1);
    }
    lua4::PushValue(state, 1);
    return 1;
}

int BkgBitmapWidth(lua4::State* state) {
    lua4::PushNumber(state, background.GetCamera().sx);
    return 1;
}

int BkgBitmapHeight(lua4::State* state) {
    lua4::PushNumber(state, background.GetCamera().sy);
    return 1;
}

int BkgDraw1(lua4::State*) {
    if (renderDevice) DrawBackgroundPass1();
    return 0;
}

int BkgDraw2(lua4::State*) {
    if (renderDevice) DrawBackgroundPass2();
    return 0;
}

int BkgLoadAnimFrame(lua4::State* state) {
    int top = lua4::GetTop(state);
    const char* path = PathArg(state, 1);
    auto x = static_cast<int32_t>(GetIntArg(state, 2, top));
    auto y = static_cast<int32_t>(GetIntArg(state, 3, top));
    // A frame is one engine allocation (picture and depth), freed by the bitmap's collection method.
    PushBitmap(state, background.LoadAnimFrame(path, x, y), path);
    return 1;
}

int BkgDrawAnimFrame(lua4::State* state) {
    int top = lua4::GetTop(state);
    const ScriptBitmap* pFrame = GetScriptBitmapArg(state, 1);
    if (!pFrame) ScriptArgError(state, 1, nullptr);
    auto x = static_cast<int32_t>(GetIntArg(state, 2, top));
    auto y = static_cast<int32_t>(GetIntArg(state, 3, top));
    // A bitmap value may hold no picture, and then nothing is drawn.
    if (pFrame->pBitmap) background.DrawAnimFrame(pFrame->pBitmap, x, y);
    return 0;
}

int BkgSetClearColor(lua4::State* state) {
    uint32_t colour = 0;
    if (!GetColorArg(state, 1, &colour)) ScriptArgError(state, 1, nullptr);
    background.SetClearColor(colour);
    return 0;
}

const ScriptFunctionDef kBackgroundFunctions[] = {
    {"BkgLoad", BkgLoad},
    {"BkgFree", BkgFree},
    {"BkgSetViewport", BkgSetViewport},
    {"BkgGetViewport", BkgGetViewport},
    {"BkgBitmapWidth", BkgBitmapWidth},
    {"BkgBitmapHeight", BkgBitmapHeight},
    {"BkgDraw1", BkgDraw1},
    {"BkgDraw2", BkgDraw2},
    {"BkgLoadAnimFrame", BkgLoadAnimFrame},
    {"BkgDrawAnimFrame", BkgDrawAnimFrame},
    {"BkgSetClearColor", BkgSetClearColor},
};

// ---- bitmaps ----

Bitmap* BitmapArg(lua4::State* state, int index) {
    // Unlike GetBitmapArg, this raises a script error for a value that is no bitmap or holds none,
    // so callers use the result without checking it.
    Bitmap* pBitmap = GetBitmapArg(state, index);
    if (!pBitmap) ScriptArgError(state, index, nullptr);
    return pBitmap;
}

int LoadBitmap(lua4::State* state) {
    const char* path = PathArg(state, 1);
    Bitmap* pBitmap = LoadBitmapFile(path);
    // Full-screen bitmaps are copied straight to the back buffer, so they are kept in its format.
    if (renderDevice && !(pBitmap->format == renderDevice->backBufferFormat)) {
        Bitmap* pConverted = ConvertBitmap(pBitmap, renderDevice->backBufferFormat, 0, 0);
        // The loaded bitmap is freed only once its replacement exists. If the conversion fails,
        // the script gets the bitmap in its file format.
        if (pConverted) {
            FreeMemory(pBitmap);
            pBitmap = pConverted;
        }
    }
    PushBitmap(state, pBitmap, path);
    return 1;
}

int SaveBitmap(lua4::State* state) {
    const char* path = PathArg(state, 1);
    const Bitmap* pBitmap = BitmapArg(state, 2);
    // The outcome is dropped: the script gets no result, and a failed write shows only in the log.
    SaveBitmapFile(path, pBitmap);
    return 0;
}

int BitmapGc(lua4::State* state) {
    auto* pScriptBitmap = static_cast<ScriptBitmap*>(lua4::ToUserdata(state, 1));
    // A value pushed without a bitmap has a null pointer: there is nothing to free and it was
    // never counted.
    if (!pScriptBitmap) return 0;
    if (pScriptBitmap == shownBitmap) {
        // Only the state's end collects a shown bitmap: the shell must not draw it any more.
        fullscreenBitmap = nullptr;
        shownBitmap = nullptr;
        shownRef = lua4::kNoRef;
    }
    // The value owns its picture, so both go here: first the engine allocation, then the holder
    // made by PushBitmap.
    FreeMemory(pScriptBitmap->pBitmap);
    delete pScriptBitmap;
    --liveBitmaps;
    return 0;
}

int SetBkgBitmap(lua4::State* state) {
    ScriptBitmap* pShown = nullptr;
    if (!lua4::IsNull(state, 1)) {
        // The argument is checked before any state changes, so an error leaves the present bitmap
        // on display.
        pShown = GetScriptBitmapArg(state, 1);
        if (!pShown || !pShown->pBitmap) ScriptArgError(state, 1, nullptr);
    }
    // Each change of bitmap puts the origin back to 0, 0, so a script must call SetBkgOrigin after
    // SetBkgBitmap, not before.
    fullscreenBitmapX = fullscreenBitmapY = 0;
    // Letting go of the old value first is harmless even when the same bitmap is shown again,
    // because the argument on the stack still holds it.
    if (shownRef != lua4::kNoRef) lua4::Unref(state, shownRef);
    shownRef = lua4::kNoRef;
    shownBitmap = pShown;
    fullscreenBitmap = pShown ? pShown->pBitmap : nullptr;
    if (pShown) {
        lua4::PushValue(state, 1);
        // Ref takes the pushed copy off the stack and, being locked, keeps the value from the
        // collector until Unref.
        shownRef = lua4::Ref(state, true);
    }
    return 0;
}

int SetBkgOrigin(lua4::State* state) {
    int top = lua4::GetTop(state);
    // Both numbers are read before either is stored, so an error in the second leaves the origin
    // as it was.
    int x = GetIntArg(state, 1, top);
    int y = GetIntArg(state, 2, top);
    fullscreenBitmapX = x;
    fullscreenBitmapY = y;
    return 0;
}

int BitmapWidth(lua4::State* state) {
    lua4::PushNumber(state, BitmapArg(state, 1)->sx);
    return 1;
}

int BitmapHeight(lua4::State* state) {
    lua4::PushNumber(state, BitmapArg(state, 1)->sy);
    return 1;
}

// Turns a script number into a size without an out-of-range cast, which would be undefined: -5 and
// NaN give 0, 70000 gives 65536 and 640.9 gives 640.
uint32_t SizeArg(lua4::State* state, int index, int top) {
    double v = GetNumberArg(state, index, top);
    // Sizes beyond what a bitmap may hold are refused by the conversion.
    if (!(v > 0)) return 0;
    return v >= 65536.0 ? 65536u : static_cast<uint32_t>(v);
}

int GetScreenBitmap(lua4::State* state) {
    int top = lua4::GetTop(state);
    uint32_t w = 0, h = 0;
    // Without arguments both sizes go to the conversion as 0; with a first argument the second is
    // read as well.
    if (top >= 1) {
        w = SizeArg(state, 1, top);
        h = SizeArg(state, 2, top);
    }
    Bitmap* pBitmap = nullptr;
    Bitmap backBuffer;
    if (renderDevice && renderDevice->LockBackBuffer(&backBuffer, false)) {
        // The copy has to be made between lock and unlock, while backBuffer describes locked
        // pixels. If there is no device or the lock fails, pBitmap stays null and the script gets
        // an empty bitmap value.
        pBitmap = ConvertBitmap(&backBuffer, backBuffer.format, w, h);
        renderDevice->UnlockBackBuffer();
    }
    PushBitmap(state, pBitmap, nullptr);
    return 1;
}

const ScriptFunctionDef kBitmapFunctions[] = {
    {"LoadBitmap", LoadBitmap},     {"SaveBitmap", SaveBitmap},           {nullptr, BitmapGc},
    {"SetBkgBitmap", SetBkgBitmap}, {"SetBkgOrigin", SetBkgOrigin},       {"BitmapWidth", BitmapWidth},
    {"BitmapHeight", BitmapHeight}, {"GetScreenBitmap", GetScreenBitmap},
};

// ---- cameras ----

Camera* CameraArg(lua4::State* state, int index) {
    Camera* camera = GetCameraArg(state, index);
    if (!camera) ScriptArgError(state, index, nullptr);
    return camera;
}

int LoadCamera(lua4::State* state) {
    int top = lua4::GetTop(state);
    const char* path = PathArg(state, 1);
    int sx = 0, sy = 0;
    // The sizes are read before the camera is allocated, so an argument error here leaves nothing
    // to free.
    if (top > 1) {
        sx = GetIntArg(state, 2, top);
        sy = GetIntArg(state, 3, top);
    }
    auto* camera = new Camera;
    // Pushed first: the collector frees it should the file fail to load.
    lua4::PushUserTag(state, camera, cameraTag);
    camera->Load(path, renderDevice);
    // Set after Load, so that the script's size wins over whatever the file brought.
    if (top > 1) {
        camera->sx = sx;
        camera->sy = sy;
    }
    return 1;
}

int CameraGc(lua4::State* state) {
    if (auto* camera = static_cast<Camera*>(lua4::ToUserdata(state, 1))) {
        // Free lets go of what the camera holds before the object itself is deleted.
        camera->Free();
        delete camera;
    }
    return 0;
}

int SetViewport(lua4::State* state) {
    Camera* camera = CameraArg(state, 1);
    // Only the camera's fields change here; the device sees them when SetCamera applies the
    // camera.
    ReadViewport(state, 2, camera);
    return 0;
}

int SetCamera(lua4::State* state) {
    Camera* camera = CameraArg(state, 1);
    if (renderDevice) camera->Apply(renderDevice);
    return 0;
}

const ScriptFunctionDef kCameraFunctions[] = {
    {"LoadCamera", LoadCamera},
    {nullptr, CameraGc},
    {"SetViewport", SetViewport},
    {"SetCamera", SetCamera},
};

}  // namespace

std::span<const ScriptFunctionDef> BackgroundScriptFunctions() { return kBackgroundFunctions; }
std::span<const ScriptFunctionDef> BitmapScriptFunctions() { return kBitmapFunctions; }
std::span<const ScriptFunctionDef> CameraScriptFunctions() { return kCameraFunctions; }

void PushBitmap(lua4::State* state, Bitmap* pBitmap, const char* path) {
    if (!pBitmap) {
        // A null bitmap still becomes a value with the bitmap tag, so scripts can pass it on.
        // GetScriptBitmapArg then answers null for it, just as for a value of another type.
        lua4::PushUserTag(state, nullptr, bitmapTag);
        return;
    }
    auto* pScriptBitmap = new ScriptBitmap{pBitmap, path ? path : ""};
    ++liveBitmaps;
    lua4::PushUserTag(state, pScriptBitmap, bitmapTag);
}

ScriptBitmap* GetScriptBitmapArg(lua4::State* state, int index) {
    // Both the type and the tag must match before the cast, since a camera is userdata too and
    // would otherwise be read as a ScriptBitmap.
    if (lua4::GetType(state, index) != lua4::kTypeUserdata || lua4::Tag(state, index) != bitmapTag) return nullptr;
    return static_cast<ScriptBitmap*>(lua4::ToUserdata(state, index));
}

int ScriptBitmapCount() { return liveBitmaps; }

Bitmap* GetBitmapArg(lua4::State* state, int index) {
    const ScriptBitmap* pScriptBitmap = GetScriptBitmapArg(state, index);
    return pScriptBitmap ? pScriptBitmap->pBitmap : nullptr;
}

Camera* GetCameraArg(lua4::State* state, int index) {
    if (lua4::GetType(state, index) != lua4::kTypeUserdata || lua4::Tag(state, index) != cameraTag) return nullptr;
    return static_cast<Camera*>(lua4::ToUserdata(state, index));
}

bool SaveBitmapFile(const char* path, const Bitmap* pBitmap) {
    GameWriteOptions options;
    // The game folder takes the file where the script says; only the data home gets folders made.
    options.makeGameFolders = false;
    auto writeTga = [pBitmap](DataStream* stream) {
        // A null bitmap makes the writer answer false instead of reaching WriteTga.
        return pBitmap && WriteTga(stream, pBitmap, 0, pBitmap->format.bitsPerPixel);
    };
    GameWrite result = ReplaceGameFile(path, writeTga, nullptr, options);
    // A refusal is logged where it is decided.
    if (result == GameWrite::kFailed) appLog->Printf("SaveBitmap could not write \"%s\"\n", path ? path : "");
    // A refusal and a failure both answer false; only the failure is logged here.
    return result == GameWrite::kWritten;
}
