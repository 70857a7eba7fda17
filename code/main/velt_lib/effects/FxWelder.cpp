/*
 * Keeps a beam as two world points, position and endPoint, and counts lifeTime down until the beam
 * ends. Start and SetPosition put the end straight along the direction, Advance shakes only that
 * end, and Render draws between the points as they stand. The matrix and box serve the visibility
 * test and the bounds drawing: Load fixes the box in the beam's own frame, and GetMatrix rebuilds
 * the matrix once matrixValid is cleared. Code that changes position or direction must therefore
 * clear that flag.
 */
#include "effects/FxWelder.h"

#include <algorithm>
#include <cmath>

#include "device_api/RenderDevice.h"
#include "effects/EffectKeys.h"
#include "effects/SpriteTrail.h"
#include "foundation/FrameClock.h"
#include "foundation/Parcon.h"
#include "foundation/Random.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Projection.h"

// The box has to be copied because only Load computes it. The running flag, jitter timer and
// cached matrix start fresh, so the clone builds its own matrix on first use.
FxWelder* FxWelder::Clone() const {
    auto* copy = new FxWelder;
    copy->CopyFx(*this);
    copy->frames.CopyFrom(frames);
    copy->lifeTime = lifeTime;
    copy->direction = direction;
    copy->position = position;
    copy->endPoint = endPoint;
    copy->sound.CopyFrom(sound);
    copy->randomRange = randomRange;
    copy->color = color;
    copy->size = size;
    copy->width = width;
    copy->changeTime = changeTime;
    copy->boxMin = boxMin;
    copy->boxMax = boxMax;
    return copy;
}

void FxWelder::Load(const char* fileName) {
    SetName(fileName);
    frames.BeginLoad();
    // Its frames may run at random, blink by any percentage and blink in periods; they never follow moves.
    frames.keys = FxFrames::kKeyRandomAnim | FxFrames::kKeyBlink | FxFrames::kKeySequenced | FxFrames::kBlinkAnyNumber;
    // Set before the file is read, so that a colour key can replace it and a file without one gets
    // this value.
    color = PackColor(1, 1, 1, 1);
    static constexpr ParconKey<FxWelder> kKeys[] = {
        {"size",
         [](FxWelder& o, ParconCursor& c) {
             o.size = static_cast<float>(std::clamp(c.NextInt(true, 0), -1000000, 1000000));
         }},
        kEffectLifeTimeKey<FxWelder>,
        {"randomRange", [](FxWelder& o, ParconCursor& c) { o.randomRange = ReadEffectLength(c); }},
        {"width", [](FxWelder& o, ParconCursor& c) { o.width = ReadEffectLength(c); }},
        {"changeTime", [](FxWelder& o, ParconCursor& c) { o.changeTime = ReadFinite(c); }},
        kEffectColorKey<FxWelder>,
    };
    static_assert(ParconKeysUnique(kKeys));
    ReadEffectFile(fileName, &sound, &frames,
                   [&](const char* key, ParconCursor& values) { ReadParconKey(kKeys, *this, key, values); });
    frames.EndLoad();
    // Taking min and max keeps the corners ordered even for negative values. A size of 10 and a
    // width of 100 give (-5, -100, -10) to (10, 0, 10).
    boxMin = {std::min(-size / 2, size), std::min(-width, 0.0f), std::min(size, -size)};
    boxMax = {std::max(-size / 2, size), std::max(-width, 0.0f), std::max(size, -size)};
    matrixValid = 0;
}

void FxWelder::SetPosition(const Vector3& p) {
    // A bad point is refused before anything changes, so the beam, matrix and sound keep their
    // last place.
    if (!std::isfinite(p.x + p.y + p.z)) return;
    position = p;
    endPoint = p + direction * width;
    matrixValid = 0;
    sound.Update(p);
}

void FxWelder::SetDirection(const Vector3& d) {
    // A direction of no length or no number would leave the beam nowhere: the one before stays.
    const float length = d.Length();
    if (length > 0 && std::isfinite(length)) direction = d;
    matrixValid = 0;
}

void FxWelder::Start(const Vector3& p, const Vector3& d, Location* where) {
    SetLocation(where);
    running = 1;
    position = p;
    const float length = d.Length();
    // Scaled to length 1 so that the end lies exactly width away. An unusable d keeps the earlier
    // direction, which is (0, 1, 0) by default.
    if (length > 0 && std::isfinite(length)) direction = d * (1.0f / length);
    endPoint = p + direction * width;
    matrixValid = 0;
    sound.Start(p);
}

// The end takes two calls: the one that brings lifeTime below 0 plays the end sound and still
// returns true, and the next returns false. With a life of 0.05 and frames of 0.03, lifeTime goes
// to 0.02, then -0.01 with the sound, then the effect stops.
bool FxWelder::Advance() {
    if (lifeTime < 0) {
        running = 0;
        return false;
    }
    const float dt = static_cast<float>(frameClock.actFrameTime);
    lifeTime -= dt;
    if (lifeTime > 0) {
        frames.Step(dt);
        if (randomRange != 0) {
            changeTimer += dt;
            if (changeTimer >= changeTime) {
                changeTimer = 0;
                // The range is cut to a whole number, so 2.7 gives 2 and 0.5 gives no movement.
                // Offsets add to the current end and build up from change to change until
                // SetPosition or Start puts the end back.
                const int range = static_cast<int>(std::fabs(randomRange));
                endPoint.z += static_cast<float>(RandomInt(-range, range));
                endPoint.y += static_cast<float>(RandomInt(-range, range));
                endPoint.x += static_cast<float>(RandomInt(-range, range));
            }
        }
    }
    if (lifeTime < 0) sound.PlayEnd(GetPosition());
    return true;
}

const Matrix4x3& FxWelder::GetMatrix() {
    if (matrixValid) return matrix;
    Vector3 d = direction;
    d.Normalize();
    // The side comes from a vector a little off the direction; along (2, 1, 0) the two meet and the
    // vertical, or x for a vertical beam, stands in.
    const Vector3 off{direction.x + 0.1f, direction.y + 0.05f, direction.z};
    // For direction (0, 1, 0) off is (0.1, 1.05, 0) and the cross product is (0, 0, 0.1), short
    // but long enough to normalize.
    Vector3 s = Cross(off, d);
    if (!(s.Length() > 1e-6f)) s = Cross(Vector3{0, 0, 1}, d);
    if (!(s.Length() > 1e-6f)) s = Cross(Vector3{1, 0, 0}, d);
    s.Normalize();
    // Local -y runs along the beam.
    matrix = QuarterTurnedFrame(s, Cross(d, s), d, position);
    matrixValid = 1;
    return matrix;
}

bool FxWelder::IsVisible() {
    if (!(lifeTime > 0) || !renderDevice) return false;
    // The box is in the beam's frame, so the world matrix must be set before the test and the
    // projection. screenRect is written only when the test passes, and otherwise keeps its old
    // values.
    renderDevice->SetWorldMatrix(&GetMatrix());
    if (renderDevice->TestBox(&boxMin, &boxMax, 0) == 0) return false;
    ScreenRect rect;
    BoxScreenRect(&boxMin, &boxMax, &rect);
    screenRect[0] = rect.left;
    screenRect[1] = rect.top;
    screenRect[2] = rect.right;
    screenRect[3] = rect.bottom;
    return true;
}

void FxWelder::DrawBounds() {
    if (!(lifeTime > 0) || !renderDevice) return;
    renderDevice->SetWorldMatrix(&GetMatrix());
    renderDevice->SetTexture(0, 0);
    DrawBoxLines3D(&boxMin, &boxMax, 0xFFFFFFFF);
}

void FxWelder::Render(int pass, uint32_t tint) {
    if (!(lifeTime > 0) || !renderDevice) return;
    // A tint of 0 means no tint, and the beam's own colour is used.
    const uint32_t colour = tint != 0 ? tint : color;
    frames.Bind();
    if (pass != 1 && pass != 2) return;
    TurnCullingOff();
    if (!frames.Shows()) return;
    const Vector3 way = endPoint - position;
    if (!(way.Length() > 0)) return;  // a beam of no length has no direction to cross
    // The beam is drawn from the two points and not through GetMatrix, so the jitter of the end
    // shows here.
    const Vector3 reference = SectionReference(way, {0, 0, 1});
    DrawCross3D(&position, &endPoint, &reference, colour, size);
}
