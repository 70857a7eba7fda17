#pragma once
// The effect class of "fxcross" files: a trail behind a moving owner. Each move lays sprites every
// "distance" along the way, each living "lifeTime" with a flip-book frame of its own, and every link from
// one sprite to the next is drawn as a cross of two textured quads meeting at right angles along it, in
// the colour, size and frame of the link's newer end. The oldest sprites die first; the effect ends when
// none is left (and its global life, when it has one, is over). Crossed trails do not blink.

#include <cstdint>
#include <vector>

#include "effects/Fx.h"
#include "effects/FxFrames.h"
#include "effects/FxSound.h"

class FxCross : public Fx {
public:
    struct Sprite {
        Vector3 position;
        uint32_t color = 0;
        float elapsed = 0;
        float lifeTime = 0;
        float size = 0;
        float frameTimer = 0;
        int32_t frameIndex = 0;
    };

    FxCross* Clone() const override;
    // A missing file and a key without its values are fatal; a "distance" that is not positive lays
    // nothing (one log line).
    void Load(const char* fileName) override;
    void Render(int pass, uint32_t tint) override;
    bool IsVisible() override { return true; }
    bool Advance() override;
    Vector3 GetPosition() const override { return position; }
    // Lays the sprites toward the point.
    void SetPosition(const Vector3& point) override;
    bool Resume(const SavedEffectRecord& record, Location* where) override;
    void Start(const Vector3& at, const Vector3& d, Location* where) override;
    using Fx::Start;
    bool IsRunning() const override { return running != 0; }
    void MakeImmortal() override { globalLifeTime = 1e9f; }

    int SpriteCount() const { return static_cast<int>(sprites.size()); }
    const Sprite& SpriteAt(int i) const { return sprites[static_cast<size_t>(i)]; }

    Vector3 position;
    float distance = 0;
    float size = 0;
    float lifeTime = 0;
    float globalLifeTime = 0;
    uint8_t hasGlobalLifeTime = 0;
    uint32_t color = 0;
    int32_t sequenceFrame = 0;
    FxFrames frames;
    FxSound sound;

private:
    void LaySprite(const Vector3& at);

    std::vector<Sprite> sprites;  // oldest first
    uint8_t running = 0;
};
