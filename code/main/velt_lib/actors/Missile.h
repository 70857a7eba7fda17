#pragma once
// The missile: an arrow, bolt, energy shot or splinter that a ranged weapon or a mine sends from a start
// point toward an aim point. Each frame it sweeps the stretch it covered against the terrain, the location
// objects and the game objects of its target kinds, damages each object at most once, and starts its
// effects when fired, flying, hitting, blocked, missing and stopping. Weapons and mines keep prototypes
// read from ".missile" files and fire clones.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "objects/Object3D.h"
#include "objects/Object3DState.h"

class Fx;
class Location;

// D_MIS.
inline constexpr uint32_t kRecordMissile = 0x8000;
inline constexpr uint32_t kSavedMissile = kSavedObject3D | kRecordMissile;

struct MissileRecord : Object3DRecord {
    static constexpr std::string_view kTag = "D_MIS";
    MissileRecord() { typeFlags |= kRecordMissile; }
    std::string_view Tag() const override { return kTag; }

    // The 3D object's lines, then what it may hit, its target, damage, shooter, fight skill, energy, life,
    // the objects already hit and the effects flying with it.
    void Write(std::string& out, int indent) const override;
    bool ReadItem(ParconCursor& item) override;

    uint32_t targetTypes = 0;
    int32_t targetSavedId = 0;  // 0: none, or gone when saved
    float damage = 0;
    int32_t damageCount = 0;
    int32_t ownerSavedId = 0;
    float fightSkill = 0;
    std::vector<int32_t> hitSavedIds;  // the saved ids of the objects already hit that still existed
    uint32_t energyType = 0;
    float lifeTime = 0;
    std::vector<SavedEffectRecord> flyFx;
};

class Missile : public Object3D {
public:
    Missile();
    ~Missile() override;

    const char* ClassName() const override { return "Missile"; }
    uint32_t KindBit() const override { return kKindMissile; }
    bool Load(const char* file, bool skipProperties) override;
    bool LoadProperty(ParconCursor& cursor) override;
    void Unload() override;
    SceneObject* Clone() const override;
    void CopyFrom(const SceneObject& prototype) override;
    StateRecord* NewStateRecord() const override;
    void SaveState(StateRecord& record) const override;
    void RestoreState(const StateRecord& record) override;
    void RestoreLinks(const StateRecord& record, const LocationState& state) override;
    bool OnTrajectoryStep() override;
    bool OnTrajectoryEnd() override;

    // Places the missile at start and throws it toward aim (an arc with skew, else a line); false when no
    // flight reaches the aim point (the missile is then not flying and must not be kept).
    bool Launch(const Vector3& start, const Vector3& aim, GameObject* target);
    // Keeps the id in the sorted hit list; false when it was there already.
    bool AddHit(GameObjectId objectId);
    bool WasHit(GameObjectId objectId) const;
    // Tells the shooter's AI that the shot was blocked short of its aim point.
    void ReportMiss();
    // Ends the flight: the stop effects, and the object list deletes the missile at its next update.
    void Stop();
    // Whether the sweep may hit the object: visible for missiles, of a target kind, not hit yet.
    bool IsMissileTarget(const GameObject& object) const;
    // The nearest hit of from-to within *nearest (then lowered, with *hit): the terrain squares and
    // location objects it meets (blocked), else the game objects it may hit (*object, in id order).
    // Answers 0 nothing, 1 blocked, 2 an object.
    int Sweep(Location& where, const Vector3& from, const Vector3& to, Vector3* hit, float* nearest,
              GameObject** object) const;

    // What the missile may hit (kinds), the object it was fired at and who fired it (a shooter or a mine, and
    // the object that set the mine off).
    uint32_t TargetTypes() const { return targetTypes; }
    void SetTargetTypes(uint32_t kinds) { targetTypes = kinds; }
    void AddTargetTypes(uint32_t kinds) { targetTypes |= kinds; }
    GameObjectId TargetId() const { return targetId; }
    void SetTargetId(GameObjectId target) { targetId = target; }
    GameObjectId OwnerId() const { return ownerId; }
    void SetOwnerId(GameObjectId owner) { ownerId = owner; }
    GameObjectId TriggerId() const { return triggerId; }
    void SetTriggerId(GameObjectId trigger) { triggerId = trigger; }
    // The flight: speed range, arc (skew) and its angle, life time.
    float SpeedMin() const { return speedMin; }
    float SpeedMax() const { return speedMax; }
    void SetSpeed(float min, float max) {
        speedMin = min;
        speedMax = max;
    }
    uint8_t Skew() const { return skew; }
    void SetSkew(uint8_t on) { skew = on; }
    float SkewAngle() const { return skewAngle; }
    void SetSkewAngle(float degrees) { skewAngle = degrees; }
    float LifeTime() const { return lifeTime; }
    void SetLifeTime(float seconds) { lifeTime = seconds; }
    // The hit: damage per object, the objects hit so far and how many it may hit, the shooter's fight skill,
    // the energy type, the radius added to each target's.
    float Damage() const { return damage; }
    void SetDamage(float amount) { damage = amount; }
    int32_t DamageCount() const { return damageCount; }
    int32_t MaxDamageCount() const { return maxDamageCount; }
    float FightSkill() const { return fightSkill; }
    void SetFightSkill(float skill) { fightSkill = skill; }
    uint32_t EnergyType() const { return energyType; }
    void SetEnergyType(uint32_t tag) { energyType = tag; }
    float Radius() const { return radius; }
    const std::vector<GameObjectId>& HitList() const { return hitList; }
    // The effect names started when fired, flying, hitting, blocked, missing and stopping, and the flying
    // effects running now.
    const std::vector<std::string>& FxFire() const { return fxFire; }
    const std::vector<std::string>& FxFly() const { return fxFly; }
    const std::vector<std::string>& FxHit() const { return fxHit; }
    const std::vector<std::string>& FxBlock() const { return fxBlock; }
    const std::vector<std::string>& FxMiss() const { return fxMiss; }
    const std::vector<std::string>& FxStop() const { return fxStop; }
    const std::vector<Fx*>& FlyFx() const { return flyFx; }

private:
    uint32_t targetTypes = 0;
    GameObjectId targetId;
    float speedMin = 100, speedMax = 100;
    float skewAngle = 25;
    float lifeTime = 10;
    float damage = 0;
    int32_t damageCount = 0;
    int32_t maxDamageCount = 1;
    GameObjectId ownerId;
    GameObjectId triggerId;
    float fightSkill = 0;
    float radius = 0;  // added to each target's hit radius
    uint8_t skew = 0;
    std::vector<GameObjectId> hitList;  // sorted
    std::vector<std::string> fxFire, fxFly, fxHit, fxBlock, fxMiss, fxStop;
    std::vector<Fx*> flyFx;  // the location's effect list owns them
    uint32_t energyType = 0;

    void FreeFx();
    // Starts the list at the point, pointing along the direction, into out when given.
    void SpawnList(const std::vector<std::string>& list, const Vector3& at, const Vector3& along, bool autoDelete,
                   std::vector<Fx*>* out);
    // The opposite of the flight's direction, normalised.
    Vector3 BackAlongFlight() const;
};
