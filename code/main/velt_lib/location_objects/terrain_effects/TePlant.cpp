/*
 * Draws a plant in one of four shapes and makes it sway by shifting texture coordinates. Load
 * reads the definition and BuildBlades turns width, height and divisions into corners, vertices
 * and indices. From then on Animate rewrites only the u coordinates, and DrawBlades fills in the
 * colours and copies the array to the shared vertex buffer; DrawFan instead makes its vertices at
 * each draw from the blades and the current shift. A later change of width, height or divisions
 * reaches the blades only through BuildBlades.
 */
#include "location_objects/terrain_effects/TePlant.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device_api/RenderDevice.h"
#include "foundation/Angles.h"
#include "foundation/FrameClock.h"
#include "foundation/Log.h"
#include "foundation/Random.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "objects/Object3D.h"

namespace {

// The drawing colours of a blade's corners (bottom +, bottom -, top +, top -) from the key-ordered ones.
constexpr int kCornerColour[4] = {TeCommon::kRightBottom, TeCommon::kLeftBottom, TeCommon::kLeftTop,
                                  TeCommon::kRightTop};
// The texture stays 0.01 inside every edge.
constexpr float kUvLow = 0.01f, kUvHigh = 0.99f;
// The phase wraps before its float loses the sine's precision.
constexpr float kPhaseWrap = 10000000.0f;

bool On(ParconCursor& values) { return values.NextInt(true, 0) != 0; }

}  // namespace

TePlant::TePlant() : TerrainEffect("TE_PLANT", kTeClassPlant) { updateRate = TeUpdateRate::kPerFrame; }

bool TePlant::Load(const char* file) {
    // These fields are reset because a key left out of the file does not touch them; a repeated
    // Load would otherwise keep the previous angle, divisions or alwaysUpdate.
    swayPhase = 0;
    angle = 1.0f;
    divisions = 1;
    common.alwaysUpdate = false;
    for (uint32_t& colour : common.baseColours) colour = 0xFFFFFFFF;
    defaultFrameTime = FrameClock::kFixedStepTime;
    frames.BeginLoad();
    static constexpr ParconKey<TePlant> kKeys[] = {
        {"frameRate", [](TePlant& o, ParconCursor& c) { o.defaultFrameTime = FrameTimeOfRate(c.NextFloat(true, 0)); }},
        {"width", [](TePlant& o, ParconCursor& c) { o.width = static_cast<float>(c.NextInt(true, 0)); }},
        {"height", [](TePlant& o, ParconCursor& c) { o.height = static_cast<float>(c.NextInt(true, 0)); }},
        {"moveTop", [](TePlant& o, ParconCursor& c) { o.moveTop = c.NextFloat(true, 0); }},
        {"moveBottom", [](TePlant& o, ParconCursor& c) { o.moveBottom = c.NextFloat(true, 0); }},
        {"randomanim", [](TePlant& o, ParconCursor& c) { o.frames.randomOrder = On(c); }},
        {"divisions", [](TePlant& o, ParconCursor& c) { o.divisions = c.NextInt(true, 1); }},
        {"triangles", [](TePlant& o, ParconCursor& c) { o.triangles = On(c); }},
        {"billboard", [](TePlant& o, ParconCursor& c) { o.billboard = On(c); }},
        {"moveSpeed", [](TePlant& o, ParconCursor& c) { o.moveSpeed = c.NextFloat(true, 0); }},
        {"moveallTogether", [](TePlant& o, ParconCursor& c) { o.moveallTogether = On(c); }},
        {"verticalBillboard", [](TePlant& o, ParconCursor& c) { o.verticalBillboard = On(c); }},
        {"angle", [](TePlant& o, ParconCursor& c) { o.angle = c.NextFloat(true, 1); }},
    };
    static_assert(ParconKeysUnique(kKeys));
    ReadDefinition(file, [this](const char* key, ParconCursor& values) {
        // The first reader that accepts a key ends the search: the frames, then the common keys,
        // then the plant's own table.
        if (frames.ReadKey(key, values, true)) return;
        if (ReadCommonKey(key, values)) return;
        ReadParconKey(kKeys, *this, key, values);
    });
    ApplyColours();
    // A time of 0 means the frame has none of its own. Filling it in after the whole file is read
    // lets "frameRate" stand before or after the frames.
    for (float& time : frames.times)
        if (time == 0.0f) time = defaultFrameTime;
    frames.EndLoad();
    if (frames.Count() == 0 && appLog) appLog->Printf("%s: the plant has no frames; it is drawn untextured\n", file);
    // A negative or huge count would overrun the shared vertex buffer and the 16-bit indices.
    if (divisions < 0 || divisions > kMaxBlades) {
        if (appLog) appLog->Printf("%s: divisions %d out of 0..%d, clamped\n", file, divisions, kMaxBlades);
        // This must come before BuildBlades, which sizes its arrays by the count. A count of -1
        // becomes 0 and gives a plant without blades.
        divisions = std::clamp(divisions, 0, kMaxBlades);
    }
    // The shapes are tested in an order that agrees with Render, so the box fits what is drawn;
    // change both together. A single blade lies in the plane y = 0 and gets a box without depth.
    // The upright billboard's box is half as wide as the others: width 40 gives -20..20 instead of
    // -40..40.
    const float w = width, h = height;
    if (billboard || triangles)
        frame.SetBox({-w, -w, 0}, {w, w, h});
    else if (verticalBillboard)
        frame.SetBox({-w / 2, -w / 2, 0}, {w / 2, w / 2, h});
    else if (divisions < 2)
        frame.SetBox({-w, 0, 0}, {w, 0, h});
    else
        frame.SetBox({-w, -w, 0}, {w, w, h});
    frame.scale = {1, 1, 1};
    frame.direction = {0, 0, 1};
    frame.up = {0, 1, 0};
    SetPosition({0, 0, 0});
    BuildBlades();
    return true;
}

// Spreads the blades evenly over half a turn, which is enough because each one reaches through the
// axis to both sides: three blades stand at 0, 60 and 120 degrees. With no divisions the three
// arrays end up empty, and the draw methods return early on that.
void TePlant::BuildBlades() {
    const auto n = static_cast<size_t>(divisions);
    blades.assign(n, Blade{});
    vertices.assign(4 * n, Vertex3D{});
    indices.assign(6 * n, 0);
    // Same order as Blade::corners: the bottom pair has the high v, and the + side of each pair
    // the high u. Animate writes u by this order, so the two must agree.
    static constexpr float kUv[4][2] = {{kUvHigh, kUvHigh}, {kUvLow, kUvHigh}, {kUvHigh, kUvLow}, {kUvLow, kUvLow}};
    for (size_t k = 0; k < n; ++k) {
        const float a = static_cast<float>(k) * 180.0f / static_cast<float>(n) * kPi / 180.0f;
        // With two blades and width 10, blade 1 stands at 90 degrees: corner 0 is about (0, 10, 0)
        // and corner 1 about (0, -10, 0).
        const float x = width * std::cos(a), y = width * std::sin(a);
        Blade& blade = blades[k];
        blade.corners[0] = {x, y, 0};
        blade.corners[1] = {-x, -y, 0};
        blade.corners[2] = {x, y, height};
        blade.corners[3] = {-x, -y, height};
        for (size_t c = 0; c < 4; ++c) {
            const Vector3& p = blade.corners[c];
            vertices[4 * k + c] = {p.x, p.y, p.z, 0, 0, 0, 0xFFFFFFFF, kUv[c][0], kUv[c][1]};
        }
        // At the limit of 8192 blades the last base is 32764 and the highest index 32767, which
        // still fits 16 bits.
        const auto base = static_cast<uint16_t>(4 * k);
        // Two triangles share the edge between corners 1 and 2 and wind the same way; blade 1 gets
        // the indices 4, 5, 6 and 6, 5, 7.
        const uint16_t quad[6] = {base,
                                  static_cast<uint16_t>(base + 1),
                                  static_cast<uint16_t>(base + 2),
                                  static_cast<uint16_t>(base + 2),
                                  static_cast<uint16_t>(base + 1),
                                  static_cast<uint16_t>(base + 3)};
        std::copy(quad, quad + 6, indices.begin() + static_cast<std::ptrdiff_t>(6 * k));
    }
}

// moveTop and moveBottom act only as switches here: 0.5 and 3 give the same shift. With both set
// the whole picture slides; with only the top set it leans while its foot stays put.
void TePlant::Shifts(float* top, float* bottom) const {
    *top = moveTop != 0 ? swayShift : 0.0f;
    *bottom = moveBottom != 0 ? swayShift : 0.0f;
}

void TePlant::Animate(float dt) {
    if (!DetailGate()) return;
    // Plants advance by the measured frame time, not by steps.
    if (frames.Count() > 1) frames.Advance(dt);
    // The phase stands still when neither edge moves. With angle 1 the shift stays within
    // -0.05..0.05, so an upper u of 0.99 swings between 0.94 and 1.04.
    if (moveTop != 0 || moveBottom != 0) {
        swayPhase += moveSpeed * dt;
        if (swayPhase > kPhaseWrap) swayPhase -= kPhaseWrap;
        swayShift = std::sin(swayPhase) * angle * kSwayAmplitude;
    }
    // The fan asks Shifts for its offsets while drawing, so the stored vertices need no change.
    if (triangles) return;
    float top = 0, bottom = 0;
    Shifts(&top, &bottom);
    // Each u is set from its constant plus the shift, not added to the last value, so the sway
    // cannot build up from frame to frame.
    for (size_t k = 0; k + 3 < vertices.size(); k += 4) {
        vertices[k].u = kUvHigh + bottom;
        vertices[k + 1].u = kUvLow + bottom;
        vertices[k + 2].u = kUvHigh + top;
        vertices[k + 3].u = kUvLow + top;
    }
}

void TePlant::Render(int pass, uint32_t tint) {
    if (!renderDevice || !loadedDefinition || !DetailGate()) return;
    uint32_t colours[4];
    // A nonzero tint replaces all four corner colours; 0 selects the lit colours, put into vertex
    // order by kCornerColour.
    for (int i = 0; i < 4; ++i) colours[i] = tint != 0 ? tint : common.litColours[kCornerColour[i]];
    frames.Bind();
    // A transparent plant is drawn in passes 1 and 2 only; an opaque one is not filtered by pass
    // here.
    if (transparent && pass != 1 && pass != 2) return;
    SetTwoSidedCulling(true);
    const Vector3 at = GetPosition();
    // If a definition sets several shapes, the first match wins: billboard, triangles,
    // verticalBillboard, then blades. The billboard takes one colour for the whole quad.
    if (billboard) {
        renderDevice->SetWorldMatrix(&frame.GetWorldMatrix());
        DrawBillboardQuad(&at, frame.scale.x * width, frame.scale.y * height, 0, colours[0], nullptr);
    } else if (triangles) {
        renderDevice->SetWorldMatrix(&frame.GetWorldMatrix());
        DrawFan(colours);
    } else if (verticalBillboard) {
        // The quad already gets its position and scaled size as arguments; the identity keeps the
        // frame's matrix from applying them a second time. The plant's matrix is set again
        // afterwards.
        renderDevice->SetWorldMatrix(&identityMatrix);
        DrawUprightQuad(&at, frame.scale.x * width, frame.scale.y * height, colours, nullptr);
        renderDevice->SetWorldMatrix(&frame.GetWorldMatrix());
    } else {
        renderDevice->SetWorldMatrix(&frame.GetWorldMatrix());
        DrawBlades(colours);
    }
}

void TePlant::DrawBlades(const uint32_t colours[4]) {
    if (vertices.empty()) return;
    // Vertices are stored four to a blade in corner order, so vertex 6 is the top + corner of
    // blade 1 and takes colours[2].
    for (size_t k = 0; k < vertices.size(); ++k) vertices[k].color = colours[k % 4];
    const auto count = static_cast<uint32_t>(vertices.size());
    int32_t first = 0;
    // The lock reports in first where the granted range begins. The draw call gets that offset, so
    // the indices can count from 0 in every plant.
    auto* v = static_cast<Vertex3D*>(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, count));
    if (!v) return;  // the buffer refused the count: nothing drawn this frame
    std::copy(vertices.begin(), vertices.end(), v);
    renderDevice->UnlockVertexBuffer(vertexBuffer3D);
    renderDevice->DrawIndexedPrimitive(kPrimTriangleList, vertexBuffer3D, static_cast<uint32_t>(first), count,
                                       indices.data(), static_cast<uint32_t>(indices.size()));
}

// One triangle a blade, from the plant's foot to the blade's two top corners: five blades need 15
// vertices and no indices.
void TePlant::DrawFan(const uint32_t colours[4]) {
    if (blades.empty()) return;
    float top = 0, bottom = 0;
    Shifts(&top, &bottom);
    const auto count = static_cast<uint32_t>(3 * blades.size());
    int32_t first = 0;
    auto* v = static_cast<Vertex3D*>(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, count));
    if (!v) return;
    // The foot is a single point with u near the middle of the texture, and it takes the bottom
    // shift while the two upper corners take the top one.
    for (const Blade& blade : blades) {
        const Vector3& a = blade.corners[2];
        const Vector3& b = blade.corners[3];
        *v++ = {0, 0, 0, 0, 0, 0, colours[3], 0.49f + bottom, kUvHigh};
        *v++ = {a.x, a.y, a.z, 0, 0, 0, colours[1], kUvHigh + top, kUvLow};
        *v++ = {b.x, b.y, b.z, 0, 0, 0, colours[0], kUvLow + top, kUvLow};
    }
    renderDevice->UnlockVertexBuffer(vertexBuffer3D);
    renderDevice->DrawPrimitive(kPrimTriangleList, vertexBuffer3D, static_cast<uint32_t>(first), count);
}

void TePlant::CopyClassBody(const TerrainEffect& other) {
    const auto& source = static_cast<const TePlant&>(other);
    TerrainEffect::CopyClassBody(other);
    frames.ShareFrom(source.frames);
    // The copy starts at the first frame, whichever one the source is showing.
    frames.current = 0;
    width = source.width;
    height = source.height;
    moveTop = source.moveTop;
    moveBottom = source.moveBottom;
    defaultFrameTime = source.defaultFrameTime;
    divisions = source.divisions;
    triangles = source.triangles;
    billboard = source.billboard;
    verticalBillboard = source.verticalBillboard;
    moveSpeed = source.moveSpeed;
    moveallTogether = source.moveallTogether;
    angle = source.angle;
    // The finished geometry is copied by value, so the copy needs no BuildBlades and can rewrite
    // its own coordinates and colours.
    blades = source.blades;
    vertices = source.vertices;
    indices = source.indices;
    // Copies sway out of step with their source unless asked to move together.
    if (moveallTogether) {
        swayPhase = source.swayPhase;
        swayShift = source.swayShift;
    } else {
        swayPhase = static_cast<float>(RandomInt(0, 10));
        // Holds only until Animate next works out the shift from the phase; if neither edge moves,
        // Shifts ignores it.
        swayShift = static_cast<float>(RandomInt(0, 10));
    }
}
