/*
 * Keeps a queue of coloured points that fade with time and draws them as one triangle strip.
 * AddPoint stamps each point with the life in force at that moment; Advance ages the points by the
 * frame time, drops the dead ones and then refits the bounding box; Render copies the rest into
 * the shared vertex buffer. The ribbon effect feeds the same queue: Load sets colours, life and
 * width, Start places the first pair of points, and later SetPosition calls lengthen it. The
 * direction has to be set before the position, because each pair is spread across the direction
 * held at that moment.
 */
#include "effects/PointTrail.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device_api/RenderDevice.h"
#include "foundation/Angles.h"
#include "foundation/FrameClock.h"
#include "foundation/Parcon.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"

namespace {

// Works from an inverted box (lo at 1e7, hi at -1e7), so the first point taken in sets both
// corners.
void GrowBox(Vector3& lo, Vector3& hi, const Vector3& p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
}

}  // namespace

PointTrail* PointTrail::Clone() const {
    auto* copy = new PointTrail;
    copy->CopyTrail(*this);
    return copy;
}

// Takes over the settings and the box but not the points, so a clone begins with an empty queue.
void PointTrail::CopyTrail(const PointTrail& prototype) {
    CopyFx(prototype);
    boxMin = prototype.boxMin;
    boxMax = prototype.boxMax;
    leftColor = prototype.leftColor;
    rightColor = prototype.rightColor;
    pointLife = prototype.pointLife;
}

void PointTrail::SetColors(uint32_t left, uint32_t right, float life) {
    leftColor = left;
    rightColor = right;
    pointLife = life;
}

// The alpha byte is kept apart as startAlpha because Advance overwrites the one inside color;
// fading from the stored start avoids compounding the loss frame after frame.
void PointTrail::AddPoint(const Vector3& position, uint32_t color) {
    points.push_back({position, color, static_cast<uint8_t>(color >> 24), pointLife, pointLife});
    GrowBox(boxMin, boxMax, position);
}

// The order a then b matters: the strip joins consecutive pairs, so swapping the ends of one
// segment would twist the ribbon there.
void PointTrail::AddSegment(const Vector3& a, const Vector3& b) {
    AddPoint(a, leftColor);
    AddPoint(b, rightColor);
    running = 1;
}

void PointTrail::Translate(const Vector3& offset) {
    for (Point& point : points) point.position += offset;
}

void PointTrail::Clear() { points.clear(); }

bool PointTrail::Advance() {
    const float dt = static_cast<float>(frameClock.actFrameTime);
    bool removed = false;
    for (auto it = points.begin(); it != points.end();) {
        it->timeLeft -= dt;
        if (!(it->timeLeft > 0)) {  // a life that is no number ends at once too
            it = points.erase(it);
            removed = true;
            continue;
        }
        // The alpha is the start alpha times the share of life left: start 200, life 2 and 0.5
        // left give 200 * 0.25 = 50.
        float left = it->timeLeft / it->life;
        if (!(left >= 0)) left = 0;  // a life of no length from data
        const auto alpha = static_cast<uint32_t>(static_cast<float>(it->startAlpha) * std::min(left, 1.0f));
        it->color = (it->color & 0x00FFFFFFu) | (alpha << 24);
        ++it;
    }
    // The box can only grow while points are added, so it is refitted from the survivors once
    // something has been dropped.
    if (removed) {
        boxMin = {1e7f, 1e7f, 1e7f};
        boxMax = {-1e7f, -1e7f, -1e7f};
        for (const Point& point : points) GrowBox(boxMin, boxMax, point.position);
    }
    if (points.empty()) running = 0;
    return !points.empty();
}

bool PointTrail::IsVisible() {
    if (!renderDevice) return false;
    // Points are stored in world space, so the box is tested without any object transform.
    renderDevice->SetWorldMatrix(&identityMatrix);
    return renderDevice->TestBox(&boxMin, &boxMax, 0) != 0;
}

void PointTrail::DrawBounds() {
    if (!renderDevice) return;
    renderDevice->SetWorldMatrix(&identityMatrix);
    renderDevice->SetTexture(0, 0);
    DrawBoxLines3D(&boxMin, &boxMax, 0xFFFFFFFF);
}

void PointTrail::Render(int pass, uint32_t /*tint*/) {
    if (pass != 1 || !renderDevice) return;
    SetTwoSidedCulling(true);
    // The queue runs oldest first, so beyond the cap it is the newest points that are left out.
    const int count = std::min(PointCount(), kMaxDrawnPoints);
    // A strip has no triangle before its third vertex.
    if (count < 3) return;
    renderDevice->SetWorldMatrix(&identityMatrix);
    renderDevice->SetTexture(0, 0);
    int32_t first = 0;
    auto* v =
        static_cast<Vertex3D*>(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, static_cast<uint32_t>(count)));
    if (!v) return;
    for (int i = 0; i < count; ++i) {
        const Point& point = points[static_cast<size_t>(i)];
        v[i] = {point.position.x, point.position.y, point.position.z, 0, 0, 1, point.color, 0.99f, 0.99f};
    }
    renderDevice->UnlockVertexBuffer(vertexBuffer3D);
    renderDevice->DrawPrimitive(kPrimTriangleStrip, vertexBuffer3D, static_cast<uint32_t>(first),
                                static_cast<uint32_t>(count));
}

// ---- FxWShaftEx ----

FxWShaftEx* FxWShaftEx::Clone() const {
    // The direction is not carried over; Start supplies it when the clone is placed.
    auto* copy = new FxWShaftEx;
    copy->CopyTrail(*this);
    copy->colorLeft = colorLeft;
    copy->colorRight = colorRight;
    copy->lifeTime = lifeTime;
    copy->position = position;
    copy->width = width;
    return copy;
}

void FxWShaftEx::Load(const char* fileName) {
    SetName(fileName);
    Parcon parcon;
    parcon.Parse(fileName, true);
    // Entry 0 of the root is passed over; the keyed lists are read from entry 1 on.
    for (int i = 1; parcon.root && i < parcon.root->Count(); ++i) {
        ParconCursor item((*parcon.root)[i].list);
        const char* key = item.ListName();
        if (!key) continue;
        // Both keys share the first five letters, so key[5], 'L' or 'R', tells which colour to
        // store.
        if (std::strcmp(key, "colorLeft") == 0 || std::strcmp(key, "colorRight") == 0) {
            const float r = item.NextFloat(true, 0), g = item.NextFloat(true, 0), b = item.NextFloat(true, 0),
                        a = item.NextFloat(true, 0);
            (key[5] == 'L' ? colorLeft : colorRight) = PackColor(r, g, b, a);
        } else if (std::strcmp(key, "lifeTime") == 0) {
            lifeTime = item.NextFloat(true, 0);
        } else if (std::strcmp(key, "width") == 0) {
            width = item.NextFloat(true, 0);
        }
    }
    // AddSegment reads the base class's colours and life, so the loaded values must be handed down
    // here.
    SetColors(colorLeft, colorRight, lifeTime);
}

void FxWShaftEx::SetDirection(const Vector3& d) {
    // A zero direction has no side to spread the ribbon across.
    if (d.Length() > 0 && std::isfinite(d.Length())) direction = d;
}

// Dividing by the length lets the direction have any size. With direction (0,0,2), width 3 and p
// at the origin, e is (0,0,3) and the pair lands at (3,0,0) and (-3,0,0): width is the reach to
// each side, so the ribbon is 6 across. A vertical direction puts both points on p.
void FxWShaftEx::SetPosition(const Vector3& p) {
    position = p;
    const float length = direction.Length();
    if (!(length > 0) || !std::isfinite(length)) return;
    const Vector3 e = p + direction * (width / length);
    Vector3 first = RotateAroundY(e, -90, p), second = RotateAroundY(e, 90, p);
    first.y = second.y = p.y;
    AddSegment(first, second);
}

// Shifts the existing points by the difference from the old position, which must therefore be read
// before it is replaced; no new pair is added.
void FxWShaftEx::MoveTo(const Vector3& p) {
    Translate(p - position);
    position = p;
}

bool FxWShaftEx::Resume(const SavedEffectRecord& record, Location* where) {
    Start(record.position, record.direction, where);
    return true;
}

void FxWShaftEx::Start(const Vector3& p, const Vector3& d, Location* where) {
    SetLocation(where);
    position = p;
    SetDirection(d);
    SetPosition(p);
    started = 1;
}
