/*
 * Draws a flat textured ring whose vertices are made anew at every draw. Load takes the frames,
 * radius and thickness from the definition and sets the scale and box. Animate advances only the
 * flip-book; the scrolling keeps no state, because FillRing derives it from the game time. Render
 * chooses the colours, binds the current frame and lets FillRing write straight into the locked
 * vertex buffer.
 */
#include "location_objects/terrain_effects/TeShockWave.h"

#include <cmath>
#include <cstring>

#include "device_api/RenderDevice.h"
#include "device_api/Vertex.h"
#include "foundation/FrameClock.h"
#include "graphics/DisplayMode.h"
#include "graphics/RenderStates.h"
#include "location_objects/terrain_effects/TeDrawnEffect.h"

TeShockWave::TeShockWave() : TerrainEffect("TE_SHOCKWAVE", kTeClassShockWave) { updateRate = TeUpdateRate::kPerFrame; }

bool TeShockWave::Load(const char* file) {
    frames.BeginLoad();
    defaultFrameTime = FrameClock::kFixedStepTime;
    static constexpr ParconKey<TeShockWave> kKeys[] = {
        {"frameRate",
         [](TeShockWave& o, ParconCursor& c) { o.defaultFrameTime = FrameTimeOfRate(c.NextFloat(true, 0)); }},
        {"randomanim", [](TeShockWave& o, ParconCursor& c) { o.frames.randomOrder = c.NextInt(true, 0) != 0; }},
        {"moveDown", [](TeShockWave& o, ParconCursor& c) { o.moveDown = c.NextFloat(true, 0); }},
        {"moveSide", [](TeShockWave& o, ParconCursor& c) { o.moveSide = c.NextFloat(true, 0); }},
        {"size", [](TeShockWave& o, ParconCursor& c) { o.outerRadius = c.NextFloat(true, 0); }},
        {"thickness", [](TeShockWave& o, ParconCursor& c) { o.thickness = c.NextFloat(true, 0); }},
    };
    static_assert(ParconKeysUnique(kKeys));
    ReadDefinition(file, [this](const char* key, ParconCursor& values) {
        // The || stops at the first reader that takes the key, so the table sees only what both
        // have left.
        if (frames.ReadKey(key, values, false) || ReadCommonKey(key, values)) return;
        ReadParconKey(kKeys, *this, key, values);
    });
    // Done after reading, so the default is final wherever "frameRate" stands in the file.
    for (float& time : frames.times)
        if (time == 0.0f) time = defaultFrameTime;
    frames.EndLoad();
    // The radius is in local units: size 5 at this scale puts the outer edge 50 from the centre.
    frame.scale = {10, 10, 10};
    frame.position = position = {0, 0, 0};
    frame.direction = {0, 0, 1};
    frame.up = {0, 1, 0};
    ApplyColours();
    // Needs the radius, so it follows the reading. The ring itself lies in the box's z = 0 face.
    frame.SetBox({-outerRadius, -outerRadius, -0.2f}, {outerRadius, outerRadius, 0});
    frame.Invalidate();
    return true;
}

void TeShockWave::Animate(float /*dt*/) {
    // A fixed step per call, whatever the frame took: the flip-book runs at the update rate.
    if (frames.Count() >= 2) frames.Advance(FrameClock::kFixedStepTime);
}

// The caller must provide room for kVertices entries; nothing here checks it.
void TeShockWave::FillRing(Vertex3D* out, const uint32_t colours[4], double t) const {
    // Multiplied in double and narrowed afterwards: moveSide 0.5 at time 10 shifts u by 5
    // textures.
    const float u = static_cast<float>(moveSide * t), v = static_cast<float>(moveDown * t);
    // Thickness is measured inwards: size 5 and thickness 2 leave an inner radius of 3.
    const float outer = outerRadius, inner = outerRadius - thickness;
    constexpr float kStep = 360.0f / kSegments;
    // A segment covers 12 degrees, so segment 5 stands at 60 degrees and radius 10 gives about (5,
    // 8.66, 0).
    auto at = [](float radius, int segment) {
        const float a = static_cast<float>(segment) * kStep * 3.14159265f / 180.0f;
        return Vector3{radius * std::cos(a), radius * std::sin(a), 0};
    };
    auto put = [&out](const Vector3& p, uint32_t colour, float pu, float pv) {
        *out++ = {p.x, p.y, p.z, 0, 0, 0, colour, pu, pv};
    };
    for (int s = 0; s < kSegments; ++s) {
        // For the last segment s + 1 is 30, or 360 degrees, which closes the ring on its start.
        const Vector3 i0 = at(inner, s), o0 = at(outer, s), i1 = at(inner, s + 1), o1 = at(outer, s + 1);
        // Two triangles share the edge from o0 to i1. u grows by 1 across the segment and v by 1
        // from the outer edge to the inner one, so neighbours meet at whole textures.
        put(i0, colours[TeCommon::kRightBottom], u, v + 1);
        put(o0, colours[TeCommon::kLeftTop], u, v);
        put(i1, colours[TeCommon::kLeftBottom], u + 1, v + 1);
        put(o0, colours[TeCommon::kLeftTop], u, v);
        put(o1, colours[TeCommon::kRightTop], u + 1, v);
        put(i1, colours[TeCommon::kLeftBottom], u + 1, v + 1);
    }
}

void TeShockWave::Render(int pass, uint32_t tint) {
    if (!renderDevice || !loadedDefinition || hidden) return;
    if (!TeDrawsInPass(transparent, pass)) return;
    uint32_t colours[4];
    // No reordering is needed, since FillRing picks its colours by the TeCommon corner constants.
    for (int i = 0; i < 4; ++i) colours[i] = tint != 0 ? tint : common.litColours[i];
    SetTwoSidedCulling(true);
    renderDevice->SetWorldMatrix(&frame.GetWorldMatrix());
    // An empty frame list has nothing to bind: the ring is drawn without a texture.
    if (!frames.Bind()) LogNoFramesOnce(GetClassName(), fileName);
    int32_t first = 0;
    auto* v = static_cast<Vertex3D*>(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, kVertices));
    if (!v) return;  // a refused lock skips the ring this frame
    // Writes 30 * 6 = 180 vertices, exactly the count locked above; both come from kSegments and
    // must stay equal.
    FillRing(v, colours, frameClock.gameTime);
    renderDevice->UnlockVertexBuffer(vertexBuffer3D);
    renderDevice->DrawPrimitive(kPrimTriangleList, vertexBuffer3D, static_cast<uint32_t>(first), kVertices);
}

void TeShockWave::CopyClassBody(const TerrainEffect& other) {
    TerrainEffect::CopyClassBody(other);
    const auto& source = static_cast<const TeShockWave&>(other);
    // No geometry is stored, so the frames and settings are enough for the copy to draw itself.
    frames.ShareFrom(source.frames);
    moveDown = source.moveDown;
    moveSide = source.moveSide;
    outerRadius = source.outerRadius;
    thickness = source.thickness;
    defaultFrameTime = source.defaultFrameTime;
}
