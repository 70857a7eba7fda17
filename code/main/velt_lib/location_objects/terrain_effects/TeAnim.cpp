/*
 * Runs an animated sprite: a picture sequence drawn as an upright billboard, a free billboard, a
 * flat square or a plain quad. Load reads the definition and derives the box and quad sizes from
 * it. Each frame Tick moves the sprite, and either Tick or TickVisible calls Animate, which
 * advances the pictures, the blinking, the texture slide and the sound. The flag lit ties these
 * together: a dark sprite is not drawn and holds no sound source.
 */
#include "location_objects/terrain_effects/TeAnim.h"

#include <cmath>
#include <cstring>

#include "audio/SoundSystem.h"
#include "device_api/RenderDevice.h"
#include "device_api/Vertex.h"
#include "foundation/Angles.h"
#include "foundation/FrameClock.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "foundation/Random.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"
#include "location/Location.h"
#include "objects/Object3D.h"
#include "objects/ObjectEffects.h"

namespace {

// The sprite's pre-rotation: one degree down about x, so a quad along the direction rises a little.
Matrix3x3 TiltOneDegree() {
    const float a = -kPi / 180.0f;
    Matrix3x3 p;
    p.m[0][0] = 1;
    p.m[1][1] = std::cos(a);
    p.m[1][2] = -std::sin(a);
    p.m[2][1] = std::sin(a);
    p.m[2][2] = std::cos(a);
    return p;
}

bool On(ParconCursor& values) { return values.NextInt(true, 0) != 0; }

}  // namespace

TeAnim::TeAnim() : TeMovingObject("TE_ANIM", kTeClassAnim) {
    castShadow = false;
    updateRate = TeUpdateRate::kPerFrame;
    // Flat and upright billboards are drawn under the identity matrix, so this tilt does not show
    // on them.
    frame.preRotation = TiltOneDegree();
}

TeAnim::~TeAnim() { StopSound(); }

// An id of 0 stands for no source, which makes repeated calls harmless. The destructor needs this
// call because PlayAt was given the address of the sprite's own centre.
void TeAnim::StopSound() {
    if (soundId > 0) soundSystem.RemoveSource(soundId);
    soundId = 0;
}

// Clears what an earlier Load left, so a definition without a sound key stays silent after a
// reload. BeginLoad is matched by EndLoad in Load.
void TeAnim::ReleaseResources() {
    StopSound();
    frames.BeginLoad();
    soundName.clear();
    hasSound = false;
}

bool TeAnim::Load(const char* file) {
    ReleaseResources();
    fadeAlpha = 0;
    for (uint32_t& colour : common.baseColours) colour = 0xFFFFFFFF;
    // Used for frames without a time of their own unless a frameRate key replaces it.
    defaultFrameTime = FrameClock::kFixedStepTime;
    bool missingFrames = true;
    static constexpr ParconKey<TeAnim> kKeys[] = {
        {"width", [](TeAnim& o, ParconCursor& c) { o.width = static_cast<float>(c.NextInt(true, 0)); }},
        {"height", [](TeAnim& o, ParconCursor& c) { o.height = static_cast<float>(c.NextInt(true, 0)); }},
        {"frameRate",
         [](TeAnim& o, ParconCursor& c) {
             // A rate of 0 or less would give frames of no or negative length.
             const float rate = c.NextFloat(true, 0);
             // A rate of 10 gives 0.1 seconds a frame.
             o.defaultFrameTime = SaneFrameTime(rate > 0 ? 1.0f / rate : 0.0f);
         }},
        {"moveDown", [](TeAnim& o, ParconCursor& c) { o.moveDown = c.NextFloat(true, 0); }},
        {"moveSide", [](TeAnim& o, ParconCursor& c) { o.moveSide = c.NextFloat(true, 0); }},
        {"randomanim", [](TeAnim& o, ParconCursor& c) { o.frames.randomOrder = On(c); }},
        {"billboard", [](TeAnim& o, ParconCursor& c) { o.billboard = On(c); }},
        {"rotate", [](TeAnim& o, ParconCursor& c) { o.rotate = c.NextFloat(true, 0); }},
        {"twosided", [](TeAnim& o, ParconCursor& c) { o.twoSided = On(c); }},
        {"blink", [](TeAnim& o, ParconCursor& c) { o.blink = On(c); }},
        {"sequenced", [](TeAnim& o, ParconCursor& c) { o.sequenced = On(c); }},
        {"verticalBillboard", [](TeAnim& o, ParconCursor& c) { o.verticalBillboard = On(c); }},
        {"flat", [](TeAnim& o, ParconCursor& c) { o.flat = On(c); }},
        {"enabled", [](TeAnim& o, ParconCursor& c) { o.SetEnabled(On(c)); }},
        {"sound",
         [](TeAnim& o, ParconCursor& c) {
             o.soundName = c.NextString(true, "");
             o.hasSound = true;
         }},
        {"Loop", [](TeAnim& o, ParconCursor& c) { o.soundLoop = On(c); }},
        {"Reach", [](TeAnim& o, ParconCursor& c) { o.soundReach = c.NextFloat(true, kDefaultReach); }},
        {"Volume", [](TeAnim& o, ParconCursor& c) { o.soundVolume = c.NextFloat(true, 1); }},
        {"Priority", [](TeAnim& o, ParconCursor& c) { o.soundPriority = c.NextFloat(true, kDefaultPriority); }},
        {"importantForGame", [](TeAnim& o, ParconCursor& c) { o.importantForGame = On(c); }},
    };
    static_assert(ParconKeysUnique(kKeys));
    // The readers are asked in turn and the first to accept a key ends the search, so a table
    // entry is reached only when the frame list and the common keys have passed it over.
    ReadDefinition(file, [this](const char* key, ParconCursor& values) {
        if (frames.ReadKey(key, values, false)) return;
        if (std::strcmp(key, "_maxForceAlpha") == 0) {
            // Without a location the levels are unknown: the key is passed over.
            if (Owner()) ReadForceAlphaKey(values);
            return;
        }
        if (ReadCommonKey(key, values)) return;
        ReadParconKey(kKeys, *this, key, values);
    });
    ApplyColours();
    // Filled in after the whole file is read, so frameRate may stand before or after the frames it
    // applies to.
    for (float& time : frames.times)
        if (time == 0.0f) time = defaultFrameTime;
    frames.EndLoad();
    missingFrames = frames.Count() == 0;
    if (missingFrames) appLog->Printf("%s: the sprite has no frames; it is drawn untextured\n", fileName.c_str());
    // The box, from the sizes truncated to whole halves.
    const float hw = std::trunc(width / 2), hh = std::trunc(height / 2);
    // The shapes are tested in the same order as in DrawSprite, so the box fits the shape drawn
    // when several flags are set. Both billboards get the half width on two axes because they
    // turn. The flat box uses the full sizes on either side, as its quad does: a width of 50
    // covers 100.
    if (verticalBillboard)
        frame.SetBox({-hw, 0, -hw}, {hw, height, hw});
    else if (billboard)
        frame.SetBox({-hw, -hw, -hh}, {hw, hw, hh});
    else if (flat)
        frame.SetBox({-width, 0, -height}, {width, 0, height});
    else
        frame.SetBox({-hw, 0, 0}, {hw, 0, height});
    frame.scale = {1, 1, 1};
    frame.direction = {0, 0, 1};
    frame.up = {0, 1, 0};
    SetPosition({0, 0, 0});
    // The drawn quad keeps the exact half, while the box used the truncated one: a width of 25
    // gives 12.5 here and 12 there.
    halfWidth = width / 2;
    quadHeight = height;
    frame.Invalidate();
    LoadMoving(file);
    return true;
}

bool TeAnim::PassesDetail() const { return importantForGame || EditorOn() || (fxDetailFlags & kDetailAnimated) != 0; }

// Sprites marked alwaysUpdate are animated here and the others in TickVisible; the two tests are
// opposites, so a frame that calls both does not advance the animation twice.
void TeAnim::Tick() {
    if (!loadedDefinition) return;
    if ((enabled || EditorOn()) && PassesDetail()) Move();
    if (common.alwaysUpdate) Animate(static_cast<float>(frameClock.actFrameTime));
}

void TeAnim::TickVisible() {
    if (!loadedDefinition) return;
    const auto t = static_cast<float>(frameClock.actFrameTime);
    if (!common.alwaysUpdate) Animate(t);
    // The spin advances only here, even for sprites that Tick animates.
    if (rotate != 0) spinAngle += rotate * t;
}

void TeAnim::Animate(float t) {
    if (frames.Count() > 1) frames.Advance(t);
    // Blinking needs both flags. The timer is refilled with a random 0 to 10 and counts down. From
    // 3 upward each call rolls anew, dark in 70 of 100 cases, which gives a flicker; below 3 a
    // light that is on is switched off and stays off. A draw of 8 thus means about 5 seconds of
    // flicker and then 3 of darkness. Comparing with lit first keeps the light from being switched
    // to a state it already has.
    if (blink && sequenced) {
        if (blinkTimer <= 0) blinkTimer = RandomFloat(0, 10);
        if (blinkTimer < 3) {
            if (light && lit) {
                light->SwitchOff();
                lit = false;
            }
        } else if (RandomInt(1, 100) <= 70) {
            if (light && lit) light->SwitchOff();
            lit = false;
        } else {
            if (light && !lit) light->SwitchOn();
            lit = true;
        }
        blinkTimer -= t;
    }
    const bool editor = EditorOn();
    // In the editor a blinking sprite must stay visible, so the blink result is overruled; its
    // sound is stopped below.
    if (editor) lit = true;
    // Only the plain quad in DrawSprite adds these offsets to its texture coordinates.
    if (moveSide != 0) uOffset += moveSide * t;
    if (moveDown != 0) vOffset += moveDown * t;
    if (!hasSound) return;
    // Going dark removes the source, so a blinking sprite's sound starts anew each time it lights
    // up.
    if (editor || !lit) {
        StopSound();
        return;
    }
    // One source per sprite, started when it holds none. The sound system gives voices to the most audible
    // sources and removes those that finished: a source gone is started anew.
    if (soundId > 0 && soundSystem.HasSource(soundId)) return;
    soundId = 0;
    // The reach grows with the sprite's x scale: 100 at scale 2 is heard to 200.
    const float reach = soundReach * frame.scale.x;
    soundId = soundSystem.PlayAt(soundName.c_str(), soundLoop ? 1 : 0, &centre, reach, soundVolume, 1,
                                 static_cast<int>(soundPriority));
}

void TeAnim::Render(int pass, uint32_t tint) {
    if (!renderDevice || !loadedDefinition) return;
    const bool editor = EditorOn();
    // The editor also draws disabled sprites, so they can still be found and selected.
    if (!enabled && !editor) return;
    if (!importantForGame && !editor && !(fxDetailFlags & kDetailAnimated)) return;
    uint32_t colours[4];
    for (int i = 0; i < 4; ++i) colours[i] = tint != 0 ? tint : common.litColours[i];
    if (transparent && pass != 1 && pass != 2) return;
    SetTwoSidedCulling(twoSided);
    if (lit) DrawSprite(colours);
}

// The first shape flag that is set wins: upright billboard, billboard, flat, then the plain quad.
// Shapes whose corners are computed in world space multiply in the scale themselves; the plain
// quad leaves it to the world matrix.
void TeAnim::DrawSprite(const uint32_t colours[4]) {
    frames.Bind();
    const float sx = frame.scale.x, sy = frame.scale.y;
    const Vector3 at = GetPosition();
    if (verticalBillboard) {
        renderDevice->SetWorldMatrix(&identityMatrix);
        DrawUprightQuad(&at, width * sx, height * sy, colours, nullptr);
        // The upright quad needed the identity matrix, so the sprite's own matrix is put back
        // afterwards.
        renderDevice->SetWorldMatrix(&frame.GetWorldMatrix());
    } else if (billboard) {
        // A billboard has one colour for the whole quad, so the other three corner colours are not
        // used.
        DrawRotatedBillboard(&at, width * sx, height * sy, spinAngle, colours[0], nullptr);
    } else if (flat) {
        renderDevice->SetWorldMatrix(&identityMatrix);
        const float hx = sx * width, hz = sy * height;
        const Vector3 c[4] = {at + Vector3{-hx, 0, -hz}, at + Vector3{-hx, 0, hz}, at + Vector3{hx, 0, hz},
                              at + Vector3{hx, 0, -hz}};
        const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        // The corners turn about the sprite's own position, so a spinning flat sprite stays in
        // place.
        DrawQuadColorsUv(RotateAroundY(c[0], spinAngle, at), RotateAroundY(c[1], spinAngle, at),
                         RotateAroundY(c[2], spinAngle, at), RotateAroundY(c[3], spinAngle, at), colours, uv);
    } else {
        renderDevice->SetWorldMatrix(&frame.GetWorldMatrix());
        int32_t first = 0;
        auto* v = static_cast<Vertex3D*>(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, 4));
        if (!v) return;  // a refused lock skips the draw
        const float hw = halfWidth, hq = quadHeight, u = uOffset, t = vOffset;
        // The strip runs bottom, top, bottom, top, while the colours go round the quad from the
        // top at -hw, hence the order 3, 0, 2, 1. The texture coordinates stop 0.01 short of each
        // edge before the slide is added.
        v[0] = {-hw, 0, 0, 0, 0, 1, colours[3], 0.99f + u, 0.99f + t};
        v[1] = {-hw, 0, hq, 0, 0, 1, colours[0], 0.99f + u, 0.01f + t};
        v[2] = {hw, 0, 0, 0, 0, 1, colours[2], 0.01f + u, 0.99f + t};
        v[3] = {hw, 0, hq, 0, 0, 1, colours[1], 0.01f + u, 0.01f + t};
        renderDevice->UnlockVertexBuffer(vertexBuffer3D);
        renderDevice->DrawPrimitive(kPrimTriangleStrip, vertexBuffer3D, static_cast<uint32_t>(first), 4);
    }
}

// A billboard is tested as an upright quad at its position; the other shapes use the base test.
bool TeAnim::RayTest(const Vector3& start, const Vector3& end, Vector3* hit, float* distance, const void* skip) {
    if (!loadedDefinition) return false;
    if (!billboard) return TerrainEffect::RayTest(start, end, hit, distance, skip);
    const Vector3 at = GetPosition();
    Vector3 point;
    if (!SegmentHitsUprightQuad(&start, &end, &at, width, height, &point)) return false;
    return TakeNearerHit(start, point, hit, distance);
}

void TeAnim::EditScale(int flags) {
    Vector3 scale = GetScale();
    TeEditScale(scale, {0.01f, 0.01f, 0.01f}, flags);
    // The bits 4, 8 and 16 choose x, y and z. With bit 2 set and bit 1 clear, a chosen axis is
    // held at 0.1 or more, so it cannot reach zero or turn negative: flags 6 with x at 0.05 gives
    // 0.1.
    if (!(flags & 1) && (flags & 2)) {
        float* axes[3] = {&scale.x, &scale.y, &scale.z};
        for (int i = 0; i < 3; ++i)
            if ((flags & (4 << i)) && *axes[i] < 0.1f) *axes[i] = 0.1f;
    }
    SetScale(scale);
}

void TeAnim::CopyClassBody(const TerrainEffect& other) {
    const auto& source = static_cast<const TeAnim&>(other);
    TerrainEffect::CopyClassBody(other);
    frames.ShareFrom(source.frames);
    // The copy starts at the first picture but keeps the time already elapsed in the source's
    // current one.
    frames.current = 0;
    frames.elapsed = source.frames.elapsed;
    moveDown = source.moveDown;
    moveSide = source.moveSide;
    twoSided = source.twoSided;
    defaultFrameTime = source.defaultFrameTime;
    width = source.width;
    height = source.height;
    rotate = source.rotate;
    halfWidth = source.halfWidth;
    quadHeight = source.quadHeight;
    fadeAlpha = source.fadeAlpha;
    billboard = source.billboard;
    verticalBillboard = source.verticalBillboard;
    flat = source.flat;
    blink = source.blink;
    // The source may be in a dark moment of its blinking; the copy starts lit regardless.
    lit = true;
    sequenced = source.sequenced;
    CopyMoving(source);
    // The copy plays a source of its own when it is lit.
    StopSound();
    // The source id is deliberately not copied, since two sprites holding one id would stop each
    // other's sound. Animate starts a new source for the copy.
    hasSound = source.hasSound;
    if (hasSound) {
        soundName = source.soundName;
        soundLoop = source.soundLoop;
        soundReach = source.soundReach;
        soundVolume = source.soundVolume;
        soundPriority = source.soundPriority;
    }
}
