#pragma once
// The decoy: a destroyable object that shows the model of another object, its source, translucent at a
// place of its own. Whatever looks for targets by kind finds it as one of its source's kind; damage done to
// it is paid with the source's energy, and a close-combat attacker gets half of it back. It lives for a set
// time, or until its source's energy is gone, or until its gadget stops, then fades out and goes. A hologram
// is saved in its source's record, not in one of its own.

#include <cstdint>

#include "objects/ToDestroy.h"

class Hologram : public ToDestroy {
public:
    static constexpr float kDrawAlphaFactor = 0.4f;
    static constexpr float kBacklashFactor = 0.5f;
    static constexpr float kEnergyPerDamage = 2.0f;

    Hologram();
    ~Hologram() override;

    const char* ClassName() const override { return "Hologram"; }
    uint32_t KindBit() const override { return kKindHologram; }
    bool Load(const char* file, bool skipProperties) override;
    void Unload() override;
    void Update() override;
    SceneObject* Clone() const override;
    void CopyFrom(const SceneObject& prototype) override;
    void RenderObject(int pass, uint32_t tint) override;
    ScriptMethod* FindScriptMethod(const char* methodName) override;
    void OnRemoved() override;
    StateRecord* NewStateRecord() const override { return nullptr; }
    void UpdateAnimFrame() override {}
    bool OnAnimEvent(int /*kind*/, const AnimEventData* /*data*/) override { return false; }
    bool GetWorldMatrix(Matrix4x3* out) const override;
    void GetBounds(Vector3* min, Vector3* max) const override;
    float Damage(float amount, const Vector3* source, GameObject* attacker, uint32_t energyTag, float attackerSkill,
                 bool indirect) override;
    void Die() override {}
    // Always drawn in the blended pass: its source is shown at a fraction of its alpha.
    bool IsTransparent() const override { return true; }
    // The mouse never picks a decoy.
    bool RayTest(const Vector3& /*from*/, const Vector3& /*to*/, Vector3* /*hit*/, float* /*distance*/) override {
        return false;
    }

    // Fades out over fadeOutTime and removes itself after it; a hologram already vanishing goes on as it is.
    void Vanish();
    bool IsVanishing() const { return vanishing != 0; }
    ToDestroy* Source() const { return link.source; }

    HologramLink link;  // source (not owned), seconds of life left (-1 unlimited), fade-in time, hi-tech item
    float fadeOutTime = 0.5f;
    float drawAlpha = 0;

private:
    uint8_t vanishing = 0;
};

// Builds the method table of Hologram once.
void RegisterHologramMethods();
extern ScriptClass* hologramScriptClass;
