/*
 * Holds what the terrain effects share: a placed frame with a lazily built matrix, counted lists
 * of animation frames, the common definition keys, and the base class that ties them together.
 * ReadTeDefinition hands each key of a file to a callback, and the loading class passes it on to
 * the readers here. Setters write into the frame and invalidate its matrix, which the next
 * GetWorldMatrix rebuilds, so code that changes frame fields directly must invalidate too. The
 * tick and step entries choose by update rate and lead through RunAnimation to the class's own
 * Animate.
 */
#include "location_objects/terrain_effects/TerrainEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "device_api/RenderDevice.h"
#include "foundation/Angles.h"
#include "foundation/FrameClock.h"
#include "foundation/Geometry.h"
#include "foundation/Paths.h"
#include "foundation/Random.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Projection.h"
#include "graphics/TextureCache.h"
#include "graphics/TextureSet.h"
#include "location/Location.h"
#include "location_objects/BoxOnScreen.h"
#include "models/Mdl2.h"
#include "models/SubMeshSettings.h"
#include "objects/Object3D.h"

// ---- TeFrame --------------------------------------------------------------------------------------

Matrix3x3 TeFrame::StandardPreRotation() {
    // With its other entries zero this is a quarter turn about x: y and z change places, and the
    // single minus keeps it a rotation instead of a mirroring.
    Matrix3x3 p;
    p.m[0][0] = 1;
    p.m[1][2] = 1;
    p.m[2][1] = -1;
    return p;
}

namespace {

// v scaled to unit length; false (v untouched) when it has no finite, non-zero length.
bool Unit(Vector3& v) {
    const float length = v.Length();
    // Written as a negated test so that a NaN length fails as well.
    if (!(length > 0) || !std::isfinite(length)) return false;
    v = v * (1 / length);
    return true;
}

}  // namespace

// Rebuilds the matrix only after an invalidation. The result is a reference to the cached member,
// so a later rebuild changes what an earlier caller still holds.
const Matrix4x3& TeFrame::GetWorldMatrix() {
    if (matrixValid) return worldMatrix;
    Matrix4x3 p;
    // The scale goes into this matrix alone, so the axes built below can stay at unit length.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) p.m[i][j] = preRotation.m[i][j] * (i == 0 ? scale.x : i == 1 ? scale.y : scale.z);
    // A zero direction, or one along up, would leave the frame without axes: keep it finite instead.
    Vector3 d = direction;
    if (!Unit(d)) d = {0, 0, 1};
    Vector3 s = Cross(up, d);
    if (!Unit(s)) {
        // Direction and up are parallel here, so another helper axis is needed. X is used unless
        // the direction lies close to it, and z then; either way the cross product is at least
        // about 0.43 long and can be normalised.
        s = Cross(std::fabs(d.x) < 0.9f ? Vector3{1, 0, 0} : Vector3{0, 0, 1}, d);
        Unit(s);
    }
    // Up is derived again from the other two axes, so the three stay perpendicular even when the
    // stored up vector leans.
    const Vector3 u = Cross(d, s);
    Matrix4x3 f;
    SetMatrixColumn(f, 0, s);
    SetMatrixColumn(f, 1, u);
    SetMatrixColumn(f, 2, d);
    f.t = position;
    Matrix4x3::Multiply(worldMatrix, f, p);
    matrixValid = true;
    return worldMatrix;
}

// Turns from the current direction, not to an absolute angle. The pivot is zero because a
// direction has no place, and the up vector is left as it is.
void TeFrame::Turn(float degrees) {
    direction = RotateAroundY(direction, degrees, {0, 0, 0});
    matrixValid = false;
}

// The corners go round the bottom as 0 to 3, and corner i + 4 lies directly above corner i. The
// matrix stays valid, because the box is local and takes no part in it.
void TeFrame::SetBox(const Vector3& minimum, const Vector3& maximum) {
    boxMin = minimum;
    boxMax = maximum;
    const float xs[4] = {minimum.x, minimum.x, maximum.x, maximum.x};
    const float zs[4] = {minimum.z, maximum.z, maximum.z, minimum.z};
    for (int i = 0; i < 4; ++i) {
        corners[i] = {xs[i], minimum.y, zs[i]};
        corners[i + 4] = {xs[i], maximum.y, zs[i]};
    }
}

bool TeFrame::HitSegment(const Matrix4x3& matrix, const Vector3& start, const Vector3& end, Vector3* hit) const {
    Vector3 world[6];
    for (int i = 0; i < 6; ++i) {
        world[i] = corners[i];
        Matrix4x3::TransformPoint(matrix, world[i]);
    }
    bool any = false;
    float best = 1e7f;
    for (int t = 0; t < 2; ++t) {
        Vector3 point;
        const Vector3* tri = world + t * 3;
        if (!IntersectSegmentTriangle(&point, &tri[0], &tri[1], &tri[2], &start, &end, 1e-6f)) continue;
        // Without a place for the point, one hit triangle is answer enough; with one, both are
        // tested and the nearer point is kept.
        if (!hit) return true;
        any = true;
        const float distance = (point - start).Length();
        if (distance < best) {
            best = distance;
            *hit = point;
        }
    }
    return any;
}

// ---- TeAnimFrames ---------------------------------------------------------------------------------

TeAnimFrames::~TeAnimFrames() {
    if (textures) textures->Release();
}

void TeAnimFrames::BeginLoad() {
    if (textures) textures->Release();
    // A new set is made instead of emptying the old one, because copies made by ShareFrom may
    // still be using it.
    textures = new TextureSet;
    times.clear();
    current = 0;
    elapsed = 0;
}

// Returns true when the key belongs to the frame list, even if its values were dropped, so the
// caller does not offer it to another reader. Names and times are added in pairs to keep both
// lists the same length.
bool TeAnimFrames::ReadKey(const char* key, ParconCursor& values, bool acceptFrame) {
    if (!key) return false;
    if (acceptFrame && std::strcmp(key, "frame") == 0) {
        if (!textures) BeginLoad();
        const char* name = values.NextString(true, "");
        // A missing time is stored as 0, the mark that a later loading step replaces with a
        // default.
        const float time = values.HasNextValue() ? values.NextFloat(true, 0) : 0.0f;
        if (Count() >= kMaxFrames) return true;
        textures->textures.Append(textureCache.Get(0, name));
        times.push_back(time);
    } else if (std::strcmp(key, "fileNameMask") == 0) {
        if (!textures) BeginLoad();
        // The mask is data: one integer conversion at most (FormatNumberedName), and the range bounded.
        const std::string mask = values.NextString(true, "");
        int first = 0, last = 0;
        if (!ReadFrameRange(values, &first, &last)) return true;
        // Both ends count: a range of 3 to 5 adds three frames, numbered 3, 4 and 5. Reaching the
        // frame limit ends the loop early.
        for (int i = first; i <= last && Count() < kMaxFrames; ++i) {
            const std::string file = FormatNumberedName(mask.c_str(), i).substr(0, 511);
            textures->textures.Append(textureCache.Get(0, file.c_str()));
            times.push_back(0.0f);
        }
    } else if (std::strcmp(key, "frameTime") == 0) {
        const int index = values.NextInt(true, 0);
        const float time = values.NextFloat(true, 0);
        // Only frames already read can be given a time, so this key has to follow them; with two
        // frames, index 2 is ignored.
        if (index >= 0 && index < static_cast<int>(times.size())) times[static_cast<size_t>(index)] = time;
    } else {
        return false;
    }
    return true;
}

// Call it after the last key: it replaces the times still at 0 and then loads the textures that
// were only requested so far.
void TeAnimFrames::EndLoad() {
    for (float& time : times)
        if (time == 0.0f) time = FrameClock::kFixedStepTime;
    LoadPendingTextures();
}

void TeAnimFrames::ShareFrom(const TeAnimFrames& other) {
    // Copying from itself could release the last reference and then use the freed set.
    if (&other == this) return;
    if (textures) textures->Release();
    textures = other.textures;
    if (textures) textures->AddRef();
    times = other.times;
    current = other.current;
    elapsed = other.elapsed;
    randomOrder = other.randomOrder;
}

int TeAnimFrames::Count() const { return textures ? textures->Count() : 0; }

const char* TeAnimFrames::FrameName(int i) const {
    if (i < 0 || i >= Count()) return nullptr;
    const auto* entry = static_cast<const TextureEntry*>(textures->textures[i]);
    return entry ? entry->name : nullptr;
}

void TeAnimFrames::Advance(float dt) {
    // Both lists are indexed below, so the shorter one sets the limit.
    const int count = std::min(Count(), static_cast<int>(times.size()));
    if (count <= 0) return;
    if (current < 0 || current >= count) current = 0;
    elapsed += dt;
    if (elapsed >= times[static_cast<size_t>(current)]) {
        // The surplus is dropped and at most one frame passes per call: with a frame time of 0.04,
        // a dt of 0.1 still moves on by one. An infinite time is never reached, which holds the
        // frame.
        elapsed = 0;
        current = randomOrder ? RandomInt(0, count - 1) : (current + 1) % count;
    }
}

bool TeAnimFrames::Bind() const {
    if (current < 0 || current >= Count()) {
        // Clears the stage so that the texture of an earlier draw does not show on this one.
        if (renderDevice) renderDevice->SetTexture(0, 0);
        return false;
    }
    textures->Bind(current);
    return true;
}

// The comparison also fails for NaN, so zero, negative and NaN times all become the fixed step.
float SaneFrameTime(float seconds) { return seconds > 0 ? seconds : FrameClock::kFixedStepTime; }

float FrameTimeOfRate(float rate) { return rate == 0 ? std::numeric_limits<float>::infinity() : 1.0f / rate; }

// ---- The common keys and rules ------------------------------------------------------------------------

namespace {

uint32_t ReadColourKey(ParconCursor& values) {
    // Each value is read in its own declarator, which fixes the order r, g, b, a; as arguments of
    // one call they could be read in any order.
    const float r = values.NextFloat(true, 0), g = values.NextFloat(true, 0), b = values.NextFloat(true, 0),
                a = values.NextFloat(true, 0);
    return PackColor(r, g, b, a);
}

}  // namespace

bool TeCommon::ReadKey(const char* key, ParconCursor& values, LocationObject& object) {
    if (!key) return false;
    static constexpr const char* kColourKeys[4] = {"colorLeftTop", "colorRightTop", "colorRightBottom",
                                                   "colorLeftBottom"};
    for (int i = 0; i < 4; ++i)
        if (std::strcmp(key, kColourKeys[i]) == 0) {
            // Only the base colour is stored; the colours used for drawing change when
            // ApplyColours runs.
            baseColours[i] = ReadColourKey(values);
            return true;
        }
    if (std::strcmp(key, "telight") == 0) {
        telight = values.NextInt(true, 0) != 0;
    } else if (std::strcmp(key, "alwaysUpdate") == 0) {
        alwaysUpdate = values.NextInt(true, 0) != 0;
    } else if (std::strcmp(key, "transparent") == 0) {
        // This flag is stored on the object, not among the common values.
        object.blended = values.NextInt(true, 0) != 0;
    } else {
        return false;
    }
    return true;
}

void TeCommon::ReadForceAlpha(ParconCursor& values, LocationObject& object) {
    const char* word = values.NextString(true, "");
    const char* level = std::strcmp(word, "vhi") == 0  ? "FORCE_ALPHA_VHI"
                        : std::strcmp(word, "hi") == 0 ? "FORCE_ALPHA_HI"
                        : std::strcmp(word, "lo") == 0 ? "FORCE_ALPHA_LO"
                                                       : nullptr;
    const Location* location = object.Owner();
    // An unknown word gives 255. A known one takes the location's level, or the built-in default
    // while the object has no location. The value is fixed at reading time and does not follow a
    // later change of location.
    object.fadeAlpha = !level                                       ? 255
                       : location                                   ? location->ForceAlphaLevel(level)
                       : std::strcmp(level, "FORCE_ALPHA_VHI") == 0 ? kDefaultForceAlphaVhi
                       : std::strcmp(level, "FORCE_ALPHA_HI") == 0  ? kDefaultForceAlphaHi
                                                                    : kDefaultForceAlphaLo;
}

// Works from the base colours each time, so repeated calls do not darken the result. Alpha is
// applied in both cases: a base alpha of 200 with an object alpha of 128 gives 100, rounded down.
// Light is applied only with telight set and a location present.
void TeCommon::ApplyColours(uint8_t alpha, const Location* location) {
    const float a = static_cast<float>(alpha) / 255.0f;
    const bool lit = telight && location;
    const Vector3 light = lit ? location->LightColor() : Vector3{1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        const uint32_t c = baseColours[i];
        auto channel = [&](int shift, float f) {
            return static_cast<uint32_t>(static_cast<float>((c >> shift) & 0xFF) * f) & 0xFF;
        };
        const uint32_t r = lit ? channel(16, light.x) : (c >> 16) & 0xFF;
        const uint32_t g = lit ? channel(8, light.y) : (c >> 8) & 0xFF;
        const uint32_t b = lit ? channel(0, light.z) : c & 0xFF;
        litColours[i] = channel(24, a) << 24 | r << 16 | g << 8 | b;
    }
}

// The sign of step gives the sense and the bits of its size give the amount: 1 turns 3 degrees, 6
// turns 22.5, and 14 turns to the next quarter. Bit 4 without bit 2 gives 0.
float TeRotateStepAngle(const Vector3& direction, int step) {
    if (step == 0) return 0;
    const float sense = step > 0 ? 1.0f : -1.0f;
    const int n = std::abs(step);
    if (n & 4) {
        if (!(n & 2)) return 0;
        if (!(n & 8)) return 22.5f * sense;
        float h = HeadingDeg(direction);
        if (sense > 0) {
            if (static_cast<int>(h) != 0) h -= std::floor(h / 90) * 90;
            // The rest of the way to the next quarter: a heading of 100 leaves 10 and gives 80,
            // and a heading of exactly 90 gives a full 90.
            return 90 - h;
        }
        h -= std::floor(h / 90) * 90;
        // Backwards, a heading of 100 gives -10. Less than one degree past a quarter counts as
        // being on it, so 90.5 gives a full -90 instead of a tiny turn.
        return static_cast<int>(h) == 0 ? -90.0f : -h;
    }
    return (n & 1) ? 3 * sense : 0.0f;
}

void TeEditScale(Vector3& scale, const Vector3& steps, int flags) {
    // Grow wins when both bits are set.
    const bool grow = (flags & 1) != 0, shrink = !grow && (flags & 2);
    if (!grow && !shrink) return;
    float* axes[3] = {&scale.x, &scale.y, &scale.z};
    const float stepOf[3] = {steps.x, steps.y, steps.z};
    for (int i = 0; i < 3; ++i) {
        if (!(flags & (4 << i))) continue;
        float& v = *axes[i];
        v = grow ? v + stepOf[i] : v - stepOf[i];
        // Shrinking stops at one step, so an axis cannot reach zero or turn negative: 0.5 with a
        // step of 0.25 goes to 0.25 and stays there.
        if (shrink && v < stepOf[i]) v = stepOf[i];
    }
}

void ReadTeDefinition(const char* file, const Parcon::FileOpener& opener,
                      void (*read)(void* context, const char* key, ParconCursor& values), void* context) {
    // The parsed tree is freed on return, so the callback must copy what it wants to keep.
    const std::unique_ptr<Parcon> parcon = opener ? std::make_unique<Parcon>(opener) : std::make_unique<Parcon>();
    parcon->Parse(file ? file : "", true);
    const ParconList* root = parcon->root;
    for (int i = 1; root && i < root->Count(); ++i) {
        const ParconList* list = (*root)[i].list;
        if (!list) continue;
        // Each key gets its own cursor, so values left unread do not disturb the next key.
        ParconCursor values(list);
        const char* key = values.ListName();
        if (key) read(context, key, values);
    }
}

// ---- TerrainEffect --------------------------------------------------------------------------------

TerrainEffect::TerrainEffect(const char* typeName_, uint32_t classBit_) : typeName(typeName_), classBit(classBit_) {
    classFlags |= classBit_;
}

TerrainEffect::~TerrainEffect() = default;

std::string TerrainEffect::GetCreateArgs() const { return FormatText("\"%s\"", fileName.c_str()); }

bool TerrainEffect::CreateFromArgs(ParconCursor& cursor) {
    const std::string file = cursor.NextString(true, "");
    Load(file.c_str());
    return true;
}

TerrainEffect* TerrainEffect::Duplicate() const {
    TerrainEffect* copy = NewOfSameClass();
    // Copied separately, since CopyClassBody does not carry the opener over.
    copy->definitionOpener = definitionOpener;
    copy->CopyClassBody(*this);
    copy->CopyCommon(*this);
    return copy;
}

void TerrainEffect::CopyFromSameClass(const LocationObject& other) {
    const auto* effect = dynamic_cast<const TerrainEffect*>(&other);
    // An effect of another class, or the object itself, is ignored without a message. This check
    // is what lets the overrides of CopyClassBody cast the source to their own class.
    if (!effect || effect == this || !(other.classFlags & classBit)) return;
    CopyClassBody(*effect);
    CopyCommon(other);
}

void TerrainEffect::CopyClassBody(const TerrainEffect& other) {
    frame = other.frame;
    // The cached matrix came along with the frame; marking it stale makes the copy build its own.
    frame.matrixValid = false;
    position = other.position;
    common = other.common;
    blended = other.blended;
    fileName = other.fileName;
    loadedDefinition = other.loadedDefinition;
    updateRate = other.updateRate;
}

void TerrainEffect::SetPosition(const Vector3& point) {
    // The position is kept twice, and both must change together: the matrix uses the frame's copy,
    // while the bounds of an unloaded effect use this one.
    position = point;
    frame.position = point;
    frame.Invalidate();
}

void TerrainEffect::SetDirection(const Vector3& direction) {
    frame.direction = direction;
    frame.Invalidate();
}

void TerrainEffect::SetScale(const Vector3& scale) {
    frame.scale = scale;
    frame.Invalidate();
}

void TerrainEffect::SetAngle(float degrees) {
    // A relative turn: two calls with 30 turn the effect by 60 degrees.
    frame.Turn(degrees);
    ApplyAngleUp();
}

float TerrainEffect::RotateStep(int step) {
    const float angle = TeRotateStepAngle(frame.direction, step);
    if (angle != 0) frame.Turn(angle);
    ApplyAngleUp();
    return angle;
}

void TerrainEffect::EditScale(int flags) {
    TeEditScale(frame.scale, ScaleSteps(), flags);
    frame.Invalidate();
    OnScaleEdited();
}

bool TerrainEffect::RayTest(const Vector3& start, const Vector3& end, Vector3* hit, float* distance,
                            const void* /*skip*/) {
    if (!loadedDefinition) return false;
    Vector3 point;
    // When the caller wants neither point nor distance, null is passed on, and the test can stop
    // at the first triangle hit.
    if (!frame.HitSegment(frame.GetWorldMatrix() * identityMatrix, start, end, hit || distance ? &point : nullptr))
        return false;
    return !(hit || distance) || TakeNearerHit(start, point, hit, distance);
}

// The distance is both input and output, so the caller must start it at a large value. With 50
// stored, a hit at 60 returns false and changes nothing, and an equal distance loses too. Without
// a distance the point is always taken.
bool TerrainEffect::TakeNearerHit(const Vector3& start, const Vector3& point, Vector3* hit, float* distance) {
    const float length = (point - start).Length();
    if (distance) {
        if (length >= *distance) return false;
        *distance = length;
    }
    if (hit) *hit = point;
    return true;
}

void TerrainEffect::DrawBounds() {
    if (!renderDevice || !loadedDefinition) return;
    renderDevice->SetWorldMatrix(&frame.GetWorldMatrix());
    renderDevice->SetTexture(0, 0);
    DrawBoxLines3D(&frame.boxMin, &frame.boxMax, 0xFFFFFFFF);
}

bool TerrainEffect::GetBounds(Vector3* minimum, Vector3* maximum, Matrix4x3* matrix) {
    // On false the three outputs are left unwritten, so the result has to be checked before they
    // are used.
    if (!loadedDefinition) return false;
    *minimum = frame.boxMin;
    *maximum = frame.boxMax;
    *matrix = frame.GetWorldMatrix();
    return true;
}

bool TerrainEffect::EditorOn() const {
    const Location* where = Owner();
    return where && where->EditorEnabled();
}

// The editor overrides the detail setting, so effects switched off for play can still be edited.
bool TerrainEffect::DetailGate() const { return EditorOn() || (fxDetailFlags & kDetailTerrainEffects) != 0; }

bool TerrainEffect::UpdateVisibility() {
    // Cleared first, so that the early return below does not leave the answer of an earlier frame.
    inView = false;
    if (!loadedDefinition || !VisibilityGate()) return false;
    inView = BoxOnScreen(frame.GetWorldMatrix(), frame.boxMin, frame.boxMax, screenRect);
    return inView;
}

void TerrainEffect::UpdateBounds() {
    Vector3 boxMin, boxMax;
    Matrix4x3 m;
    if (!GetBounds(&boxMin, &boxMax, &m)) {
        // An unloaded effect has no box, so its bounds shrink to a point at its position.
        boundsMin = boundsMax = position;
        return;
    }
    Vector3 corners[8];
    // All eight corners are needed, because after a turn any of them may be the outermost: a
    // square reaching 10 each way, turned by 45 degrees, reaches about 14.1.
    TransformBoxCorners(boxMin, boxMax, m, corners);
    for (int i = 0; i < 8; ++i) {
        const Vector3& p = corners[i];
        if (i == 0) boundsMin = boundsMax = p;
        boundsMin = {std::min(boundsMin.x, p.x), std::min(boundsMin.y, p.y), std::min(boundsMin.z, p.z)};
        boundsMax = {std::max(boundsMax.x, p.x), std::max(boundsMax.y, p.y), std::max(boundsMax.z, p.z)};
    }
}

// Has to run again after a change of alpha, base colours, telight or location, since the lit
// colours are stored.
void TerrainEffect::ApplyColours() { common.ApplyColours(alpha, Owner()); }

void TerrainEffect::RunAnimation() {
    if (!loadedDefinition) return;
    // Per-frame effects get the measured frame time, while per-step effects get the constant step.
    Animate(updateRate == TeUpdateRate::kPerFrame ? static_cast<float>(frameClock.actFrameTime)
                                                  : FrameClock::kFixedStepTime);
}

// The four entries below share one pattern: the update rate admits either the frame pair or the
// step pair, so an effect is not advanced by both, and the gate then decides between the plain
// call and the visible one.
void TerrainEffect::Tick() {
    if (updateRate == TeUpdateRate::kPerFrame && TeGateRuns(common.alwaysUpdate, false)) RunAnimation();
}

void TerrainEffect::TickVisible() {
    if (updateRate == TeUpdateRate::kPerFrame && TeGateRuns(common.alwaysUpdate, true)) RunAnimation();
}

void TerrainEffect::Step() {
    if (updateRate == TeUpdateRate::kPerStep && TeGateRuns(common.alwaysUpdate, false)) RunAnimation();
}

void TerrainEffect::StepVisible() {
    if (updateRate == TeUpdateRate::kPerStep && TeGateRuns(common.alwaysUpdate, true)) RunAnimation();
}
