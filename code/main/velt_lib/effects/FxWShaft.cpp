/*
 * Leaves a trail of short-lived billboards behind a moving point and lets them age out one by one.
 * Start or Resume sets the trail head, SetPosition walks the head toward each new point and drops
 * sprites on the way, Advance ages and removes them, and Render draws what is left. When
 * hasGlobalLifeTime is set, the sign of globalLifeTime is the shared switch: below zero
 * SetPosition lays nothing more and Advance may end the effect. Without a global life, a started
 * shaft that has no sprite ends on its next Advance.
 */
#include "effects/FxWShaft.h"

#include <algorithm>
#include <cmath>

#include "device_api/RenderDevice.h"
#include "effects/EffectKeys.h"
#include "effects/SpriteTrail.h"
#include "foundation/FrameClock.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "foundation/Random.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"

// The sprites, position and running flag are left out, so a clone is empty and stopped until Start
// or Resume.
FxWShaft* FxWShaft::Clone() const {
    auto* copy = new FxWShaft;
    copy->CopyFx(*this);
    copy->trailHead = trailHead;
    copy->distance = distance;
    copy->sourceSize = sourceSize;
    copy->destSize = destSize;
    copy->lifeTime = lifeTime;
    copy->globalLifeTime = globalLifeTime;
    copy->hasGlobalLifeTime = hasGlobalLifeTime;
    copy->sourceColor = sourceColor;
    copy->destColor = destColor;
    copy->rotate = rotate;
    copy->blinks = blinks;
    copy->sequenceCounter = sequenceCounter;
    copy->frames.CopyFrom(frames);
    copy->sound.CopyFrom(sound);
    return copy;
}

void FxWShaft::Load(const char* fileName) {
    SetName(fileName);
    frames.BeginLoad();
    // The shaft's blink is on or off; "sequenced" is read and changes nothing here. The rows come before the
    // frame keys, which would read both otherwise.
    static constexpr ParconKey<FxWShaft> kKeys[] = {
        {"blink", [](FxWShaft& o, ParconCursor& c) { o.blinks = ReadFinite(c) != 0; }},
        {"sequenced", [](FxWShaft& /*o*/, ParconCursor& c) { c.NextInt(true, 0); }},
        {"sourceSize", [](FxWShaft& o, ParconCursor& c) { o.sourceSize = ReadEffectLength(c); }},
        {"destSize", [](FxWShaft& o, ParconCursor& c) { o.destSize = ReadEffectLength(c); }},
        kEffectDistanceKey<FxWShaft>,
        {"rotate", [](FxWShaft& o, ParconCursor& c) { o.rotate = ReadFinite(c); }},
        kEffectLifeTimeKey<FxWShaft>,
        kEffectGlobalLifeTimeKey<FxWShaft>,
        kEffectSourceColorKey<FxWShaft>,
        kEffectDestColorKey<FxWShaft>,
        kEffectMoveWithModelKey<FxWShaft>,
        kEffectImmortalKey<FxWShaft>,
    };
    static_assert(ParconKeysUnique(kKeys));
    ReadEffectFile(fileName, &sound, nullptr, [&](const char* key, ParconCursor& values) {
        if (!ReadParconKey(kKeys, *this, key, values)) frames.ReadKey(key, values);
    });
    frames.EndLoad();
    // The negated test also catches a NaN.
    if (!(distance > 0) && appLog)
        appLog->Printf("%s: the distance is not positive, the shaft lays nothing\n", fileName);
}

// The front sprite is the oldest, so at kMaxTrailSprites the shaft loses its tail and still grows
// at its head. With sequencedAnim each sprite starts on the frame following that of the sprite
// laid before it; otherwise it starts on frame 0.
void FxWShaft::AddSprite(const Vector3& at) {
    if (sprites.size() >= static_cast<size_t>(kMaxTrailSprites)) sprites.erase(sprites.begin());
    Sprite sprite;
    sprite.position = at;
    sprite.color = sourceColor;
    sprite.lifeTime = lifeTime;
    sprite.size = sourceSize;
    if (frames.sequencedAnim) {
        sequenceCounter = frames.FollowingFrame(sequenceCounter);
        sprite.frame = sequenceCounter;
    }
    sprites.push_back(sprite);
}

void FxWShaft::SetPosition(const Vector3& point) {
    position = point;
    // After the global life is over position still follows the caller, but the trail head and the
    // sound stay behind.
    if (hasGlobalLifeTime && globalLifeTime < 0) return;
    LayAlongPath(&trailHead, point, distance, [this](const Vector3& at) { AddSprite(at); });
    sound.Update(trailHead);
}

void FxWShaft::MoveBy(const Vector3& offset) {
    // One sum tests all three parts, since a NaN or infinity in one of them makes it non-finite.
    // Once added to the sprites, such a value could not be taken out again.
    if (!std::isfinite(offset.x + offset.y + offset.z)) return;
    position = position + offset;
    trailHead = trailHead + offset;
    for (Sprite& sprite : sprites) sprite.position = sprite.position + offset;
}

bool FxWShaft::Advance() {
    const float dt = static_cast<float>(frameClock.actFrameTime);
    if (hasGlobalLifeTime) globalLifeTime -= dt;
    sprites.erase(std::remove_if(sprites.begin(), sprites.end(),
                                 [&](Sprite& s) {
                                     // Tested before the age grows, so a sprite gets one step past
                                     // its end, and a zero lifeTime leaves here before the
                                     // division by it. With a life of 0.3 and frames of 0.25 the
                                     // ages run 0.25, 0.5, then removal; at 0.5 t is about 1.67,
                                     // which overshoots destSize.
                                     if (s.age >= s.lifeTime) return true;
                                     s.age += dt;
                                     const float t = s.age / s.lifeTime;
                                     s.color = MoveColorToward(sourceColor, destColor, t);
                                     // The last step may pass the end a little; a life far below a frame
                                     // would take the size out of range.
                                     s.size = sourceSize + (destSize - sourceSize) * std::min(t, 2.0f);
                                     frames.StepFrame(&s.frame, &s.frameTimer, dt);
                                     if (rotate != 0) s.angle += rotate * dt;
                                     return false;
                                 }),
                  sprites.end());
    if (hasGlobalLifeTime && globalLifeTime >= 0) return true;
    // A shaft that is not running returns true here, so the end sound and the false result come
    // once for each start.
    if (!sprites.empty() || !running) return true;
    running = 0;
    sound.PlayEnd(position);
    return false;
}

void FxWShaft::Render(int pass, uint32_t /*tint*/) {
    if ((pass != 1 && pass != 2) || !renderDevice) return;
    TurnCullingOff();
    for (const Sprite& s : sprites) {
        frames.BindFrame(s.frame);
        // The draw is made per sprite and per pass, so sprites drop out independently of each
        // other.
        if (blinks && RandomInt(0, 100) <= 1) continue;
        DrawRotatedBillboard(&s.position, s.size, s.size, s.angle, s.color, nullptr);
    }
}

bool FxWShaft::Resume(const SavedEffectRecord& record, Location* where) {
    SetLocation(where);
    position = trailHead = record.position;
    sound.StartLoop(trailHead);
    running = 1;
    // If the saved time uses up the global life, nothing more is laid and an empty shaft ends on
    // the next Advance.
    if (hasGlobalLifeTime) globalLifeTime -= record.time;
    return true;
}

void FxWShaft::Start(const Vector3& at, const Vector3& /*d*/, Location* where) {
    SetLocation(where);
    position = trailHead = at;
    sound.Start(at);
    running = 1;
}

void FxWShaft::MakeImmortal() {
    // Floats near 1e9 lie 64 apart, so subtracting an ordinary frame time rounds back to the same
    // value and the life never runs down.
    globalLifeTime = 1e9f;
    immortal = 1;
}

bool FxWShaft::Finish() {
    // Forces an expired global life even on an effect that had none, which also overrides the
    // value set by MakeImmortal.
    hasGlobalLifeTime = 1;
    globalLifeTime = -1;
    return true;
}
