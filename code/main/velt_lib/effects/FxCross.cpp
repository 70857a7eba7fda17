/*
 * Builds a trail out of sprites that stay where they were laid while the effect's position moves
 * on. SetPosition walks the path and calls LaySprite for the points on it, Advance ages the
 * sprites and drops the spent ones, and Render joins each remaining sprite to the one before it.
 * Start or Resume has to set the position first, since the first path begins there.
 */
#include "effects/FxCross.h"

#include <algorithm>

#include "device_api/RenderDevice.h"
#include "effects/EffectKeys.h"
#include "effects/SpriteTrail.h"
#include "foundation/FrameClock.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/RenderStates.h"

// The sprites and the running flag are not taken over, so a clone begins with an empty trail and
// waits for its own Start.
FxCross* FxCross::Clone() const {
    auto* copy = new FxCross;
    copy->CopyFx(*this);
    copy->position = position;
    copy->distance = distance;
    copy->size = size;
    copy->lifeTime = lifeTime;
    copy->globalLifeTime = globalLifeTime;
    copy->hasGlobalLifeTime = hasGlobalLifeTime;
    copy->color = color;
    copy->sequenceFrame = sequenceFrame;
    copy->frames.CopyFrom(frames);
    copy->sound.CopyFrom(sound);
    return copy;
}

void FxCross::Load(const char* fileName) {
    SetName(fileName);
    frames.BeginLoad();
    frames.keys = FxFrames::kAllKeys | FxFrames::kBlinkAnyNumber;
    static constexpr ParconKey<FxCross> kKeys[] = {
        kEffectSizeKey<FxCross>,           kEffectDistanceKey<FxCross>, kEffectLifeTimeKey<FxCross>,
        kEffectGlobalLifeTimeKey<FxCross>, kEffectColorKey<FxCross>,
    };
    static_assert(ParconKeysUnique(kKeys));
    ReadEffectFile(fileName, &sound, &frames,
                   [&](const char* key, ParconCursor& values) { ReadParconKey(kKeys, *this, key, values); });
    frames.EndLoad();
    // The negated test also catches a distance that is not a number. Loading still succeeds.
    if (!(distance > 0) && appLog)
        appLog->Printf("%s: the distance is not positive, the trail lays nothing\n", fileName);
}

void FxCross::LaySprite(const Vector3& at) {
    if (sprites.size() >= static_cast<size_t>(kMaxTrailSprites)) sprites.erase(sprites.begin());
    Sprite sprite;
    sprite.position = at;
    sprite.color = color;
    sprite.lifeTime = lifeTime;
    sprite.size = size;
    // sequenceFrame belongs to the whole trail, so each new sprite takes the frame following its
    // predecessor's; otherwise sprites begin at frame 0.
    if (frames.sequencedAnim) {
        sequenceFrame = frames.FollowingFrame(sequenceFrame);
        sprite.frameIndex = sequenceFrame;
    }
    sprites.push_back(sprite);
}

void FxCross::SetPosition(const Vector3& point) {
    // Once the global life has run below zero nothing more is laid, which lets the remaining
    // sprites die out and the trail empty.
    if (hasGlobalLifeTime && globalLifeTime < 0) return;
    LayAlongPath(&position, point, distance, [this](const Vector3& at) { LaySprite(at); });
    sound.Update(position);
}

bool FxCross::Advance() {
    const float dt = static_cast<float>(frameClock.actFrameTime);
    if (hasGlobalLifeTime) globalLifeTime -= dt;
    sprites.erase(std::remove_if(sprites.begin(), sprites.end(),
                                 [&](Sprite& s) {
                                     // Age is tested before it grows, so a sprite that has just
                                     // reached its life is kept until the next call. With a life
                                     // of 1 and steps of 0.5 it reaches 1 in the second call and
                                     // goes in the third.
                                     if (s.elapsed >= s.lifeTime) return true;
                                     s.elapsed += dt;
                                     frames.StepFrame(&s.frameIndex, &s.frameTimer, dt);
                                     return false;
                                 }),
                  sprites.end());
    // Clearing running makes the end sound play once, though Advance may be called again on an
    // empty trail.
    if (sprites.empty() && running && (!hasGlobalLifeTime || globalLifeTime < 0)) {
        running = 0;
        sound.PlayEnd(GetPosition());
    }
    return !sprites.empty();
}

void FxCross::Render(int pass, uint32_t /*tint*/) {
    if ((pass != 1 && pass != 2) || !renderDevice || sprites.size() < 2) return;
    TurnCullingOff();
    for (size_t i = 1; i < sprites.size(); ++i) {
        const Sprite& from = sprites[i - 1];
        const Sprite& to = sprites[i];
        const Vector3 reference = SectionReference(to.position - from.position, {1, 0, 0});
        frames.BindFrame(to.frameIndex);
        DrawCross3D(&from.position, &to.position, &reference, to.color, to.size);
    }
}

bool FxCross::Resume(const SavedEffectRecord& record, Location* where) {
    SetLocation(where);
    position = record.position;
    sound.Start(position);
    running = 1;
    lifeTime -= record.time;
    return true;
}

void FxCross::Start(const Vector3& at, const Vector3& /*d*/, Location* where) {
    SetLocation(where);
    position = at;
    sound.Start(position);
    running = 1;
}
