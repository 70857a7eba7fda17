#pragma once
// The Object3D that can be damaged and die. Its hit points, delayed damage and death and drop data are its
// vitals (ObjectVitals); it keeps the item it drops when it dies, decoy holograms that stand in for it, and
// the point attackers aim at. Chests, mines, moving objects and through them all actors derive from it.

#include <cstdint>
#include <vector>

#include "objects/Object3D.h"
#include "objects/ObjectVitals.h"

class ToDestroy : public Object3D {
public:
    static constexpr uint32_t kStateDead = 0x100;

    ToDestroy();
    ~ToDestroy() override;

    const char* ClassName() const override { return "ToDestroy"; }
    uint32_t KindBit() const override { return kKindToDestroy; }
    bool Load(const char* file, bool skipProperties) override;
    bool LoadProperty(ParconCursor& cursor) override;
    void Unload() override;
    // Defined here, as the moving object's (see MovingObject::Update). The bounds and the delayed damage are
    // stepped also in the update that asks for removal.
    void Update() override {
        Object3D::Update();
        UpdateBoundsData();
        if (vitals.Delayed()) StepDelayedDamage();
    }
    SceneObject* Clone() const override;
    void CopyFrom(const SceneObject& prototype) override;
    void Place(float x, float y, float z) override;
    void UpdateCellLinks() override;
    void UpdateRectLinks() override;
    bool OnAnimEvent(int kind, const AnimEventData* data) override;
    bool ShowsAnimEffects() const override;
    void OnAdded() override;
    void OnRemoved() override;
    ScriptMethod* FindScriptMethod(const char* methodName) override;
    bool IsDead() const override { return (state & kStateDead) != 0; }
    uint32_t StateWord() const override { return state; }
    StateRecord* NewStateRecord() const override;
    void SaveState(StateRecord& record) const override;
    void RestoreState(const StateRecord& record) override;

    // The damage operations.
    // The damage done: amount from the source point (or none) by the attacker (or none), of the energy tag
    // (0 none), with the attacker's fight skill; indirect damage cannot be dodged.
    virtual float Damage(float amount, const Vector3* source, GameObject* attacker, uint32_t energyTag,
                         float attackerSkill, bool indirect);
    virtual void TryGuard(const Vector3* /*source*/, GameObject* /*attacker*/, uint32_t /*tag*/, float /*skill*/) {}
    virtual bool OnHit(float /*attackerSkill*/) { return false; }
    virtual void Die();
    virtual bool IsAlive() const { return (state & kStateDead) == 0; }
    virtual void SetMaxHp(float value) { vitals.SetMaxHp(value); }
    virtual Vector3 GetAimPoint() const;
    virtual void Resurrect() {}
    // The capture handle a saved game gives an item the object carries (a hologram's hi-tech source); 0 for
    // an object that carries no items or an item it does not save.
    virtual int32_t CarriedItemHandle(const GameObject* /*item*/) const { return 0; }
    virtual int GetHoverText(char* /*buffer*/) { return 0; }

    void AfterLoad();
    void PrepareDropItem();
    void PlaceOnArea(const Vector3& point, bool keepExact);
    void StartDelayedDamage(float duration, float minInterval, float maxInterval, float minDamage, float maxDamage,
                            uint32_t energyType);
    void ClearDelayedDamage() { vitals.ClearDelayed(); }
    // The delayed damage running on the object; null when none is.
    const DelayedDamage* Delayed() const { return vitals.Delayed(); }
    // Hit points, the damage flag, the delayed damage, the death and drop data.
    ObjectVitals& Vitals() { return vitals; }
    const ObjectVitals& Vitals() const { return vitals; }
    // The item the object drops when it dies; null when none.
    GameObject* DropItem() const { return dropItem; }
    // The object owns the item from now until it drops it; the one it held before goes.
    void SetDropItem(GameObject* item) {
        if (item != dropItem) delete dropItem;
        dropItem = item;
    }
    GameObject* SpawnHologram(float x, float y, float z);
    int LinkHologram(GameObject* hologram);
    bool UnlinkHologram(GameObject* hologram);
    void ClearHolograms();
    // The bar over the object: the colour's RGB, alpha 0..1.
    void DrawHealthBar(uint32_t rgb, float barAlpha) const;
    // The filled width of a bar of the inner width: max hp 0 or less counts as full while hp > 0.
    int HealthBarFill(int width) const;

    // The state and the vitals (whose delayed damage every update asks for) first: they follow the fields
    // of the object that every update reads.
    uint32_t state = 1;

private:
    ObjectVitals vitals;

public:
    std::vector<GameObject*> holograms;  // ordered by their numbers; the location's manager owns them
    int32_t hologramCounter = 0;
    int32_t hologramLimit = -1;
    float targetHeight = 0.65f;

private:
    // One frame of the delayed damage under way.
    void StepDelayedDamage();

    GameObject* dropItem = nullptr;  // owned until dropped
};

// What a hologram keeps of the object it stands for; the items' hologram class fills these.
struct HologramLink {
    ToDestroy* source = nullptr;
    float lifeTime = 0;  // remaining seconds
    float fadeInTime = 0;
    // The hi-tech item whose gadget made the hologram (compared, never followed: the item may be gone); none
    // for a script's. A restored hologram holds the item's capture handle until its carrier's items are back.
    GameObject* hiTech = nullptr;
    int32_t hiTechHandle = 0;
};

void RegisterToDestroyMethods();
extern ScriptClass* toDestroyScriptClass;
