#pragma once
// Small drawing helpers that scripts and the game subsystems share: the screen size, mapping points between
// world, screen and background-picture coordinates, the camera position, sprites and fonts, text drawn
// with a scale, the background's two tile passes, and PackColor, the one conversion of four float
// channels to a packed colour.

#include <cstdint>

#include "base/Math3D.h"

class Font;
class TextureSet;
struct ScreenTile;

unsigned GetScreenWidth();
unsigned GetScreenHeight();

// Through the identity world matrix: screen x, y in pixels and depth, and back.
Vector3* ProjectWorldToScreen(Vector3* out, const Vector3* world);
Vector3* UnprojectScreenToWorld(Vector3* out, const Vector3* screen);
// Background-picture pixels of the scene camera's view rectangle, shown over the screen's width and its
// height less the bottom margin. The depth is 0 in the background's coordinates.
Vector3* ScreenToBkg(Vector3* out, float x, float y);
Vector3* BkgToScreen(Vector3* out, float x, float y);
// p.z is the screen depth.
Vector3* BkgToWorld(Vector3* out, const Vector3* p);
Vector3* WorldToBkg(Vector3* out, const Vector3* p);
// The eye in world coordinates.
Vector3* GetCameraWorldPos(Vector3* out);

// A new texture set, filled from a list of names separated by "," or ";" when names is not null; those of its
// textures not loaded yet are read at once (nothing else that waits).
TextureSet* NewSprite(const char* names);
// A new font loaded from one image list and character list.
Font* NewFont(const char* files, const char* characters);

// Each channel times 255, limited to 0..255 (not a number: 0), truncated: 0xAARRGGBB.
uint32_t PackColor(float r, float g, float b, float a);

// Text scaled by scaleX, scaleY (and the font's reference screen size) with its first glyph's
// bottom-left corner at the position; at most 2047 characters are formatted, the font draws 511.
// Sets the world transform to the font's scale, sized from its reference screen to the device's, and moves the
// position into the scaled space; the transform stays set until the caller sets another.
void SetTextScaling(const Font* font, Vector3* position, float scaleX, float scaleY);
void DrawTextf(Font* font, Vector3 position, float scaleX, float scaleY, float spacing, uint32_t colour,
               const char* format, ...) __attribute__((format(printf, 7, 8)));
void DrawTextW(Font* font, Vector3 position, float scaleX, float scaleY, float spacing, uint32_t colour,
               const uint16_t* text);

// The background's tile passes around the 3D scene, as the game's render draws them. They draw while the
// global background holds tile data and no full-screen bitmap hides it. The first pass brings each visible
// cell up to date through upload: the background's tile upload (UploadScreenTile), or a test's recorder.
using TileUpload = void (*)(ScreenTile* cell, int column, int row);
void DrawBackgroundPass1(TileUpload upload);
void DrawBackgroundPass1();
void DrawBackgroundPass2();
