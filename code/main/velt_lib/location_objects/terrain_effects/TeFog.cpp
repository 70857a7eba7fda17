/*
 * Builds a stack of fog layers from a definition file, advances it by the game clock and copies
 * its vertices into the shared 3D buffer for drawing. Load reads the keys, bounds the layer count,
 * sets the box and frame, builds the layers and last calls ApplyColours, which fills the vertices
 * of the layers just built. Animate and Render meet only in the layers object: one steps it, the
 * other draws the vertices it holds. The texture set is reference-counted and shared between a fog
 * and its copies.
 */
#include "location_objects/terrain_effects/TeFog.h"

#include <algorithm>
#include <cstring>

#include "device_api/RenderDevice.h"
#include "foundation/FrameClock.h"
#include "foundation/Log.h"
#include "graphics/DisplayMode.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "graphics/TextureSet.h"
#include "objects/Object3D.h"

namespace {

// The layers' corner order (right-top, left-top, left-bottom, right-bottom) in the order of the colour keys
// (left-top, right-top, right-bottom, left-bottom).
constexpr int kFogCornerOfKey[4] = {TeCommon::kRightTop, TeCommon::kLeftTop, TeCommon::kLeftBottom,
                                    TeCommon::kRightBottom};

}  // namespace

TeFog::TeFog() : TerrainEffect("TE_FOG", kTeClassFog) {
    common.telight = true;
    updateRate = TeUpdateRate::kPerStep;
}

TeFog::~TeFog() {
    if (bitmaps) bitmaps->Release();
}

bool TeFog::Load(const char* file) {
    // Giving back the earlier set first lets Load run again on the same object; the new set's one
    // reference is released by the destructor.
    if (bitmaps) bitmaps->Release();
    bitmaps = new TextureSet;
    static constexpr ParconKey<TeFog> kKeys[] = {
        {"width", [](TeFog& o, ParconCursor& c) { o.width = static_cast<float>(c.NextInt(true, 0)); }},
        {"bitmap",
         [](TeFog& o, ParconCursor& c) { o.bitmaps->textures.Append(textureCache.Get(0, c.NextString(true, ""))); }},
        {"divisions", [](TeFog& o, ParconCursor& c) { o.divisions = c.NextInt(true, 1); }},
    };
    static_assert(ParconKeysUnique(kKeys));
    ReadDefinition(file, [this](const char* key, ParconCursor& values) {
        // The fog's own keys are tried first; a key in neither list is passed over silently.
        if (ReadParconKey(kKeys, *this, key, values)) return;
        // Of the shared keys, the fog takes these.
        if (std::strcmp(key, "transparent") == 0 || std::strcmp(key, "telight") == 0 ||
            std::strcmp(key, "alwaysUpdate") == 0 || std::strncmp(key, "color", 5) == 0)
            ReadCommonKey(key, values);
    });
    LoadPendingTextures();
    // Four vertices a layer must fit the shared vertex buffer and 16-bit indices.
    if (divisions < 0 || divisions > FogLayers::kMaxLayers) {
        if (appLog)
            appLog->Printf("%s: divisions %d out of 0..%d, clamped\n", fileName.c_str(), divisions,
                           FogLayers::kMaxLayers);
        divisions = std::clamp(divisions, 0, FogLayers::kMaxLayers);
    }
    // With width 50 and 3 divisions the box runs from -50 to 50 on local x and y and from 0 to 60
    // on z, 20 for each layer.
    frame.SetBox({-width, -width, 0}, {width, width, FogLayers::kLayerSpacing * static_cast<float>(divisions)});
    frame.scale = {0, 0, 0};
    frame.position = {0, 10, 0};
    frame.direction = {0, 0, 1};
    frame.up = {0, 1, 0};
    frame.preRotation = TeFrame::StandardPreRotation();
    frame.Invalidate();
    position = frame.position;
    layers.Build(divisions, width);
    ApplyColours();
    return true;
}

void TeFog::ApplyColours() {
    TerrainEffect::ApplyColours();
    uint32_t lit[4];
    // The table is indexed by layer corner: for i = 0 it gives kRightTop, so the layers' first
    // corner takes the right-top lit colour.
    for (int i = 0; i < 4; ++i) lit[i] = common.litColours[kFogCornerOfKey[i]];
    layers.SetLitColours(lit);
    // Until the first step (and while only the editor shows it) the fog stands still in its lit colours.
    layers.SetDrawColours(0);
    layers.FillVertices(frameClock.gameTime);
}

void TeFog::Animate(float /*dt*/) {
    if (!(fxDetailFlags & kDetailTerrainEffects)) return;
    // The step takes the clock's absolute time, not a frame length, which is why dt goes unused.
    layers.Step(frameClock.gameTime);
}

void TeFog::Render(int pass, uint32_t tint) {
    if (!loadedDefinition || !renderDevice || !DetailGate()) return;
    // This comes before the pass test, so the layers receive the tint even in a pass that draws
    // nothing.
    layers.SetDrawColours(tint);
    if (pass != 1 || layers.vertices.empty()) return;
    if (bitmaps && bitmaps->Count() > 0)
        bitmaps->Bind(0);
    else
        renderDevice->SetTexture(0, 0);
    SetTwoSidedCulling(true);
    renderDevice->SetWorldMatrix(&frame.GetWorldMatrix());
    const auto count = static_cast<uint32_t>(layers.vertices.size());
    // The lock reports through first where the reserved vertices begin in the shared buffer, and
    // the draw call needs that start.
    int32_t first = 0;
    auto* v = static_cast<Vertex3D*>(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, count));
    if (!v) return;  // the buffer refused the count: nothing drawn this frame
    std::copy(layers.vertices.begin(), layers.vertices.end(), v);
    renderDevice->UnlockVertexBuffer(vertexBuffer3D);
    renderDevice->DrawIndexedPrimitive(kPrimTriangleList, vertexBuffer3D, static_cast<uint32_t>(first), count,
                                       layers.indices.data(), static_cast<uint32_t>(layers.indices.size()));
}

void TeFog::CopyClassBody(const TerrainEffect& other) {
    TerrainEffect::CopyClassBody(other);
    const auto& fog = static_cast<const TeFog&>(other);
    // The copy drops its own reference before taking one on the source's set, so each fog's
    // destructor has exactly one to release.
    if (bitmaps) bitmaps->Release();
    bitmaps = fog.bitmaps;
    if (bitmaps) bitmaps->AddRef();
    divisions = fog.divisions;
    width = fog.width;
    layers = fog.layers;
}
