#pragma once
// The breakable chest: it plays its idle animation while whole, a hit animation when struck and a die
// animation when broken, starts one list of effects when it breaks with an item inside and another when it
// breaks empty, drops its item, then fades out and is removed.

#include <cstdint>
#include <string>
#include <vector>

#include "objects/ToDestroy.h"

struct ScriptClass;

class Chest : public ToDestroy {
public:
    Chest();
    ~Chest() override;

    const char* ClassName() const override { return "Chest"; }
    uint32_t KindBit() const override { return kKindChest; }
    bool Load(const char* file, bool skipProperties) override;
    bool LoadProperty(ParconCursor& cursor) override;
    void Unload() override;
    void Update() override;
    void UpdateShadow() override;
    SceneObject* Clone() const override;
    void CopyFrom(const SceneObject& prototype) override;
    bool OnHit(float attackerSkill) override;
    void Die() override;

    void AfterLoad();
    // Every name gives its reference to the effect class back; both lists end empty.
    void ClearEffectLists();

    // Effect class files, each holding one reference in the effect class cache.
    std::vector<std::string> dieEffectsEmpty;
    std::vector<std::string> dieEffectsFull;
    uint8_t hasIdle = 0;  // the model has an animation "idle"
};

// The chest's own method table: empty, its methods are those of the destroyable objects.
void RegisterChestMethods();
extern ScriptClass* chestScriptClass;
