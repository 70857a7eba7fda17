#pragma once
// Mapping between world, screen and depth coordinates with the device's current transforms, the 2D
// overlay the HUD draws in, and the per-draw switch of blending, culling and texture.

#include <cstdint>

#include "base/Math3D.h"

struct Material;
struct TextureEntry;

// The world matrix every drawing function restores; most drawing passes it to draw in world coordinates.
extern Matrix4x3 identityMatrix;

// A rectangle of screen pixels.
struct ScreenRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
static_assert(sizeof(ScreenRect) == 16);

// Screen x, y in pixels and the depth of a point, through whatever world matrix is set.
Vector3* WorldToScreen(const Vector3* world, Vector3* out);
// The inverse: the point of the world matrix's space at screen x, y and depth z.
Vector3* ScreenToWorld(const Vector3* screen, Vector3* out);
// The point of the horizontal plane y = height under the screen pixel (x, y). A view ray that runs
// parallel to the plane has no such point: the answer is then the ray's near end, moved to the height.
Vector3* PickPlanePoint(Vector3* out, int x, int y, float height);
// The eight corners of the box, (x,y,z) (x,y,Z) (X,y,Z) (X,y,z) (x,Y,z) (x,Y,Z) (X,Y,Z) (X,Y,z); with
// toCamera, in camera coordinates.
Vector3* BoxCorners(const Vector3* min, const Vector3* max, Vector3 corners[8], bool toCamera);
// The screen bounding rectangle of the box (corners behind the eye get no special treatment).
ScreenRect* BoxToScreenRect(const Vector3* min, const Vector3* max, ScreenRect* rect, Vector3 corners[8],
                            bool toCamera);
ScreenRect* BoxScreenRect(const Vector3* min, const Vector3* max, ScreenRect* rect);

// Overlay drawing in y-up pixel coordinates over width x height (0: the device's), at depth 0, with the
// depth buffer neither written nor tested, until End2D brings the scene camera back.
void Begin2D(float width, float height);
void End2D();
// Screen pixels to a unit of the 2D coordinates Begin2D set, across and up; 0 outside Begin2D and End2D.
struct Pixels2D {
    float x = 0, y = 0;
};
extern Pixels2D pixelsPer2DUnit;

// Blending, blend factors and culling from a state word (0: the material's; 0 without a material: no
// change at all), sending only what differs from renderStateWord; then the texture (the given one, else
// the material's, else none). forceAlpha blends by source alpha whatever the word says.
void ApplyBlendState(const Material* pMaterial, uint32_t stateWord, bool forceAlpha, const TextureEntry* pTexture);
