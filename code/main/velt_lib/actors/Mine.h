#pragma once
// The mine: a destroyable object lying in a location that listens for objects of its detection kinds, arms
// with its attack animation and explodes. It throws shrapnel missiles from bones of its model, hurts every
// object of its target kinds within its attack range by distance and starts its explosion effects. Shot
// while idle it arms at once; shot while arming it explodes at once. Definitions are ".mine" files.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "objects/Object3DState.h"
#include "objects/ToDestroy.h"

class Missile;
class ModelInstance;
struct AttachedModel;

// D_MIN: the damage range and whether the charge shows, on top of the destroyable object's record.
inline constexpr uint32_t kRecordMine = 0x200;
inline constexpr uint32_t kSavedMine = kSavedDestroyable | kRecordMine;

struct MineRecord : ToDestroyRecord {
    static constexpr std::string_view kTag = "D_MIN";
    MineRecord() { typeFlags |= kRecordMine; }
    std::string_view Tag() const override { return kTag; }

    // The destroyable's lines, then "dam" and "chargeVis", always (actors/MineRecordText.cpp).
    void Write(std::string& out, int indent) const override;
    bool ReadItem(ParconCursor& item) override;

    float damageMin = 0, damageMax = 0;
    uint8_t chargeVisible = 1;
};

// An effect of the explosion or of a destroying hit: a class held in the effect class cache, started at a
// bone of the mine's model or at its position raised by the offset.
class MineFx {
public:
    MineFx() = default;
    ~MineFx() { Clear(); }
    MineFx(const MineFx&) = delete;
    MineFx& operator=(const MineFx&) = delete;

    // Holds the class of the file; false, with the entry left empty, when the file makes no effect.
    bool Set(const std::string& file, const std::string& bone, float offset);
    void Clear();
    // Starts a clone of the class in the current location; null without a model or a class.
    void* SpawnAt(ModelInstance* model) const;

    const std::string& File() const { return file; }
    const std::string& Bone() const { return bone; }
    float Offset() const { return offset; }
    bool HasClass() const { return held != 0; }

private:
    std::string file, bone;
    float offset = 0;
    uint8_t held = 0;  // a reference in the cache is held
};

// A model riding on the mine that animates with it and is hidden when it explodes.
struct ChargeModel {
    std::unique_ptr<ModelInstance> model;
    std::string file, mineBone, chargeBone;
    AttachedModel* attachment = nullptr;  // the mine's record, or none

    ChargeModel();
    ~ChargeModel();
};

struct ShrapnelRecord {
    std::unique_ptr<Missile> missile;  // a prototype in no object list
    std::string bone;
    int32_t extra = 0;  // read and kept

    ShrapnelRecord();
    ~ShrapnelRecord();
    ShrapnelRecord(ShrapnelRecord&&) noexcept;
    ShrapnelRecord& operator=(ShrapnelRecord&&) noexcept;
};

class Mine : public ToDestroy {
public:
    static constexpr uint32_t kStateIdle = 0x1;
    static constexpr uint32_t kStateAttack = 0x10;
    static constexpr uint32_t kStateFastAttack = 0x20;
    static constexpr float kShrapnelDamageFactor = 0.4f;

    Mine();
    ~Mine() override;

    const char* ClassName() const override { return "Mine"; }
    uint32_t KindBit() const override { return kKindMine; }
    bool Load(const char* file, bool skipProperties) override;
    bool LoadProperty(ParconCursor& cursor) override;
    void Unload() override;
    void Update() override;
    void UpdateShadow() override;
    SceneObject* Clone() const override;
    void CopyFrom(const SceneObject& prototype) override;
    StateRecord* NewStateRecord() const override { return new MineRecord(); }
    void SaveState(StateRecord& record) const override;
    void RestoreState(const StateRecord& record) override;
    float Damage(float amount, const Vector3* source, GameObject* attacker, uint32_t energyTag, float attackerSkill,
                 bool indirect) override;
    bool OnHit(float attackerSkill) override;
    void Die() override;

    // Arms the idle mine (its "attack" animation); false in any other state.
    bool StartAttack();
    // Arms an idle or arming mine at once ("attack_fast"), or lets it die at once when the model lacks that
    // animation; false in any other state.
    bool StartFastAttack();
    // The detection check: the first object of the detection kinds, in id order, within hearDist of the
    // mine (x and z only) sets it off. Through the location's game-object buckets.
    void Detect();
    // The object that would set the mine off now; null when none is heard.
    GameObject* FindTrigger() const;
    // Shrapnel, area damage and the explosion effects.
    void Explode();
    void SpawnExplodeFx() const;
    void SpawnDamageFx() const;
    bool ChargeVisible() const;
    const std::vector<ShrapnelRecord>& Shrapnel() const { return shrapnel; }

    float hearDist = 45;
    float attackRange = 50;
    float attackMisRange = 120;
    uint32_t detectType = 0;
    uint32_t targetType = 0;
    float damageMin = 0, damageMax = 0;  // a mine without "damage" hurts nothing
    float tickTimer = 0;
    float updateTime;  // drawn per mine in 0.4..0.6 s
    uint8_t removeOnExplode = 0;
    uint8_t hasIdleAnim = 0;
    float damageFactor = 1.0f;  // read, kept and copied
    bool scaled = false;        // a restored mine keeps its saved damage range: progress scaling leaves it
    GameObjectId triggerId;

private:
    void AfterMineLoad();
    void AttachCharge();
    void LoadShrapnel(const char* file, const char* bone, int32_t extra);
    void AddFx(std::vector<std::unique_ptr<MineFx>>& list, const char* file, const char* bone, float offset);
    // The objects of the kinds whose buckets cover the square of half side around the mine, in id order.
    void CollectAround(float halfSide, uint32_t kinds, std::vector<GameObject*>& out) const;
    float HorizontalDistance(const GameObject& object) const;

    ChargeModel charge;
    std::vector<ShrapnelRecord> shrapnel;
    std::vector<std::unique_ptr<MineFx>> fxExplode, fxDamage;
};

// A detection interval that is a positive number of seconds: the drawn 0.4..0.6 s otherwise.
float MineDetectionInterval(float wanted);
