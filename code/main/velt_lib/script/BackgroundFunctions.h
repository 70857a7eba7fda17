#pragma once
// Backgrounds, full-screen bitmaps, screenshots of the back buffer and cameras, for menus, loading screens
// and cutscenes.
//
// A bitmap value holds its picture and the path it was loaded from. The bitmap shown full screen
// (SetBkgBitmap) is held by the host as long as it is shown, so the collector cannot free it under the
// shell; it is let go when another is shown or the display is cleared.

#include <cstdint>
#include <span>
#include <string>

#include "script/ScriptHost.h"

struct Bitmap;
struct Camera;

// What a bitmap value points to.
struct ScriptBitmap {
    Bitmap* pBitmap = nullptr;  // one engine allocation (FreeMemory); null when none could be made
    std::string path;           // the file it was loaded from; empty for other bitmaps
};

// The bitmap the shell draws instead of the scene (null: none), and where its top-left corner goes.
extern Bitmap* fullscreenBitmap;
extern int32_t fullscreenBitmapX, fullscreenBitmapY;

// BkgFree ... BkgSetClearColor (those the background supports so far).
std::span<const ScriptFunctionDef> BackgroundScriptFunctions();
// LoadBitmap, SaveBitmap, BitmapGc ... GetScreenBitmap.
std::span<const ScriptFunctionDef> BitmapScriptFunctions();
// LoadCamera, CameraGc, SetViewport, SetCamera.
std::span<const ScriptFunctionDef> CameraScriptFunctions();

// Takes ownership of a bitmap (an engine allocation, may be null) and pushes it as a bitmap value.
void PushBitmap(lua4::State* state, Bitmap* pBitmap, const char* path);
// The bitmap value at index, or null when the value is no bitmap.
ScriptBitmap* GetScriptBitmapArg(lua4::State* state, int index);
// The bitmap at index: null when the value is no bitmap or holds none.
Bitmap* GetBitmapArg(lua4::State* state, int index);
// Bitmap values alive (made and not yet collected).
int ScriptBitmapCount();
Camera* GetCameraArg(lua4::State* state, int index);

// Saves level 0 of a bitmap as a TGA file at its own depth, in the game folder (or, when the game folder
// cannot take it, the data home). False when no file could be written.
bool SaveBitmapFile(const char* path, const Bitmap* pBitmap);
