// The view margins that docked windows leave around the 3D view, and the screen fade.
#include <algorithm>

#include "foundation/AppState.h"
#include "foundation/InputFrame.h"
#include "graphics/Background.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/GraphicsHooks.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"

namespace {

// Without a device both helpers give 0, so the margin setters find no inner area left and switch
// the margins off.
int32_t ScreenWidth() { return renderDevice ? renderDevice->width : 0; }
int32_t ScreenHeight() { return renderDevice ? renderDevice->height : 0; }

}  // namespace

// direction: +1 for the left margin (the cursor follows to the right), -1 for the right one. The margins are
// set by the windows' docking and the scripts, handed no input of their own: the cursor is the pass's.
void Background::SetMarginHorizontal(int32_t* pMargin, int32_t pixels, int direction) {
    // The old margin is kept only while the margins are active; -1 stands for "leave the cursor
    // alone".
    const InputFrame& input = InputFrame::Pass();
    int32_t W = ScreenWidth(), H = ScreenHeight();
    int32_t old = marginsActive ? *pMargin : -1;
    if (input.Y() < marginTop || input.Y() > H - marginBottom) old = -1;  // outside the inner band
    *pMargin = std::max(pixels, 0);
    // pMargin must point at marginLeft or marginRight, because the sum is taken from those fields
    // just after the write through it.
    marginHorizontal = marginLeft + marginRight;
    // A margin sum that leaves no width (or less) switches the margins off.
    innerWidthOn = W - marginHorizontal > 0 ? 1 : 0;
    // The height flag is the one left by the last vertical call, so the margins are active only
    // while both directions leave room.
    marginsActive = innerWidthOn && innerHeightOn ? 1 : 0;
    if (marginsActive && old >= 0) {
        // The middle of the inner area shifts by half the margin change, and the cursor goes with
        // it. A left margin growing from 100 to 200 takes the cursor from 500 to 550; the same
        // growth on the right takes it to 450.
        float moved = static_cast<float>(input.X()) + static_cast<float>(direction * (*pMargin - old)) * 0.5f;
        auto x = static_cast<int32_t>(std::clamp(moved, 0.0f, static_cast<float>(W)));
        // Tests the edge opposite the changed margin: a cursor that would land in the other margin
        // is not moved.
        bool inside = direction > 0 ? x < W - marginRight : x > marginLeft;
        if (inside) input.MoveMouse(x, input.Y(), mainWindow);
    }
    MarginsChanged();
}

// Same bookkeeping as the horizontal setter, but the cursor stays where it is. Negative values
// count as 0.
void Background::SetMarginVertical(int32_t* pMargin, int32_t pixels) {
    *pMargin = std::max(pixels, 0);
    marginVertical = marginTop + marginBottom;
    innerHeightOn = ScreenHeight() - marginVertical > 0 ? 1 : 0;
    marginsActive = innerWidthOn && innerHeightOn ? 1 : 0;
    MarginsChanged();
}

uint8_t view3DShown = 1;

// Both setters end here, after the sums and flags are up to date, since the viewport and the hook
// depend on them.
void Background::MarginsChanged() {
    ApplyMarginViewport();
    // view3DShown follows the global background alone; other instances leave it untouched.
    if (this == &background) view3DShown = marginsActive;
    if (backgroundHooks.enableLocation) backgroundHooks.enableLocation(marginsActive != 0);
}

void Background::SetMarginLeft(int32_t pixels) { SetMarginHorizontal(&marginLeft, pixels, 1); }
void Background::SetMarginRight(int32_t pixels) { SetMarginHorizontal(&marginRight, pixels, -1); }
void Background::SetMarginTop(int32_t pixels) { SetMarginVertical(&marginTop, pixels); }
void Background::SetMarginBottom(int32_t pixels) { SetMarginVertical(&marginBottom, pixels); }

void Background::ResetViewport() {
    if (!renderDevice) return;
    Viewport full{0,    0,   static_cast<uint32_t>(renderDevice->width), static_cast<uint32_t>(renderDevice->height),
                  0.0f, 1.0f};
    renderDevice->SetViewport(&full);
}

// With the margins inactive this returns early and the device keeps the viewport it had;
// ResetViewport sets the full one.
void Background::ApplyMarginViewport() {
    if (!renderDevice || !marginsActive) return;
    RenderDevice* d = renderDevice;
    // The flags date from the last setter call, so the room is measured again with the current
    // device size. A negative difference would turn into a huge unsigned width or height below.
    if (d->width - marginHorizontal <= 0 || d->height - marginVertical <= 0) return;
    Viewport inner{static_cast<uint32_t>(marginLeft),
                   static_cast<uint32_t>(marginTop),
                   static_cast<uint32_t>(d->width - marginHorizontal),
                   static_cast<uint32_t>(d->height - marginVertical),
                   0.0f,
                   1.0f};
    d->SetViewport(&inner);
    // Picking and projection work in full-screen coordinates; the inset only moves the picture.
    float w = static_cast<float>(d->width), h = static_cast<float>(d->height);
    // Maps -1..1 to pixels: at a width of 1920, x = 0 gives 960 and x = 1 gives 1920. The y scale
    // is negative because screen rows count downwards.
    d->screen.scaleX = w / 2;
    d->screen.offsetX = w / 2;
    d->screen.scaleY = -h / 2;
    d->screen.offsetY = h / 2;
}

// Reads the viewport held by the device, so the margin viewport has to be applied first.
void Background::UpdateMarginCamera() {
    if (!renderDevice || !marginsActive || renderDevice->height == 0 || renderDevice->viewport.width == 0) return;
    // The field of view grows with the inner width: at a height of 1080, a width of 1440 gives 60
    // and 1920 gives 80. The aspect here is height over width.
    cs.fov = static_cast<float>(renderDevice->viewport.width) * 45.0f / static_cast<float>(renderDevice->height);
    cs.aspect = static_cast<float>(renderDevice->viewport.height) / static_cast<float>(renderDevice->viewport.width);
}

// Stretches a point of the inset picture to full-screen coordinates. With a screen width of 1920,
// a left margin of 480 and a viewport width of 1440, x = 1200 becomes 720 / 1440 * 1920 = 960.
// Points in the margins are clamped to the nearest edge.
void Background::ScreenToImage(int32_t x, int32_t y, int32_t* pX, int32_t* pY) const {
    float W = static_cast<float>(ScreenWidth()), H = static_cast<float>(ScreenHeight());
    float w = renderDevice ? static_cast<float>(renderDevice->viewport.width) : 0;
    float h = renderDevice ? static_cast<float>(renderDevice->viewport.height) : 0;
    float fx = w > 0 ? static_cast<float>(x - marginLeft) / w * W : 0;
    float fy = h > 0 ? static_cast<float>(y - marginTop) / h * H : 0;
    *pX = static_cast<int32_t>(std::clamp(fx, 0.0f, W));
    *pY = static_cast<int32_t>(std::clamp(fy, 0.0f, H));
}

// The inverse of ScreenToImage, where 960 goes back to 480 + 720 = 1200. The result is not
// clamped, and fractions are cut off.
void Background::ImageToScreen(int32_t x, int32_t y, int32_t* pX, int32_t* pY) const {
    int32_t W = ScreenWidth(), H = ScreenHeight();
    float w = renderDevice ? static_cast<float>(renderDevice->viewport.width) : 0;
    float h = renderDevice ? static_cast<float>(renderDevice->viewport.height) : 0;
    *pX = marginLeft + (W > 0 ? static_cast<int32_t>(w * static_cast<float>(x) / static_cast<float>(W)) : 0);
    *pY = marginTop + (H > 0 ? static_cast<int32_t>(h * static_cast<float>(y) / static_cast<float>(H)) : 0);
}

// The rectangle is left, top, right, bottom with y counted from the bottom of the screen, so a top
// margin of 40 at height 1080 gives 1040. The sizes can be zero or negative when the margins fill
// the screen.
void Background::GetMargins(int32_t rect[4], int32_t size[2]) const {
    int32_t W = ScreenWidth(), H = ScreenHeight();
    rect[0] = marginLeft;
    rect[1] = H - marginTop;
    rect[2] = W - marginRight;
    rect[3] = marginBottom;
    size[0] = W - marginHorizontal;
    size[1] = H - marginVertical;
}

void Background::DrawMargins() const {
    if (!renderDevice) return;
    float W = static_cast<float>(ScreenWidth()), H = static_cast<float>(ScreenHeight());
    float left = static_cast<float>(marginLeft), right = static_cast<float>(marginRight);
    float top = static_cast<float>(marginTop), bottom = static_cast<float>(marginBottom);
    float inner = H - static_cast<float>(marginVertical);
    ApplyBlendState(nullptr, kDefaultRenderStateWord, false, nullptr);  // opaque, no texture
    struct Strip {
        bool shown;
        Vector3 corner;
        float width, height;
    };
    // The bottom and top strips take the full width and the side strips only the height between
    // them, so the corners are drawn once. Here too y starts at the bottom.
    const Strip strips[] = {
        {marginBottom > 0, {0, 0, 0}, W, bottom},
        {marginTop > 0, {0, H - top, 0}, W, top},
        {marginLeft > 0, {0, bottom, 0}, left, inner},
        {marginRight > 0, {W - right, bottom, 0}, right, inner},
    };
    for (const Strip& s : strips)
        if (s.shown) DrawQuad3D(&s.corner, s.width, s.height, 0, nullptr);
}

// A timed fade starts from the colour shown now, so calling this during a running fade causes no
// jump. The speed is the fraction per second: 2 seconds give 0.5. Zero or negative seconds set the
// colour at once.
void Background::SetFade(uint32_t argb, float seconds) {
    if (seconds > 0) {
        fadeStart = fadeColor;
        fadeTarget = argb;
        fadeProgress = 0;
        fadeSpeed = 1 / seconds;
    } else {
        fadeColor = fadeTarget = argb;
        fadeSpeed = 0;
    }
}

void Background::UpdateFade() {
    if (fadeSpeed == 0) return;
    if (fadeColor == fadeTarget) {
        fadeSpeed = 0;
        return;
    }
    // Progress advances by the frame time, so this is meant to run once per frame; a second call
    // would double the pace.
    fadeProgress += static_cast<float>(fadeSpeed * frameClock.actFrameTime);
    if (fadeProgress >= 1) {
        // The end takes the target itself, free of rounding from the blend below.
        fadeColor = fadeTarget;
        fadeSpeed = 0;
        return;
    }
    float t = std::clamp(fadeProgress, 0.0f, 1.0f);
    uint32_t colour = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Each byte, alpha included, is blended by itself. The values are signed because the
        // target may be lower: from 200 to 100 at t = 0.25 gives 175.
        auto start = static_cast<int32_t>((fadeStart >> shift) & 0xFF);
        auto target = static_cast<int32_t>((fadeTarget >> shift) & 0xFF);
        auto channel = static_cast<int32_t>(static_cast<float>(start) + static_cast<float>(target - start) * t);
        colour |= static_cast<uint32_t>(channel & 0xFF) << shift;
    }
    fadeColor = colour;
}

void Background::DrawFade() const {
    // The top byte is alpha; at zero the fade would be invisible and is skipped.
    if (fadeColor >> 24) DrawFadeRect(fadeColor);
}

void Background::DrawFadeRect(uint32_t argb) const {
    if (!renderDevice) return;
    // The colour is laid over the frame by its alpha.
    ApplyBlendState(nullptr, kDefaultRenderStateWord, true, nullptr);
    // Only the inner area is covered, so the margin strips keep their own colour during a fade.
    Vector3 corner{static_cast<float>(marginLeft), static_cast<float>(marginBottom), 0};
    DrawQuad3D(&corner, static_cast<float>(ScreenWidth() - marginHorizontal),
               static_cast<float>(ScreenHeight() - marginVertical), argb, nullptr);
}

// Both draw calls give their positions in screen pixels and therefore sit between Begin2D and
// End2D.
void DrawBackgroundOverlay() {
    if (!renderDevice) return;
    Begin2D(0, 0);
    background.DrawMargins();
    background.DrawFade();
    End2D();
}
