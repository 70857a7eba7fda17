#pragma once
// Effects made of other effects. FxGroup ("fxgroup") runs the effect files its "Fx" lists name together as
// one effect for its "lifeTime". FxStech ("fxstech") spins "quantity" copies of one effect about its
// position on a circle whose radius and height swing between two values, neighbouring copies turning in
// opposite senses. The sub-effects belong to their owner, which advances, moves and draws them; they never
// enter a location's effect list. A file that contains itself, directly or through others, is cut off at
// a depth of eight.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/Fx.h"
#include "effects/FxSound.h"

class FxGroup : public Fx {
public:
    FxGroup* Clone() const override;
    // A missing file is fatal, naming it; a group without "lifeTime" has none left.
    void Load(const char* fileName) override;
    void Update() override;
    void Render(int pass, uint32_t tint) override;
    bool IsVisible() override { return true; }
    bool Advance() override;
    Vector3 GetPosition() const override { return position; }
    void SetPosition(const Vector3& p) override;
    void SetDirection(const Vector3& d) override;
    bool Resume(const SavedEffectRecord& record, Location* where) override;
    void Start(const Vector3& p, const Vector3& d, Location* where) override;
    using Fx::Start;
    bool IsRunning() const override { return running != 0; }
    void MakeImmortal() override { timeLeft = 1e9f; }

    int SubEffectCount() const { return static_cast<int>(subEffects.size()); }
    Fx* SubEffect(int i) const { return subEffects[static_cast<size_t>(i)].get(); }

    Vector3 position;
    float timeLeft = 0;

private:
    std::vector<std::unique_ptr<Fx>> subEffects;
    uint8_t running = 0;
};

class FxStech : public Fx {
public:
    struct Copy {
        std::unique_ptr<Fx> effect;
        Vector3 previousPoint;
        Vector3 point;
        Vector3 direction;
        Vector3 outward;  // the unit way from the centre to the copy, turned with it
    };

    FxStech* Clone() const override;
    // A missing file is fatal, naming it; "quantity" outside 1 to 360 makes no copies (one log line).
    void Load(const char* fileName) override;
    // The orbit step: the radius and height swing and the copies turn.
    void Update() override;
    void Render(int pass, uint32_t tint) override;
    bool IsVisible() override { return true; }
    bool Advance() override;
    Vector3 GetPosition() const override { return position; }
    void SetPosition(const Vector3& p) override { MoveTo(p); }
    void SetDirection(const Vector3& d) override;
    void MoveTo(const Vector3& p) override;
    void MoveBy(const Vector3& offset) override;
    bool Resume(const SavedEffectRecord& record, Location* where) override;
    void Start(const Vector3& p, const Vector3& d, Location* where) override;
    using Fx::Start;
    bool IsRunning() const override { return running != 0; }
    void MakeImmortal() override;
    bool Finish() override;
    // An orbit is never kept in a saved game.
    bool IsSaveable() const override { return false; }

    int CopyCount() const { return static_cast<int>(copies.size()); }
    const Copy& CopyAt(int i) const { return copies[static_cast<size_t>(i)]; }

    Vector3 position;
    float timeLeft = 0;
    int32_t quantity = 0;
    std::string subEffectName;
    float rotateSpeed = 0;
    float startRadius = 0, endRadius = 0, radius = 0, radiusSpeed = 0;
    int32_t radiusSign = 1;
    float startHeight = 0, endHeight = 0, height = 0, heightSpeed = 0;
    int32_t heightSign = 1;
    uint8_t heightFalling = 0;
    uint8_t radiusFalling = 0;
    float angleStep = 0;
    FxSound sound;

private:
    std::vector<Copy> copies;
    uint8_t running = 0;
};
