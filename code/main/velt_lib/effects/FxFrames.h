#pragma once
// What every frame-animated effect shares: the flip-book of numbered frame textures read from
// "fileNameMask" (a printf mask with one integer conversion, then a count or a first and last number) with
// a display time per frame ("frameTime", "frameRate", 0.05 s by default), its random or movement-driven
// order ("randomanim", "sequencedAnim"), and the blink ("blink", "sequenced"). A prototype and its clones
// share one texture set.

#include <cstdint>
#include <vector>

class ParconCursor;
class TextureSet;

class FxFrames {
public:
    FxFrames() = default;
    ~FxFrames();
    FxFrames(const FxFrames&) = delete;
    FxFrames& operator=(const FxFrames&) = delete;

    // A new, empty frame list and the default frame time.
    void BeginLoad();
    // The keys beside the frames and their times that a class's files may hold ("randomanim",
    // "sequencedAnim", "blink", "sequenced"), and whether its "blink" is any number rather than a whole one.
    enum KeyBits : uint8_t {
        kKeyRandomAnim = 1,
        kKeySequencedAnim = 2,
        kKeyBlink = 4,
        kKeySequenced = 8,
        kBlinkAnyNumber = 16,
        kAllKeys = kKeyRandomAnim | kKeySequencedAnim | kKeyBlink | kKeySequenced,
    };
    // Reads the list when its key is one of the frame keys the class reads (keys, before the load); false
    // otherwise.
    bool ReadKey(const char* key, ParconCursor& values);
    // Frames without their own time get the default one; the new textures are loaded.
    void EndLoad();
    // Shares the prototype's frames; the running state starts afresh.
    void CopyFrom(const FxFrames& prototype);

    // The timed frame step (at most one frame per call) and the periodic blink counter.
    void Step(float dt);
    // The frame a run of that many seconds from the current one shows, each frame held its whole time: where a
    // restored effect of that age resumes. Random and movement-driven orders, and frames whose times are no
    // positive numbers, stay where they are.
    void StepThrough(float seconds);
    // The timed frame step on a frame and timer of the caller's own (the sprites of a trail each animate).
    void StepFrame(int* index, float* timer, float dt) const;
    // The frame after the one given, for the sprites that take the frames in turn and keep them.
    int FollowingFrame(int index) const { return Count() > 0 ? (index + 1) % Count() : 0; }
    // Binds the frame given to stage 0; false (and untextured) when there is no such frame.
    bool BindFrame(int index) const;
    // The frame step of "sequencedAnim", once per move of the effect.
    void StepSequenced();
    // Binds the current frame to stage 0; without frames the effect draws untextured (false).
    bool Bind() const;
    // Whether the quad shows in this drawing, with the blink's random skips.
    bool Shows() const;

    int Count() const;
    int frameIndex = 0;
    float frameTimer = 0;
    float defaultFrameTime = 0.05f;
    std::vector<float> frameTimes;
    uint8_t randomAnim = 0;
    uint8_t sequencedAnim = 0;
    float blink = 0;  // percent; 0 none
    uint8_t keys = kAllKeys;
    uint8_t sequenced = 0;
    float blinkCounter = 0;

private:
    TextureSet* frames = nullptr;  // one reference
};

// Each 8-bit channel of the colour moved by f of the way toward the target's, truncated.
uint32_t MoveColorToward(uint32_t color, uint32_t target, float f);
