#pragma once
// The effect class of "fxwshaft" files: a shaft of camera-facing sprites laid every "distance" along the
// way the effect is placed. Each sprite lives "lifeTime", growing from "sourceSize" to "destSize", fading
// from "sourceColor" to "destColor", with a flip-book frame of its own, turning at "rotate" and blinking.
// Moving the effect by an offset carries the whole shaft; the effect ends when no sprite is left (and its
// global life, when it has one, is over).

#include <cstdint>
#include <vector>

#include "effects/Fx.h"
#include "effects/FxFrames.h"
#include "effects/FxSound.h"

class FxWShaft : public Fx {
public:
    struct Sprite {
        Vector3 position;
        uint32_t color = 0;
        float age = 0;
        float lifeTime = 0;
        float size = 0;
        float frameTimer = 0;
        int32_t frame = 0;
        float angle = 0;
    };

    FxWShaft* Clone() const override;
    // A missing file and a key without its values are fatal; a "distance" that is not positive lays
    // nothing (one log line).
    void Load(const char* fileName) override;
    void Render(int pass, uint32_t tint) override;
    bool IsVisible() override { return true; }
    bool Advance() override;
    Vector3 GetPosition() const override { return position; }
    // Lays the sprites from the trail's head toward the point.
    void SetPosition(const Vector3& point) override;
    void MoveTo(const Vector3& point) override { MoveBy(point - position); }
    // The whole shaft moves rigidly; nothing is laid.
    void MoveBy(const Vector3& offset) override;
    bool Resume(const SavedEffectRecord& record, Location* where) override;
    void Start(const Vector3& at, const Vector3& d, Location* where) override;
    using Fx::Start;
    bool IsRunning() const override { return running != 0; }
    void MakeImmortal() override;
    // No further sprites; the effect ends when the last has died.
    bool Finish() override;

    int SpriteCount() const { return static_cast<int>(sprites.size()); }
    const Sprite& SpriteAt(int i) const { return sprites[static_cast<size_t>(i)]; }

    Vector3 trailHead;
    Vector3 position;
    float distance = 0;
    float sourceSize = 0, destSize = 0;
    float lifeTime = 0;
    float globalLifeTime = 0;
    uint8_t hasGlobalLifeTime = 0;
    uint32_t sourceColor = 0, destColor = 0;
    float rotate = 0;
    uint8_t blinks = 0;
    int32_t sequenceCounter = 0;
    FxFrames frames;
    FxSound sound;

private:
    void AddSprite(const Vector3& at);

    std::vector<Sprite> sprites;  // oldest first
    uint8_t running = 0;
};
