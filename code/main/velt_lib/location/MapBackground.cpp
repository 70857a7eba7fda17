/*
 * Draws the location as a dimmed map with a painted quad, icons and a title over the game view.
 * Update works out eye, a point far back along the view direction, and Render draws from there, so
 * Update has to run first. Both borrow the caller's camera through FromMapCamera, which moves it,
 * runs a callback and puts it back.
 */
#include "location/MapBackground.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "foundation/Local.h"
#include "graphics/Background.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Font.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"
#include "graphics/StandardCamera.h"
#include "graphics/TextureCache.h"
#include "location/TerrainGrid.h"

namespace {
constexpr uint32_t kDimColour = 0x66000000;
constexpr uint32_t kTitleColour = 0x99FFDD99;
constexpr float kTitleScale = 0.51f;
}  // namespace

MapBackground::~MapBackground() {
    if (pTexture) textureCache.Release(pTexture);
}

void MapBackground::SetTexture(const char* name) {
    if (pTexture) {
        if (name && pTexture->name && strcasecmp(name, pTexture->name) == 0) return;
        textureCache.Release(pTexture);
        pTexture = nullptr;
    }
    if (!name || !*name) return;
    pTexture = textureCache.Get(0, name);
    LoadPendingTextures();
}

const char* MapBackground::TextureName() const { return pTexture ? pTexture->name : nullptr; }

void MapBackground::Rotate(int n) {
    // quarterTurns stays in 0..3. With n limited to three either way the sum lies in -3..6, so one
    // correction is enough: 3 + 3 gives 6, then 2; 0 - 3 gives -3, then 1.
    quarterTurns += std::clamp(n, -3, 3);
    if (quarterTurns < 0) quarterTurns += 4;
    if (quarterTurns > 3) quarterTurns -= 4;
}

void MapBackground::SetAlpha(int value) { alpha = std::clamp(value, 0, 255); }

template <typename Draw>
void MapBackground::FromMapCamera(StandardCamera& camera, Draw draw) {
    const float far = background.GetCamera().zFar;
    const Vector3 position = camera.Position();
    // The ground point in view lies mapCameraDistance from eye, so twice that (4000 for the
    // default 2000) puts it halfway to the far plane.
    background.SetFarPlane(2 * mapCameraDistance);
    camera.SetPosition(eye, false);
    draw();
    background.SetFarPlane(far);
    camera.SetPosition(position, false);
}

void MapBackground::Update(StandardCamera& camera, const std::function<void()>& chooseShown) {
    const Vector3 p = camera.Position();
    const Vector3 d = camera.Direction();
    const Vector3 probe = p + d * 100000.0f;
    // A level view never meets the ground: eye keeps its last value and needsPlacement stays set
    // for a later frame.
    if (probe.y == p.y) return;
    Vector3 ground = p;
    // Scales the long ray to where y reaches 0. From height 10 with d.y = -0.5, probe.y is -49990,
    // the factor is 10 / 50000 = 0.0002, and the point lies 20 units along d.
    if (p.y != 0) ground = p + (probe - p) * (-p.y / (probe.y - p.y));
    ground.y = 0;
    eye = ground - d * mapCameraDistance;
    if (!needsPlacement) return;
    needsPlacement = false;
    FromMapCamera(camera, chooseShown);
}

void MapBackground::Render(StandardCamera& camera, const TerrainGrid& grid, const char* name,
                           const std::function<void()>& drawIcons) {
    if (!shown || !renderDevice) return;
    Begin2D(0, 0);
    background.DrawFadeRect(kDimColour);
    End2D();
    FromMapCamera(camera, [&] {
        DrawQuad(grid);
        drawIcons();
    });
    const char* text = localTable.Get((std::string("trnName.") + name).c_str(), true);
    if (!text || !cFont) return;
    const float width = cFont->TextWidth(0, "%s", text) * kTitleScale;
    const float screenWidth = static_cast<float>(GetScreenWidth());
    const float screenHeight = static_cast<float>(GetScreenHeight());
    Vector3 at{
        static_cast<float>(background.MarginLeft()) +
            (screenWidth - static_cast<float>(background.MarginLeft() + background.MarginRight()) - width) * 0.5f,
        screenHeight - static_cast<float>(background.MarginTop()) - cFont->Height() * kTitleScale, 0};
    Begin2D(0, 0);
    DrawTextf(cFont, at, kTitleScale, kTitleScale, 0, kTitleColour, "%s", text);
    End2D();
}

void MapBackground::QuadUv(int turns, float uv[8]) {
    // The corners' coordinates run round the quad, starting one corner later per quarter turn.
    static constexpr float kCorner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        // For one turn the first corner gets (1, 0), and the mask wraps the last corner's index 4
        // back to (0, 0).
        uv[2 * i] = kCorner[(i + turns) & 3][0];
        uv[2 * i + 1] = kCorner[(i + turns) & 3][1];
    }
}

void MapBackground::DrawQuad(const TerrainGrid& grid) const {
    if (!pTexture || !renderDevice) return;
    SetBlendingString("sa 1-sa");
    SetRenderStateString("zf0 zw0 cm0");
    renderDevice->SetTexture(0, pTexture->texture);
    const Vector3 lo = grid.BoundsMin(), hi = grid.BoundsMax();
    // The cast comes before the shift because 255 << 24 does not fit a signed 32-bit int. The
    // default alpha 68 gives 0x44FFFFFF.
    const uint32_t colour = static_cast<uint32_t>(alpha) << 24 | 0xFFFFFF;
    const uint32_t colours[4] = {colour, colour, colour, colour};
    float uv[8];
    QuadUv(quarterTurns, uv);
    DrawQuadColorsUvFlipped({lo.x, 0, lo.z}, {hi.x, 0, lo.z}, {hi.x, 0, hi.z}, {lo.x, 0, hi.z}, colours, uv);
}
