/*
 * Draws a textured tube along the path the effect travels. SetPosition lays a new ring of points,
 * Advance ages the rings, recolours them and drops the expired ones from the old end, and Render
 * sends the remaining ones as one triangle list. The rings lie oldest first, and the index list
 * assumes that layout, so it is rebuilt whenever the number of rings changes. Start and Resume lay
 * the first ring themselves.
 */
#include "effects/FxTube.h"

#include <algorithm>
#include <cmath>

#include "device_api/RenderDevice.h"
#include "effects/EffectKeys.h"
#include "effects/SpriteTrail.h"
#include "foundation/Angles.h"
#include "foundation/FrameClock.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"

namespace {

// With this limit the highest vertex index is 32767, which fits the 16-bit indices.
constexpr int kBufferVertices = 32768;

}  // namespace

// Copies the settings but no rings, so the copy begins its own trail.
FxTube* FxTube::Clone() const {
    auto* copy = new FxTube;
    copy->CopyFx(*this);
    copy->position = position;
    copy->frames.CopyFrom(frames);
    copy->size = size;
    copy->ringPoints = ringPoints;
    copy->lifeTime = lifeTime;
    copy->step = step;
    copy->transparent = transparent;
    copy->sound.CopyFrom(sound);
    copy->globalLifeTime = globalLifeTime;
    copy->hasGlobalLifeTime = hasGlobalLifeTime;
    copy->sourceColor = sourceColor;
    copy->destColor = destColor;
    return copy;
}

void FxTube::Load(const char* fileName) {
    SetName(fileName);
    frames.BeginLoad();
    frames.keys = 0;  // the frames run in order and never blink
    static constexpr ParconKey<FxTube> kKeys[] = {
        kEffectLifeTimeKey<FxTube>,
        kEffectSizeKey<FxTube>,
        kEffectStepKey<FxTube>,
        kEffectGlobalLifeTimeKey<FxTube>,
        {"ringPoints", [](FxTube& o, ParconCursor& c) { o.ringPoints = c.NextInt(true, 0); }},
        {"transparent", [](FxTube& o, ParconCursor& c) { o.transparent = c.NextInt(true, 0) != 0; }},
        kEffectSourceColorKey<FxTube>,
        kEffectDestColorKey<FxTube>,
        kEffectMoveWithModelKey<FxTube>,
    };
    static_assert(ParconKeysUnique(kKeys));
    ReadEffectFile(fileName, &sound, &frames,
                   [&](const char* key, ParconCursor& values) { ReadParconKey(kKeys, *this, key, values); });
    frames.EndLoad();
    if (!RingsPossible() && appLog)
        appLog->Printf("%s: ringPoints %d is not from 2 to 360, the tube makes no rings\n", fileName, ringPoints);
}

// With 8 points to a ring, 4096 rings fill the buffer. The check comes first because ringPoints is
// the divisor.
int FxTube::MaxRings() const { return RingsPossible() ? kBufferVertices / ringPoints : 0; }

// Places the points on a circle of radius size around the centre, at right angles to towards. It
// writes positions alone, so a ring that is turned later keeps its texture coordinates. ringPoints
// must have passed RingsPossible, as it is a divisor here.
void FxTube::BuildPoints(Ring& ring, const Vector3& towards) const {
    Vector3 d = towards;
    const float length = d.Length();
    d = length > 0 && std::isfinite(length) ? d * (1.0f / length) : Vector3{0, 0, 1};
    // Along the vertical the up axis leaves no side: it leans a little toward z.
    Vector3 s = Cross(Vector3{0, 1, 0}, d);
    if (!(s.Length() > 1e-4f)) s = Cross(Vector3{0, 1, 0.1f}, d);
    s.Normalize();
    const Vector3 t = Cross(d, s);
    // Whole degrees: 8 points stand 45 apart, while 7 stand 51 apart and leave a gap of 54 between
    // the last and the first.
    const int k = 360 / ringPoints;
    ring.points.resize(static_cast<size_t>(ringPoints));
    for (int i = 0; i < ringPoints; ++i) {
        const float a = static_cast<float>(360 - i * k) * 3.14159265f / 180.0f;
        ring.points[static_cast<size_t>(i)].position =
            ring.centre + s * (size * std::cos(a)) + t * (size * std::sin(a));
    }
}

void FxTube::AddRing(const Vector3& p, const Vector3& towards) {
    if (!RingsPossible()) return;
    // Makes room by giving up the oldest ring, so Render never asks for more vertices than the
    // limit.
    if (static_cast<int>(rings.size()) >= MaxRings()) rings.pop_front();
    Ring ring;
    ring.centre = p;
    ring.lifeTime = lifeTime;
    ring.color = sourceColor;
    BuildPoints(ring, towards);
    for (int i = 0; i < ringPoints; ++i) {
        // Runs from 0 at the first point to 1 at the last: 5 points get 0, 0.25, 0.5, 0.75 and 1.
        ring.points[static_cast<size_t>(i)].u = static_cast<float>(i) / static_cast<float>(ringPoints - 1);
        ring.points[static_cast<size_t>(i)].v = tubeV;
    }
    const float stretch = (p - previousPosition).Length() * step;
    // Added after this ring's points took their v, so it counts from the next ring on. A value
    // that is not finite is left out, since the sum would carry it into all later rings.
    if (std::isfinite(stretch)) tubeV += stretch;
    rings.push_back(std::move(ring));
    const size_t n = rings.size();
    if (n >= 3) {
        // The ring before turns to face the mean of its two segments.
        Ring& middle = rings[n - 2];
        // A new ring faces the given direction because its outgoing segment is not known yet; this
        // corrects it once the following ring exists.
        const Vector3 turned = LerpDirection(middle.centre - rings[n - 3].centre, p - middle.centre, 0.5f);
        BuildPoints(middle, turned);
    }
    RebuildIndices();
}

void FxTube::RebuildIndices() {
    indices.clear();
    if (rings.size() < 2) return;
    const int r = ringPoints;
    indices.reserve((rings.size() - 1) * static_cast<size_t>(r) * 6);
    for (int j = 0; j + 1 < static_cast<int>(rings.size()); ++j)
        for (int k = 0; k < r; ++k) {
            const int n = j * r + k;
            // The last point of a ring closes the band back to its first.
            const int next = k < r - 1 ? n + 1 : n - r + 1;
            // Two triangles for each side. With 4 points, the last side of the first ring has n 3
            // and next 0, which gives 3, 0, 7 and 7, 0, 4.
            for (const int index : {n, next, n + r, n + r, next, next + r})
                indices.push_back(static_cast<uint16_t>(index));
        }
}

void FxTube::SetPosition(const Vector3& p) {
    // One sum tests all three coordinates, as an infinity or NaN in any of them makes it not
    // finite. The position, the rings and the sound then stay as they were.
    if (!std::isfinite(p.x + p.y + p.z)) return;
    AddRing(p, direction);
    previousPosition = position;
    position = p;
    sound.Update(p);
}

void FxTube::MoveBy(const Vector3& offset) {
    if (!std::isfinite(offset.x + offset.y + offset.z)) return;
    for (Ring& ring : rings)
        for (Point& point : ring.points) point.position = point.position + offset;
}

bool FxTube::Advance() {
    const float dt = static_cast<float>(frameClock.actFrameTime);
    if (hasGlobalLifeTime) globalLifeTime -= dt;
    // Clearing running makes sure that the end sound plays once, whichever of the two places ends
    // the run. The return value depends on the rings alone, so the tube fades out after this.
    if (running && (!hasGlobalLifeTime || globalLifeTime < 0)) {
        running = 0;
        sound.PlayEnd(GetPosition());
    }
    const size_t before = rings.size();
    for (Ring& ring : rings)
        if (ring.age < ring.lifeTime) {
            ring.age += dt;
            // The fraction is measured from sourceColor: age 0.5 of a life of 2 gives 0.25 of the
            // way to destColor.
            ring.color = MoveColorToward(sourceColor, destColor, ring.age / ring.lifeTime);
        }
    // A ring ends once its age reaches its life; rings of no life stay. Expired rings are the oldest.
    while (!rings.empty() && rings.front().lifeTime != 0 && rings.front().age >= rings.front().lifeTime)
        rings.pop_front();
    // The indices depend on how many rings there are, not on where they lie or their colour.
    if (rings.size() != before) RebuildIndices();
    frames.Step(dt);
    if (rings.empty() && running) {
        running = 0;
        sound.PlayEnd(GetPosition());
    }
    return !rings.empty();
}

void FxTube::Render(int pass, uint32_t /*tint*/) {
    if (pass != 1 || !renderDevice || rings.size() < 2) return;
    TurnCullingOff();
    // The points are already in world space.
    renderDevice->SetWorldMatrix(&identityMatrix);
    frames.Bind();
    const auto count = static_cast<uint32_t>(rings.size() * static_cast<size_t>(ringPoints));
    int32_t first = 0;
    auto* v = static_cast<Vertex3D*>(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, count));
    if (!v) return;
    // Written ring by ring from the oldest, matching the j * ringPoints + k numbering in
    // RebuildIndices, which counts from this tube's own first vertex.
    for (const Ring& ring : rings)
        for (const Point& point : ring.points)
            *v++ = {point.position.x, point.position.y, point.position.z, 0, 0, 1, ring.color, point.u, point.v};
    renderDevice->UnlockVertexBuffer(vertexBuffer3D);
    renderDevice->DrawIndexedPrimitive(kPrimTriangleList, vertexBuffer3D, static_cast<uint32_t>(first), count,
                                       indices.data(), static_cast<uint32_t>(indices.size()));
}

bool FxTube::Resume(const SavedEffectRecord& record, Location* where) {
    SetLocation(where);
    // Both positions are set to the same point, so the first ring adds no stretch to the texture.
    position = previousPosition = record.position;
    direction = record.direction;
    sound.StartLoop(position);
    running = 1;
    SetPosition(position);
    return true;
}

void FxTube::Start(const Vector3& p, const Vector3& d, Location* where) {
    SetLocation(where);
    previousPosition = position = p;
    // Must be set before SetPosition, which lays the first ring facing this direction.
    direction = d;
    sound.Start(p);
    running = 1;
    SetPosition(p);
}
