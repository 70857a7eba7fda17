/*
 * Wraps the render device, the background and the fonts in plain calls. The mapping functions meet
 * in screen pixels: background to world scales to the screen and then unprojects, and world to
 * background runs the other way. The projections and the camera position set the identity world
 * matrix and leave it set; scaled text replaces it while it draws and then puts identity back.
 * Pass 1 of the background updates the tiles that pass 2 draws, so it goes first.
 */
#include "graphics/DrawHelpers.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <memory>

#include "foundation/Paths.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "graphics/Font.h"
#include "graphics/GraphicsHooks.h"
#include "graphics/Projection.h"
#include "graphics/ScreenTiles.h"
#include "graphics/TextureCache.h"
#include "graphics/TextureSet.h"

unsigned GetScreenWidth() { return static_cast<unsigned>(renderDevice->width); }

unsigned GetScreenHeight() { return static_cast<unsigned>(renderDevice->height); }

Vector3* ProjectWorldToScreen(Vector3* out, const Vector3* world) {
    renderDevice->SetWorldMatrix(&identityMatrix);
    return WorldToScreen(world, out);
}

Vector3* UnprojectScreenToWorld(Vector3* out, const Vector3* screenPoint) {
    renderDevice->SetWorldMatrix(&identityMatrix);
    return ScreenToWorld(screenPoint, out);
}

namespace {

// Screen pixels per background pixel of the scene camera's view rectangle. Its sides are counted wider than
// an int: a script may set any edges, as far apart as the whole int range.
void BkgScale(float* pScaleX, float* pScaleY) {
    // A view from 0 to 800 on a device 1600 pixels wide gives a scale of 2. The two edges of a
    // side must differ, since their distance is the divisor.
    const Camera& cs = background.cs;
    const auto span = [](int32_t from, int32_t to) { return static_cast<float>(int64_t{to} - int64_t{from}); };
    *pScaleX = static_cast<float>(renderDevice->width) / span(cs.viewLeft, cs.viewRight);
    *pScaleY = static_cast<float>(renderDevice->height - backgroundBottomMargin) / span(cs.viewTop, cs.viewBottom);
}

}  // namespace

Vector3* ScreenToBkg(Vector3* out, float x, float y) {
    float sx = 0, sy = 0;
    BkgScale(&sx, &sy);
    // Undoes BkgToScreen: at scale 2 with viewLeft 100, screen x 400 becomes 400 / 2 + 100 = 300.
    out->Set(x / sx + static_cast<float>(background.cs.viewLeft), y / sy + static_cast<float>(background.cs.viewTop),
             0);
    return out;
}

Vector3* BkgToScreen(Vector3* out, float x, float y) {
    float sx = 0, sy = 0;
    BkgScale(&sx, &sy);
    out->Set((x - static_cast<float>(background.cs.viewLeft)) * sx,
             (y - static_cast<float>(background.cs.viewTop)) * sy, 0);
    return out;
}

Vector3* BkgToWorld(Vector3* out, const Vector3* p) {
    Vector3 s;
    BkgToScreen(&s, p->x, p->y);
    s.z = p->z;
    return UnprojectScreenToWorld(out, &s);
}

Vector3* WorldToBkg(Vector3* out, const Vector3* p) {
    Vector3 s;
    ProjectWorldToScreen(&s, p);
    return ScreenToBkg(out, s.x, s.y);
}

Vector3* GetCameraWorldPos(Vector3* out) {
    renderDevice->SetWorldMatrix(&identityMatrix);
    renderDevice->UpdateScreenToWorld();
    *out = renderDevice->cameraToWorld.t;
    return out;
}

TextureSet* NewSprite(const char* names) {
    auto* pSet = new TextureSet;
    // Null names give an empty set rather than null; either way the caller owns the result.
    if (!names) return pSet;
    // The frames are read with everything else queued, at the next LoadPendingTextures.
    pSet->Parse(names);
    return pSet;
}

Font* NewFont(const char* files, const char* characters) {
    // A picture that does not load throws: the font goes with it.
    auto font = std::make_unique<Font>();
    font->Load(files, characters);
    return font.release();
}

uint32_t PackColor(float r, float g, float b, float a) {
    // Truncates rather than rounds: 0.5 gives 127.5 and so 127. The range is tested before the
    // cast because converting an out-of-range float to an integer is undefined.
    auto channel = [](float v) -> uint32_t {
        float scaled = v * 255.0f;
        if (!(scaled >= 0)) return 0;  // below 0, or not a number
        if (scaled > 255) return 255;
        return static_cast<uint32_t>(scaled) & 0xFF;
    };
    return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

namespace {

constexpr size_t kTextBufferSize = 2048;

}  // namespace

void SetTextScaling(const Font* font, Vector3* position, float scaleX, float scaleY) {
    const float sx = font->ScaleX(scaleX), sy = font->ScaleY(scaleY);
    // The world transform multiplies the position again, so it is divided here to stay in place: x
    // 100 at scale 2 becomes 50 and is drawn at 100. Neither scale may be 0.
    position->x /= sx;
    position->y /= sy;
    Matrix4x3 scaling;
    scaling.m[0][0] = sx;
    scaling.m[1][1] = sy;
    scaling.m[2][2] = 1;
    Matrix4x3 world;
    Matrix4x3::Multiply(world, identityMatrix, scaling);
    renderDevice->SetWorldMatrix(&world);
}

namespace {

// The font's drawing under a scale, sized from the font's reference screen to the device's.
class ScaledText {
public:
    ScaledText(const Font* font, Vector3* pPosition, float scaleX, float scaleY) {
        SetTextScaling(font, pPosition, scaleX, scaleY);
    }
    // Without this, later drawing that sets no transform of its own would come out scaled.
    ~ScaledText() { renderDevice->SetWorldMatrix(&identityMatrix); }
    ScaledText(const ScaledText&) = delete;
    ScaledText& operator=(const ScaledText&) = delete;
};

}  // namespace

void DrawTextf(Font* font, Vector3 position, float scaleX, float scaleY, float spacing, uint32_t colour,
               const char* format, ...) {
    char text[kTextBufferSize];
    va_list args;
    va_start(args, format);
    FormatTextV(text, sizeof text, format, args);
    va_end(args);
    // Must come before the draw, as it moves the local copy of the position into the scaled space.
    // The finished text then goes through "%s", so a percent sign in it is not read as a format
    // again.
    ScaledText scaled(font, &position, scaleX, scaleY);
    font->DrawText(&position, spacing, colour, "%s", text);
}

void DrawTextW(Font* font, Vector3 position, float scaleX, float scaleY, float spacing, uint32_t colour,
               const uint16_t* text) {
    ScaledText scaled(font, &position, scaleX, scaleY);
    font->DrawTextUnicode(&position, spacing, colour, text);
}

namespace {

bool TilesShown() {
    // An unset hook counts as no bitmap shown.
    return !old2dMode && !background.tileData.empty() &&
           !(backgroundHooks.fullscreenBitmapShown && backgroundHooks.fullscreenBitmapShown());
}

}  // namespace

void DrawBackgroundPass1() { DrawBackgroundPass1(UploadScreenTile); }

void DrawBackgroundPass1(TileUpload upload) {
    if (TilesShown()) screen.ForEachVisible(upload, -background.cs.viewLeft, -background.cs.viewTop);
    renderDevice->SetWorldMatrix(&identityMatrix);
    // Runs even when no tiles are shown, and with the identity transform already set.
    if (backgroundPassHooks.fillParticleBuffers) backgroundPassHooks.fillParticleBuffers();
}

void DrawBackgroundPass2() {
    if (TilesShown()) screen.DrawVisible();
    renderDevice->SetWorldMatrix(&identityMatrix);
}
