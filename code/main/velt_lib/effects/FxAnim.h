#pragma once
// The effect class of "fxanim" files: one textured quad with a colour per corner, drawn standing on its
// position facing along its direction, as a camera-facing billboard that may spin, as an upright billboard
// turning about the vertical, or flat on the ground. Its texture is a flip-book; over its life it can grow
// or shrink, fade toward transparent white, scroll and blink, and a global life time can keep it frozen
// on screen after the animated part has ended. Start, loop and end sounds play with it.

#include <cstdint>

#include "effects/Fx.h"
#include "effects/FxFrames.h"
#include "effects/FxSound.h"

class FxAnim : public Fx {
public:
    FxAnim* Clone() const override;
    // A missing file and a key without its values are fatal.
    void Load(const char* fileName) override;
    void Render(int pass, uint32_t tint) override;
    bool IsTransparent() const override { return transparent != 0; }
    bool IsVisible() override;
    // The edges of the mode's box, in white, under the quad's matrix.
    void DrawBounds() override;
    bool Advance() override;
    Vector3 GetPosition() const override { return position; }
    void SetPosition(const Vector3& at) override;
    void SetDirection(const Vector3& d) override;
    bool Resume(const SavedEffectRecord& record, Location* where) override;
    // Places the effect and starts its sound; the direction is not used (an oriented quad faces the way
    // SetDirection last gave, (0, 0, 1) unless moved), and the effect answers none (its saved record carries
    // none).
    void Start(const Vector3& at, const Vector3& d, Location* where) override;
    using Fx::Start;
    bool IsRunning() const override { return running != 0; }
    void MakeImmortal() override;
    // Shortens only the global extension: the animated life plays to its end.
    bool Finish() override;

    // The world transform of the oriented quad (cached until the position or direction changes).
    const Matrix4x3& GetMatrix();
    // The size ramp's value at the fraction t of the animated life (none without a ramp).
    void SizeAt(float t);
    // The frame's changes over time, called by Advance.
    void UpdateAnimation(float dt);
    void DrawQuad(const uint32_t colors[4]);

    float elapsed = 0;
    float lifeTime = 0;
    Vector3 direction{0, 0, 1};
    Vector3 position;
    Vector3 boxMin, boxMax;
    uint8_t transparent = 1;
    int32_t width = 0, height = 0;
    float sourceSize = 0, destSize = 0;
    FxSound sound;
    FxFrames frames;
    float halfWidth = 0, quadHeight = 0;
    float moveDown = 0, moveSide = 0;
    float rotate = 0, angle = 0;
    uint8_t alwaysUpdate = 0;
    uint8_t billboard = 0;
    uint8_t twoSided = 0;
    uint32_t cornerColors[4] = {};  // left top, right top, right bottom, left bottom
    uint8_t flat = 0;
    uint8_t verticalBillboard = 0;
    float uScroll = 0, vScroll = 0;
    float globalLifeTime = 0;
    uint8_t hasGlobalLifeTime = 0;
    uint8_t dontChangePos = 0;
    float alphaBlendable = 0;

private:
    uint8_t running = 0;
    uint8_t matrixValid = 0;
    Matrix4x3 worldMatrix;
};
