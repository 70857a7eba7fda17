/*
 * Keeps a flip-book of textures with a display time for each and picks the one to bind. Loading
 * runs BeginLoad, then ReadKey for each key of the file, then EndLoad, which fills in the missing
 * times. CopyFrom hands the result to a clone, which holds its own reference to the same texture
 * set but its own index, timer and blink counter. While the effect runs, Step or StepSequenced
 * moves frameIndex, and Bind and Shows decide what the drawing gets.
 */
#include "effects/FxFrames.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <string>

#include "device_api/RenderDevice.h"
#include "foundation/FrameClock.h"
#include "foundation/Parcon.h"
#include "foundation/Random.h"
#include "graphics/DisplayMode.h"
#include "graphics/TextureCache.h"
#include "graphics/TextureSet.h"
#include "models/Mdl2.h"
#include "models/SubMeshSettings.h"

FxFrames::~FxFrames() {
    if (frames) frames->Release();
}

// Has to run before ReadKey, which appends to the set made here. Releasing the old set gives up
// just this object's reference, so clones that share it keep their frames.
void FxFrames::BeginLoad() {
    if (frames) frames->Release();
    frames = new TextureSet;
    frameTimes.clear();
    frameTimer = 0;
    defaultFrameTime = FrameClock::kFixedStepTime;
}

bool FxFrames::ReadKey(const char* key, ParconCursor& values) {
    static constexpr ParconKey<FxFrames> kKeys[] = {
        {"fileNameMask",
         [](FxFrames& o, ParconCursor& c) {
             const std::string mask = c.NextString(true, "");
             // The count (or the first and last numbers) is required: a mask alone is the parser's error.
             if (!c.list || c.index + 1 >= c.list->Count()) c.NextInt(true, 0);
             int first = 0, last = 0;
             // One integer conversion only, at most a thousand frames: the mask is data.
             if (!ReadFrameRange(c, &first, &last)) return;
             for (int i = first; i <= last && o.Count() < kMaxNumberedFrames; ++i) {
                 const std::string file = FormatNumberedName(mask.c_str(), i).substr(0, 511);
                 o.frames->textures.Append(textureCache.Get(0, file.c_str()));
                 // A time of 0 marks a frame without one of its own until EndLoad. One entry per
                 // texture keeps the two lists the same length, which StepFrame relies on when it
                 // indexes the times.
                 o.frameTimes.push_back(0.0f);
             }
         }},
        {"frameTime",
         [](FxFrames& o, ParconCursor& c) {
             // The index counts from 0 over the frames listed so far, so a "frameTime" ahead of
             // its "fileNameMask" has no effect.
             const int index = c.NextInt(true, 0);
             if (index >= 0 && index < static_cast<int>(o.frameTimes.size()))
                 o.frameTimes[static_cast<size_t>(index)] = c.NextFloat(true, 0);
         }},
        {"frameRate",
         [](FxFrames& o, ParconCursor& c) {
             const float rate = c.NextFloat(true, 0);
             // A rate of 25 gives 0.04 s. It reaches the frames in EndLoad, so the key may stand
             // anywhere in the file.
             if (rate > 0) o.defaultFrameTime = 1.0f / rate;
         }},
        {"randomanim", [](FxFrames& o, ParconCursor& c) { o.randomAnim = c.NextInt(true, 0) != 0; }},
        {"sequencedAnim", [](FxFrames& o, ParconCursor& c) { o.sequencedAnim = c.NextInt(true, 0) != 0; }},
        {"blink",
         [](FxFrames& o, ParconCursor& c) {
             const float value = (o.keys & kBlinkAnyNumber) ? c.NextFloat(true, 0) : c.NextInt(true, 0);
             o.blink = std::isfinite(value) ? value : 0;
         }},
        {"sequenced", [](FxFrames& o, ParconCursor& c) { o.sequenced = c.NextInt(true, 0) != 0; }},
    };
    static_assert(ParconKeysUnique(kKeys));
    // The keys a class does not read go back to it (and are skipped there as any unknown key).
    const struct {
        const char* name;
        uint8_t bit;
    } optional[] = {{"randomanim", kKeyRandomAnim},
                    {"sequencedAnim", kKeySequencedAnim},
                    {"blink", kKeyBlink},
                    {"sequenced", kKeySequenced}};
    for (const auto& entry : optional)
        if (key && std::strcmp(key, entry.name) == 0 && !(keys & entry.bit)) return false;
    return ReadParconKey(kKeys, *this, key, values);
}

void FxFrames::EndLoad() {
    for (float& time : frameTimes)
        if (time == 0.0f) time = defaultFrameTime;
    LoadPendingTextures();
}

void FxFrames::CopyFrom(const FxFrames& prototype) {
    if (frames) frames->Release();
    frames = prototype.frames;
    // The prototype holds a reference of its own, so the set outlives the release above even when
    // both shared it already.
    if (frames) frames->AddRef();
    frameTimes = prototype.frameTimes;
    defaultFrameTime = prototype.defaultFrameTime;
    randomAnim = prototype.randomAnim;
    sequencedAnim = prototype.sequencedAnim;
    blink = prototype.blink;
    sequenced = prototype.sequenced;
    frameIndex = 0;
    frameTimer = 0;
    blinkCounter = 0;
}

int FxFrames::Count() const { return frames ? frames->Count() : 0; }

void FxFrames::StepFrame(int* index, float* timer, float dt) const {
    const int count = Count();
    if (count <= 1 || sequencedAnim) return;
    if (*index < 0 || *index >= count) *index = 0;
    *timer += dt;
    // The time beyond the frame's end is dropped: with 0.05 s frames, a dt of 0.12 moves one frame
    // on and restarts the timer at 0.
    if (*timer >= frameTimes[static_cast<size_t>(*index)]) {
        *timer = 0;
        *index = randomAnim ? RandomInt(0, count - 1) : (*index + 1) % count;
    }
}

// With three frames of 0.1 s, 0.75 s from the start leaves 0.15 after whole turns: frame 0 takes
// 0.1, and frame 1 is current with 0.05 on its timer.
void FxFrames::StepThrough(float seconds) {
    const int count = Count();
    if (count <= 1 || sequencedAnim || randomAnim || !(seconds > 0) || !std::isfinite(seconds)) return;
    if (frameTimes.size() < static_cast<size_t>(count)) return;
    float loop = 0;
    for (int i = 0; i < count; ++i) {
        const float time = frameTimes[static_cast<size_t>(i)];
        if (!(time > 0) || !std::isfinite(time)) return;
        loop += time;
    }
    if (frameIndex < 0 || frameIndex >= count) frameIndex = 0;
    // Whole turns of the flip-book end where they began.
    float left = std::fmod(seconds, loop);
    for (int steps = 0; steps <= count; ++steps) {
        // Negative when the timer has already passed the frame's time; such a frame is left
        // without taking anything from the remaining seconds.
        const float rest = frameTimes[static_cast<size_t>(frameIndex)] - frameTimer;
        if (left < rest) break;
        left -= std::max(rest, 0.0f);
        frameTimer = 0;
        frameIndex = (frameIndex + 1) % count;
    }
    frameTimer += left;
}

void FxFrames::Step(float dt) {
    StepFrame(&frameIndex, &frameTimer, dt);
    // The counter counts calls, not seconds. Shows hides the effect while it is above 100, which
    // lasts one step; a restart at 60 then takes 41 steps to reach 101.
    if (blink != 0 && sequenced) {
        if (blinkCounter > 100)
            blinkCounter = static_cast<float>(RandomInt(0, 80));
        else
            blinkCounter += 1;
    }
}

void FxFrames::StepSequenced() {
    if (sequencedAnim && Count() > 0) frameIndex = (frameIndex + 1) % Count();
}

bool FxFrames::Bind() const { return BindFrame(frameIndex); }

bool FxFrames::BindFrame(int index) const {
    if (index < 0 || index >= Count()) {
        if (renderDevice) renderDevice->SetTexture(0, 0);
        return false;
    }
    frames->Bind(index);
    return true;
}

// Draws a new random number on each call while blink is set, so two calls in one drawing can
// disagree.
bool FxFrames::Shows() const { return blink == 0 || (RandomInt(0, 100) > blink && blinkCounter <= 100); }

uint32_t MoveColorToward(uint32_t color, uint32_t target, float f) {
    // The negated test also catches a NaN, whose conversion to an integer below would be
    // undefined.
    if (!(f >= 0)) f = 0;  // a ramp over a life of no length (or none) moves nothing
    if (f > 1) f = 1;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const auto c = static_cast<float>((color >> shift) & 0xFF), t = static_cast<float>((target >> shift) & 0xFF);
        // A channel going from 200 to 100 with f at 0.25 becomes 175.
        out |= (static_cast<uint32_t>(c + f * (t - c)) & 0xFF) << shift;
    }
    return out;
}
