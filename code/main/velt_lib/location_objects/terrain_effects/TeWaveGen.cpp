/*
 * Keeps a closed ring of wave emitters in the water of the owning location. The water adds and
 * removes the emitters and this class holds only pointers, so the old ring is taken down before a
 * new one is built. BuildRing does nothing without an owner; SetLocation then builds the ring of a
 * loaded effect once it has a location.
 */
#include "location_objects/terrain_effects/TeWaveGen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/Paths.h"
#include "location/Location.h"
#include "location/WaveEmitter.h"

TeWaveGen::TeWaveGen() : TerrainEffect("TE_WAVEGEN", kTeClassWaveGen) {
    // World coordinates throughout: the frame's matrix is the identity.
    frame.preRotation = Matrix3x3::Identity();
}

TeWaveGen::~TeWaveGen() { RemoveEmitters(); }

// A newRadius of 0 keeps the present radius; other values are clamped, so -5 becomes 1.
bool TeWaveGen::Load(const char* file, int newRadius) {
    // A ring of radius 0 or less would sit on the centre with no direction to send its waves.
    if (newRadius != 0) ringRadius = std::clamp(newRadius, 1, kMaxRadius);
    ReadDefinition(file, [this](const char* key, ParconCursor& values) {
        if (std::strcmp(key, "goOutside") == 0) goOutside = values.NextInt(true, 0) != 0;
    });
    scale = {1, 1, 1};
    position = {0, 0, 0};
    // Called separately because BuildRing returns early without an owner and would leave the old
    // box.
    UpdateBox();
    BuildRing();
    return true;
}

void TeWaveGen::RemoveEmitters() {
    if (Location* where = Owner())
        for (WaveEmitter* emitter : emitters) where->Water().RemoveWaveEmitter(emitter);
    // Leaves no pointer to a removed emitter behind.
    emitters.clear();
}

void TeWaveGen::UpdateBox() {
    const float r = static_cast<float>(ringRadius);
    // Radius 40 at (100, 10, 50) spans 60..140 in x, 8..12 in y and 10..90 in z.
    frame.SetBox(position - Vector3{r, 2, r}, position + Vector3{r, 2, r});
    const Vector3& a = frame.boxMin;
    const Vector3& b = frame.boxMax;
    const Vector3 box[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, a.y, b.z}, {a.x, a.y, b.z},
                            {a.x, b.y, a.z}, {b.x, b.y, a.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}};
    std::copy(std::begin(box), std::end(box), frame.corners);
}

void TeWaveGen::BuildRing() {
    Location* where = Owner();
    if (!where) return;
    RemoveEmitters();
    ringRadius = std::clamp(ringRadius, 1, kMaxRadius);
    // One emitter for every 4 units of radius, but at least 3: radius 5 gives 5 / 4 = 1, raised to
    // 3 and set 120 degrees apart.
    const int n = std::clamp(ringRadius / 4, 3, kMaxEmitters);
    const float step = 360.0f / static_cast<float>(n);
    const float r = static_cast<float>(ringRadius);
    // Counted rather than summed, so rounding never adds or drops the closing emitter on the first.
    for (int i = 0; i <= n; ++i) {
        const float radians = static_cast<float>(i) * step * 3.14159265f / 180.0f;
        const Vector3 p{position.x + r * std::cos(radians), position.y, position.z + r * std::sin(radians)};
        // p lies r from the centre, so this has length 1; the clamp above keeps r from being 0.
        const Vector3 towardCentre = (position - p) * (1.0f / r);
        emitters.push_back(where->Water().AddWaveEmitter(p, goOutside ? towardCentre * -1.0f : towardCentre));
    }
    UpdateBox();
    // Links the emitters in a circle, the last back to the first. There are at least four, so the
    // modulo never meets an empty list.
    for (size_t i = 0; i < emitters.size(); ++i) emitters[i]->pNext = emitters[(i + 1) % emitters.size()];
}

std::string TeWaveGen::GetCreateArgs() const { return FormatText("\"%s\" %d", fileName.c_str(), ringRadius); }

bool TeWaveGen::CreateFromArgs(ParconCursor& cursor) {
    const std::string file = cursor.NextString(true, "");
    const int newRadius = cursor.NextInt(true, 0);
    Load(file.c_str(), newRadius);
    return true;
}

void TeWaveGen::SetPosition(const Vector3& point) {
    if (point.x != position.x || point.y != position.y || point.z != position.z) {
        // Taken before position is overwritten. The emitters are shifted by it, not rebuilt.
        const Vector3 offset = point - position;
        for (WaveEmitter* emitter : emitters) emitter->Move(offset);
        position = point;
    }
    UpdateBox();
}

void TeWaveGen::SetLocation(TerrainSite* where) {
    TerrainEffect::SetLocation(where);
    if (where && IsLoaded() && emitters.empty()) BuildRing();
}

void TeWaveGen::EditScale(int flags) {
    // Bits 4, 8 and 16 each add one unit: flags 13 (1 + 4 + 8) grow the radius by 2. Bit 1 wins
    // over bit 2.
    const int axes = ((flags & 4) ? 1 : 0) + ((flags & 8) ? 1 : 0) + ((flags & 16) ? 1 : 0);
    if (flags & 1)
        ringRadius = std::min(ringRadius + axes, kMaxRadius);
    else if (flags & 2)
        ringRadius = std::max(ringRadius - axes, 1);
    BuildRing();
    UpdateBox();
}

void TeWaveGen::Render(int pass, uint32_t /*tint*/) {
    if (pass != 0 || !EditorOn() || emitters.empty()) return;
    // The last emitter lies on the first.
    for (size_t i = 0; i + 1 < emitters.size(); ++i) emitters[i]->DrawDebug();
}

void TeWaveGen::CopyClassBody(const TerrainEffect& other) {
    TerrainEffect::CopyClassBody(other);
    const auto& source = static_cast<const TeWaveGen&>(other);
    scale = source.scale;
    ringRadius = source.ringRadius;
    goOutside = source.goOutside;
    UpdateBox();
    // The copy builds emitters of its own; sharing the source's pointers would leave them dangling
    // once the source removes its ring.
    BuildRing();
}
