#pragma once
// The eleven gadgets. Seven act on the actor that carries their item: the shield takes damage with the
// carrier's energy, invisibility and bullet time last while they run, the heal restores life, the teleport
// jumps to the clicked point, the portal opens a town portal and the hologram sets a decoy of the carrier
// there. Four act on others: freeze halts an enemy for a while, possession turns an actor against its own
// side, the flash strikes the enemies around the carrier and the scanner opens the hero's inventory with the
// identifying cursor.

#include <cstdint>
#include <memory>

#include "items/HiTechGadget.h"

// A value the item's level moves between its two ends.
struct LevelRange {
    float atLevel[2];  // at level factor 0 and 1
    float current;

    void Read(ParconCursor& cursor);
    // Reads the cursor's list when it is named key; false (nothing read) for another key.
    bool ReadKey(ParconCursor& cursor, const char* key);
    void SetFactor(float factor) { current = atLevel[0] + (atLevel[1] - atLevel[0]) * factor; }
};

// Shield type bits ("shieldType" names, any case).
enum ShieldType : uint32_t { kShieldEn1 = 0x1, kShieldEn2 = 0x2, kShieldEn3 = 0x4, kShieldAll = 0x8 };
uint32_t ShieldTypeBit(const char* name);

// A gadget that shows as a model layer on its carrier for as long as it runs: shield and invisibility.
class HiTechLayerGadget : public HiTechGadget {
public:
    HiTechLayerGadget(uint32_t typeBit, const char* layerName) : HiTechGadget(typeBit), layer(layerName) {}
    bool Run(const GadgetUse& use) override;
    bool Continue(float /*seconds*/) override { return true; }
    // A restored game shows the layer at once, its fade-in over.
    void ResumeRunning() override;
    void Stop(bool withEffects) override;

private:
    const char* layer;
};

class HiTechShield : public HiTechLayerGadget {
public:
    HiTechShield() : HiTechLayerGadget(kGadgetShield, "shield") {}
    std::unique_ptr<HiTechGadget> Clone() const override { return CloneAs<HiTechShield>(); }
    void CopyFrom(const HiTechGadget& source) override;
    bool LoadKey(ParconCursor& cursor) override;
    // Damage of the shield's types (any untagged or unknown tag too) is paid with the carrier's energy, each
    // point of energy taking 1 / wearEn of damage; the shield ends when the energy is used up.
    float FilterDamage(float amount, uint32_t energyTag) override;
    bool IsEnergyLow(float energy, float maxEnergy) const override;
    void SetLevelFactor(float factor) override { wearEn.SetFactor(factor); }

    uint32_t shieldType = 0;
    LevelRange wearEn{{1.0f, 1.0f}, 1.0f};
};

// Invisibility: its layer on the carrier while it runs.
class HiTechInvisible : public HiTechLayerGadget {
public:
    HiTechInvisible() : HiTechLayerGadget(kGadgetInvisible, "invisible") {}
    std::unique_ptr<HiTechGadget> Clone() const override { return CloneAs<HiTechInvisible>(); }
};

// Bullet time: the game's clock runs at 0.3 while it runs.
class HiTechBulletTime : public HiTechGadget {
public:
    static constexpr double kTimeScale = 0.3;

    HiTechBulletTime() : HiTechGadget(kGadgetBulletTime) {}
    std::unique_ptr<HiTechGadget> Clone() const override { return CloneAs<HiTechBulletTime>(); }
    bool Run(const GadgetUse& use) override;
    bool Continue(float /*seconds*/) override { return true; }
    void ResumeRunning() override;
    void Stop(bool withEffects) override;
};

// Full life and condition, refused at full life.
class HiTechHeal : public HiTechGadget {
public:
    HiTechHeal() : HiTechGadget(kGadgetHeal) {}
    std::unique_ptr<HiTechGadget> Clone() const override { return CloneAs<HiTechHeal>(); }
    bool CanStart(const GadgetUse& use) override;
    bool Run(const GadgetUse& use) override;
    void Stop(bool withEffects) override;
};

// A town portal at the carrier, which goes through it; refused in the village.
class HiTechPortal : public HiTechGadget {
public:
    HiTechPortal() : HiTechGadget(kGadgetPortal) {}
    std::unique_ptr<HiTechGadget> Clone() const override { return CloneAs<HiTechPortal>(); }
    bool CanStart(const GadgetUse& use) override;
    bool Start(const GadgetUse& use) override;
    bool Run(const GadgetUse& use) override;
    void Stop(bool withEffects) override;
};

// The carrier fades out over the start-up delay, stands at the point and fades in again.
class HiTechTeleport : public HiTechGadget {
public:
    static constexpr int kReachRadius = 10000000;

    HiTechTeleport() : HiTechGadget(kGadgetTeleport) {}
    std::unique_ptr<HiTechGadget> Clone() const override { return CloneAs<HiTechTeleport>(); }
    // A point on the walkable area that a path reaches; an unreachable one is told on the HUD.
    bool CanStart(const GadgetUse& use) override;
    bool Start(const GadgetUse& use) override;
    bool Run(const GadgetUse& use) override;
    // Cancelled before the jump: the carrier shows again at once where it stood.
    void Stop(bool withEffects) override;
};

// A decoy of the carrier at the point; it runs while one of its holograms lives, and using the item again
// makes one more.
class HiTechHologram : public HiTechGadget {
public:
    HiTechHologram() : HiTechGadget(kGadgetHologram) { stopsOnReuse = 0; }
    std::unique_ptr<HiTechGadget> Clone() const override { return CloneAs<HiTechHologram>(); }
    void CopyFrom(const HiTechGadget& source) override;
    bool LoadKey(ParconCursor& cursor) override;
    bool CanStart(const GadgetUse& use) override { return use.overWalkArea; }
    bool Run(const GadgetUse& use) override;
    bool Continue(float seconds) override;
    void Stop(bool withEffects) override;
    void SetLevelFactor(float factor) override { lifeTime.SetFactor(factor); }

    LevelRange lifeTime{{-1.0f, -1.0f}, -1.0f};  // negative: unlimited
    uint8_t missilesCollide = 0;
};

// A gadget that holds its target for a "time" the item's level sets: freeze and possession.
class HiTechTimedGadget : public HiTechGadget {
public:
    using HiTechGadget::HiTechGadget;
    void CopyFrom(const HiTechGadget& source) override;
    bool LoadKey(ParconCursor& cursor) override;
    void SetLevelFactor(float factor) override { time.SetFactor(factor); }

    LevelRange time{{0, 0}, 0};
};

// An enemy's animation halts for a while under the "freeze" layer.
class HiTechFreeze : public HiTechTimedGadget {
public:
    static constexpr float kFadeTime = 2.0f;

    HiTechFreeze() : HiTechTimedGadget(kGadgetFreeze) {}
    std::unique_ptr<HiTechGadget> Clone() const override { return CloneAs<HiTechFreeze>(); }
    bool CanStart(const GadgetUse& use) override;
    bool Run(const GadgetUse& use) override;
    void Stop(bool withEffects) override;
};

// An actor's AI turns on its own side for a while.
class HiTechPossession : public HiTechTimedGadget {
public:
    HiTechPossession() : HiTechTimedGadget(kGadgetPossession) {}
    std::unique_ptr<HiTechGadget> Clone() const override { return CloneAs<HiTechPossession>(); }
    bool CanStart(const GadgetUse& use) override;
    bool Start(const GadgetUse& use) override;
    bool Run(const GadgetUse& use) override;
    void Stop(bool withEffects) override;
};

// The enemies in the square round the carrier take its damage and come to look.
class HiTechFlash : public HiTechGadget {
public:
    static constexpr float kReaction = 0.35f;

    HiTechFlash() : HiTechGadget(kGadgetFlash) {}
    std::unique_ptr<HiTechGadget> Clone() const override { return CloneAs<HiTechFlash>(); }
    void CopyFrom(const HiTechGadget& source) override;
    bool LoadKey(ParconCursor& cursor) override;
    bool Run(const GadgetUse& use) override;
    void SetLevelFactor(float factor) override { dist.SetFactor(factor); }

    LevelRange dist{{0, 0}, 0};
};

// The hero's inventory opens with the cursor that identifies weapons, armour and biochips.
class HiTechScanner : public HiTechGadget {
public:
    static constexpr uint32_t kCursorMode = 0x1044000C;

    HiTechScanner() : HiTechGadget(kGadgetScannerItem) {}
    std::unique_ptr<HiTechGadget> Clone() const override { return CloneAs<HiTechScanner>(); }
    bool CanStart(const GadgetUse& use) override;
    bool Run(const GadgetUse& use) override;
    void Stop(bool withEffects) override;
};
