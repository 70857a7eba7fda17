/*
 * Grows a textured ribbon from a queue of nodes, each a centre with four corners around it, oldest
 * first. SetPosition lays nodes through AddNode, which turns them with SetFrame and extends the
 * index list; Advance fades and removes them, and Render writes five vertices a node and draws the
 * segments between neighbours. Load settles uniformColors, which decides the index pattern, so it
 * must not change once indices exist. Start or Resume places the head before the first move.
 */
#include "effects/FxCrossEx.h"

#include <algorithm>
#include <cmath>

#include "device_api/RenderDevice.h"
#include "effects/EffectKeys.h"
#include "effects/SpriteTrail.h"
#include "foundation/Angles.h"
#include "foundation/FrameClock.h"
#include "foundation/Parcon.h"
#include "foundation/Random.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"

namespace {

// Node vertices: the centre, then corners 1 to 4, five a node.
constexpr uint16_t kBlades[24] = {0, 1, 5, 5, 1, 6, 0, 2, 5, 5, 2, 7, 3, 0, 5, 8, 3, 5, 4, 0, 9, 9, 0, 5};
// Used when inside and outside colours agree: one strip runs from corner 3 to corner 1 and another
// from 4 to 2, straight across the centre. That takes 4 triangles a segment where the blades,
// which meet at the centre vertex, take 8.
constexpr uint16_t kStrips[12] = {3, 1, 8, 8, 1, 6, 4, 2, 9, 9, 2, 7};
// Corners 1 and 2 get 1, corners 3 and 4 get 0, so both diagonals span the whole texture and the
// centre's 0.5 lies midway. Strips and blades therefore map the texture alike.
constexpr float kCornerU[4] = {1, 1, 0, 0};

}  // namespace

// uniformColors is copied because a clone does not pass through Load, where it is worked out. The
// nodes and their indices stay behind, so a clone has no ribbon yet.
FxCrossEx* FxCrossEx::Clone() const {
    auto* copy = new FxCrossEx;
    copy->CopyFx(*this);
    copy->frames.CopyFrom(frames);
    copy->size = size;
    copy->sourceColorInside = sourceColorInside;
    copy->destColorInside = destColorInside;
    copy->sourceColorOutside = sourceColorOutside;
    copy->destColorOutside = destColorOutside;
    copy->lifeTime = lifeTime;
    copy->step = step;
    copy->flyDeviation = flyDeviation;
    copy->uniformColors = uniformColors;
    copy->globalLifeTime = globalLifeTime;
    copy->hasGlobalLifeTime = hasGlobalLifeTime;
    copy->bunch = bunch;
    copy->sound.CopyFrom(sound);
    return copy;
}

void FxCrossEx::Load(const char* fileName) {
    SetName(fileName);
    frames.BeginLoad();
    frames.keys = 0;  // the frames run in order and never blink
    static constexpr ParconKey<FxCrossEx> kKeys[] = {
        kEffectLifeTimeKey<FxCrossEx>,
        {"sourceColorInside", [](FxCrossEx& o, ParconCursor& c) { o.sourceColorInside = ReadEffectColor(c); }},
        {"destColorInside", [](FxCrossEx& o, ParconCursor& c) { o.destColorInside = ReadEffectColor(c); }},
        {"sourceColorOutside", [](FxCrossEx& o, ParconCursor& c) { o.sourceColorOutside = ReadEffectColor(c); }},
        {"destColorOutside", [](FxCrossEx& o, ParconCursor& c) { o.destColorOutside = ReadEffectColor(c); }},
        kEffectSizeKey<FxCrossEx>,
        kEffectStepKey<FxCrossEx>,
        {"flyDeviation", [](FxCrossEx& o, ParconCursor& c) { o.flyDeviation = ReadEffectLength(c); }},
        kEffectGlobalLifeTimeKey<FxCrossEx>,
        {"bunch", [](FxCrossEx& o, ParconCursor& c) { o.bunch = static_cast<uint8_t>(c.NextInt(true, 0) & 0xFF); }},
    };
    static_assert(ParconKeysUnique(kKeys));
    ReadEffectFile(fileName, &sound, &frames,
                   [&](const char* key, ParconCursor& values) { ReadParconKey(kKeys, *this, key, values); });
    frames.randomAnim = 0;  // the ribbon's frames always run in order
    frames.EndLoad();
    // Both ends of the fade must match: equal start and end colours stay equal at every age, so
    // the centre vertex can be left out.
    uniformColors = sourceColorOutside == sourceColorInside && destColorOutside == destColorInside;
}

// Sets the corners of a square across the flight direction, reaching size to each side and size up
// and down, so a size of 1 puts each corner about 1.41 from the centre. A zero or endless
// direction falls back to z.
void FxCrossEx::SetFrame(Node& node, const Vector3& towards) const {
    Vector3 d = towards;
    const float length = d.Length();
    d = length > 0 && std::isfinite(length) ? d * (1.0f / length) : Vector3{0, 0, 1};
    // Along the vertical the up axis leaves no side: it leans a little toward z.
    Vector3 s = Cross(Vector3{0, 1, 0}, d);
    // For a flight straight up the first product is zero, and normalizing it would give no usable
    // side. The leaning axis gives a vector of length 0.1 along x, which normalizes well.
    if (!(s.Length() > 1e-4f)) s = Cross(Vector3{0, 1, 0.1f}, d);
    s.Normalize();
    const Vector3 u = Cross(d, s);
    const float a = size;
    const Vector3& c = node.centre;
    node.corners[0] = c - s * a + u * a;
    node.corners[1] = c - s * a - u * a;
    node.corners[2] = c + s * a - u * a;
    node.corners[3] = c + s * a + u * a;
}

void FxCrossEx::AddNode(const Vector3& at, const Vector3& towards) {
    if (nodes.size() >= static_cast<size_t>(kMaxNodes)) nodes.pop_front();
    Node node;
    node.centre = at;
    node.v = vOffset;
    node.insideColor = sourceColorInside;
    node.outsideColor = sourceColorOutside;
    node.lifeTime = lifeTime;
    SetFrame(node, towards);
    nodes.push_back(node);
    const size_t n = nodes.size();
    // Turning needs a neighbour on both sides, so the newest node keeps the direction it was laid
    // with until another follows.
    if (n >= 3) {
        // The node before turns to the mean of its two flights, so the ribbon bends smoothly.
        Node& middle = nodes[n - 2];
        SetFrame(middle, LerpDirection(middle.centre - nodes[n - 3].centre, at - middle.centre, 0.5f));
    }
    RebuildIndices();
}

void FxCrossEx::RebuildIndices() {
    // Every segment has the same pattern: the list only grows, and the one made for the longest chain
    // serves the shorter ones.
    const size_t segments = nodes.size() < 2 ? 0 : nodes.size() - 1;
    const auto per = static_cast<size_t>(SegmentIndices());
    const uint16_t* pattern = uniformColors ? kStrips : kBlades;
    // Node k starts at vertex 5 * k: in segment 2 the pattern's 5 becomes 15, the centre of node
    // 3. Indices have 16 bits, so kMaxNodes must not exceed 13107.
    for (size_t k = indices.size() / per; k < segments; ++k)
        for (size_t i = 0; i < per; ++i) indices.push_back(static_cast<uint16_t>(5 * k + pattern[i]));
}

void FxCrossEx::SetPosition(const Vector3& point) {
    // One test covers all three coordinates, since an infinity or a NaN in any of them leaves the
    // sum not finite.
    if (!std::isfinite(point.x + point.y + point.z)) return;
    const float flown = step * (point - previousHead).Length();
    // Far apart but finite points can still overflow the length, and a bad value added here would
    // stay in vOffset for good.
    if (std::isfinite(flown)) vOffset += flown;
    previousHead = head;
    lastTarget = point;
    Vector3 target = point;
    if (nodes.size() > 1 && flyDeviation != 0) {
        target.x += RandomFloat(-flyDeviation, flyDeviation);
        target.y += RandomFloat(-flyDeviation, flyDeviation);
        target.z += RandomFloat(-flyDeviation, flyDeviation);
    }
    if (bunch) {
        AddNode(target, direction);
    } else {
        // Taken before the call, which receives head by pointer, so all nodes of one move face the
        // same way.
        const Vector3 way = target - head;
        LayAlongPath(&head, target, 2.0f, [&](const Vector3& at) { AddNode(at, way); });
    }
    sound.Update(target);
}

// Shifts the three remembered points together, so the offset itself lays no nodes and adds no
// flown distance. Nodes already laid stay where they are.
void FxCrossEx::MoveBy(const Vector3& offset) {
    if (!std::isfinite(offset.x + offset.y + offset.z)) return;
    head = head + offset;
    previousHead = previousHead + offset;
    lastTarget = lastTarget + offset;
}

bool FxCrossEx::Advance() {
    const float dt = static_cast<float>(frameClock.actFrameTime);
    if (hasGlobalLifeTime) globalLifeTime -= dt;
    if (running && (!hasGlobalLifeTime || globalLifeTime < 0)) {
        running = 0;
        sound.PlayEnd(GetPosition());
    }
    for (Node& node : nodes) {
        // Also passes over nodes with a life of 0, which would otherwise divide by zero below;
        // they keep their source colours.
        if (node.elapsed >= node.lifeTime) continue;
        node.elapsed += dt;
        const float t = node.elapsed / node.lifeTime;
        node.insideColor = MoveColorToward(sourceColorInside, destColorInside, t);
        node.outsideColor = MoveColorToward(sourceColorOutside, destColorOutside, t);
    }
    // A node ends once its time reaches its life, its colours arrived; nodes of no life stay.
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                               [](const Node& n) { return n.lifeTime != 0 && n.elapsed >= n.lifeTime; }),
                nodes.end());
    frames.Step(dt);
    // Reached with running still set just when the nodes run out while a global life is counting,
    // so the end sound does not play twice.
    if (nodes.empty() && running) {
        running = 0;
        sound.PlayEnd(GetPosition());
    }
    return !nodes.empty();
}

void FxCrossEx::Render(int pass, uint32_t /*tint*/) {
    if ((pass != 1 && pass != 2) || !renderDevice) return;
    TurnCullingOff();
    if (nodes.size() < 2) return;
    frames.Bind();
    renderDevice->SetWorldMatrix(&identityMatrix);
    // Three nodes make 15 vertices and 15 / 5 - 1 = 2 segments. The early return for fewer than
    // two nodes keeps this unsigned count from wrapping.
    const auto count = static_cast<uint32_t>(nodes.size() * 5);
    int32_t first = 0;
    auto* v = static_cast<Vertex3D*>(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, count));
    if (!v) return;  // the ribbon waits for the next frame
    for (const Node& node : nodes) {
        *v++ = {node.centre.x, node.centre.y, node.centre.z, 0, 0, 1, node.insideColor, 0.5f, node.v};
        for (int i = 0; i < 4; ++i) {
            const Vector3& p = node.corners[i];
            *v++ = {p.x, p.y, p.z, 0, 0, 1, node.outsideColor, kCornerU[i], node.v};
        }
    }
    renderDevice->UnlockVertexBuffer(vertexBuffer3D);
    // The index list may be longer than the ribbon, so the count passed here limits the draw to
    // its leading segments.
    renderDevice->DrawIndexedPrimitive(kPrimTriangleList, vertexBuffer3D, static_cast<uint32_t>(first), count,
                                       indices.data(), (count / 5 - 1) * static_cast<uint32_t>(SegmentIndices()));
}

bool FxCrossEx::Resume(const SavedEffectRecord& record, Location* where) {
    SetLocation(where);
    // All three points start at the saved position, so the first move is measured from there. The
    // old ribbon is not rebuilt.
    lastTarget = head = previousHead = record.position;
    sound.Start(head);
    running = 1;
    if (hasGlobalLifeTime) globalLifeTime -= record.time;
    return true;
}

void FxCrossEx::Start(const Vector3& at, const Vector3& /*d*/, Location* where) {
    SetLocation(where);
    previousHead = head;
    head = lastTarget = at;
    sound.Start(head);
    running = 1;
}
