#pragma once
// The effect kind of ".fxparticle" files: one particle system from a generator file, placed at the effect,
// aimed along its direction (or straight up), emitting for the file's time, then dying out. Options give a
// floor above the ground under the effect, bouncing, gravity, a colour override and the location's light.

#include <cstdint>
#include <memory>

#include "effects/Fx.h"
#include "effects/FxSound.h"

class ParticleSystem;

class FxParticle : public Fx {
public:
    FxParticle();
    ~FxParticle() override;
    FxParticle* Clone() const override;
    void Load(const char* fileName) override;
    void Render(int pass, uint32_t tint) override;
    void DrawBounds() override;
    bool IsTransparent() const override { return true; }
    bool IsVisible() override;
    bool Advance() override;
    Vector3 GetPosition() const override { return position; }
    Vector3 GetDirection() const override { return direction; }
    void SetPosition(const Vector3& at) override;
    void SetDirection(const Vector3& d) override;
    void MoveTo(const Vector3& at) override;
    bool Resume(const SavedEffectRecord& record, Location* where) override;
    void Start(const Vector3& at, const Vector3& d, Location* where) override;
    using Fx::Start;
    bool IsRunning() const override { return running != 0; }
    void MakeImmortal() override;
    bool Finish() override;

    ParticleSystem* System() const { return system.get(); }
    const Matrix4x3& Frame();

    float lifeTime = 0;
    Vector3 direction{0, 1, 0};
    Vector3 position;
    Vector3 scale{1, 1, 1};
    Vector3 boxMin, boxMax;
    uint32_t color = 0;
    int32_t width = 0, height = 0;
    FxSound sound;
    uint8_t telight = 0;
    float minLevel = -1e7f;
    uint8_t running = 0;
    uint8_t alwaysVertical = 0;

private:
    void UpdateFloor();
    void AimSystem();

    uint8_t matrixValid = 0;
    Matrix4x3 matrix;
    std::unique_ptr<ParticleSystem> system;
};
