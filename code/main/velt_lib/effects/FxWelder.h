#pragma once
// The effect class of "fxwelder" files: a textured beam from the effect's position along its direction,
// "width" long, drawn as two crossed quads "size" wide, whose far end jitters in whole steps of up to
// "randomRange" every "changeTime", whose frames animate and which may flicker ("blink", "sequenced"). It
// lives "lifeTime", then plays its end sound and ends.

#include <cstdint>

#include "effects/Fx.h"
#include "effects/FxFrames.h"
#include "effects/FxSound.h"

class FxWelder : public Fx {
public:
    FxWelder* Clone() const override;
    // A missing file and a key without its values are fatal.
    void Load(const char* fileName) override;
    void Render(int pass, uint32_t tint) override;
    void DrawBounds() override;
    bool IsVisible() override;
    bool Advance() override;
    Vector3 GetPosition() const override { return position; }
    Vector3 GetDirection() const override { return direction; }
    // Places the beam's start; its far end follows along the direction, any jitter dropped.
    void SetPosition(const Vector3& p) override;
    // Turns the beam from the next placing on: the far end stays where it is until then.
    void SetDirection(const Vector3& d) override;
    void Start(const Vector3& p, const Vector3& d, Location* where) override;
    using Fx::Start;
    bool IsRunning() const override { return running != 0; }
    void MakeImmortal() override { lifeTime = 1e9f; }

    // The beam's frame: local y runs back along the beam (0 at its start, -width at its far end), local x
    // and z across it. Cached until the position or the direction changes.
    const Matrix4x3& GetMatrix();

    float lifeTime = 0;
    Vector3 direction{0, 1, 0};
    Vector3 position;
    Vector3 endPoint;
    uint32_t color = 0xFFFFFFFF;
    float size = 0;
    float width = 0;
    float randomRange = 0;
    float changeTimer = 0;
    float changeTime = 0;
    FxFrames frames;
    FxSound sound;
    // The beam's box in its frame: 0..width along the beam, -size/2..size and -size..size across it; the
    // far end's jitter is not in it.
    Vector3 boxMin, boxMax;

private:
    uint8_t running = 0;
    uint8_t matrixValid = 0;
    Matrix4x3 matrix;
};
