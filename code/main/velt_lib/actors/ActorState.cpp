#include "actors/ActorState.h"

#include <cstring>

#include "objects/GoList.h"
#include "objects/LocationView.h"

namespace {

// The id of a listed object of the location; 0 for none or an object that is gone.
int32_t ListedId(LocationView* location, int32_t id, uint32_t kindMask = 0) {
    if (!location || !location->Objects() || id <= 0) return 0;
    return location->Objects()->Get(GameObjectId(id), true, kindMask) ? id : 0;
}

// The new id of the object restored for a saved id; 0 when none was.
int32_t RestoredId(const StateRecords& records, int32_t savedId) {
    if (savedId <= 0) return 0;
    for (const auto& other : records)
        if (other && other->savedId == savedId && other->pObject) return other->pObject->id.Value();
    return 0;
}

}  // namespace

std::unique_ptr<StateRecord> SaveItemRecord(const ItemView* item) {
    if (!item) return nullptr;
    std::unique_ptr<StateRecord> record(item->NewStateRecord());
    if (!record) return nullptr;
    item->SaveState(*record);
    record->SetClassFile(item->ClassFile());
    record->savedId = item->id.Value();
    return record;
}

ItemView* LoadItemFile(const char* file) {
    const char* dot = file ? std::strrchr(file, '.') : nullptr;
    ObjectConstructor construct = dot ? FindObjectClass(dot + 1) : nullptr;
    if (!construct) return nullptr;
    std::unique_ptr<GameObject> object(construct());
    if (!dynamic_cast<ItemView*>(object.get())) return nullptr;
    object->Load(file, false);
    return static_cast<ItemView*>(object.release());
}

ItemView* RestoreItemRecord(const StateRecord& record) {
    ItemView* item = record.classFile ? LoadItemFile(record.classFile->c_str()) : nullptr;
    if (item) item->RestoreState(record);
    return item;
}

StateRecord* Actor::NewStateRecord() const { return new ActorRecord(); }

void Actor::SaveState(StateRecord& base) const {
    MovingObject::SaveState(base);
    auto* record = dynamic_cast<ActorRecord*>(&base);
    if (!record || !(record->typeFlags & kRecordActor)) return;
    record->attItems.clear();
    for (const auto& attached : attItems) {
        if (!attached->item || attached->item == standardWeapon) continue;
        ActorRecord::Equipped saved;
        saved.item = SaveItemRecord(attached->item);
        saved.inHand = attached->item == equippedWeapon;
        if (saved.item) record->attItems.push_back(std::move(saved));
    }
    record->invItems.clear();
    for (const ItemView* item : invItems)
        if (auto saved = SaveItemRecord(item)) record->invItems.push_back(std::move(saved));
    record->weapon = SaveItemRecord(standardWeapon);
    record->standardInHand = standardWeapon && equippedWeapon == standardWeapon;
    record->battery = CountBatteries();
    record->goTarget.reset();
    if (state & kStateGoing) {
        GoTarget kept = goTarget;
        kept.objId = ListedId(location, kept.objId);
        record->goTarget = kept;
    }
    record->nextTarget = ListedId(location, nextTarget);
    std::memcpy(record->lastActAnim, lastActAnim, sizeof record->lastActAnim);
    record->runMode = runMode;
    record->runKey = runKey;
    std::memcpy(record->points, points, sizeof points);
    std::memcpy(record->resist, resist, sizeof resist);
    record->energy = energy;
    record->energyBase = energyBase;
    record->fightSkill = fightSkill;
    record->condition = condition;
    record->conditionMax = conditionMax;
    record->runCost = runCost;
    record->exhausted = exhausted;
    record->boreTime = boreTime;
    record->boreEnabled = boreEnabled;
    record->boreDelay = boreDelay;
    record->noGetHitLeft = noGetHitLeft;
    record->atAng = atAng;
    record->shotCount = shotCount;
    record->shotTime = shotTime;
    record->attackFactor = attackFactor;
    record->damageFactor = damageFactor;
    record->damageBonus = damageBonus;
    record->aimTime = aimTime;
    record->aimTarget = ListedId(location, aimTarget);
    record->ai.reset();
    if (ai) {
        record->ai.emplace();
        ai->SaveState(*record->ai);
    }
}

void Actor::RestoreState(const StateRecord& base) {
    MovingObject::RestoreState(base);
    const auto* record = dynamic_cast<const ActorRecord*>(&base);
    if (!record || !(record->typeFlags & kRecordActor)) return;
    std::memcpy(lastActAnim, record->lastActAnim, sizeof lastActAnim);
    lastActAnim[kLastAnimChars] = 0;
    runMode = record->runMode;
    runKey = record->runKey;
    std::memcpy(points, record->points, sizeof points);
    std::memcpy(resist, record->resist, sizeof resist);
    if (ai && record->ai) ai->RestoreState(*record->ai);
    energy = record->energy;
    energyBase = record->energyBase;
    fightSkill = record->fightSkill;
    condition = record->condition;
    conditionMax = record->conditionMax;
    runCost = record->runCost;
    exhausted = record->exhausted;
    boreTime = record->boreTime;
    boreEnabled = record->boreEnabled;
    boreDelay = record->boreDelay;
    noGetHitLeft = record->noGetHitLeft;
    atAng = record->atAng;
    shotCount = record->shotCount;
    shotTime = record->shotTime;
    attackFactor = record->attackFactor;
    damageFactor = record->damageFactor;
    damageBonus = record->damageBonus;
    aimTime = record->aimTime;

    // Putting the items back must not replay what equipping does in play (idling, animations, sounds).
    restoring = 1;
    if (record->weapon && standardWeapon) {
        ReapplyWeaponEnergyLayer(false);
        standardWeapon->RestoreState(*record->weapon);
        ReapplyWeaponEnergyLayer(true);
    }
    for (const ActorRecord::Equipped& saved : record->attItems) {
        ItemView* item = saved.item ? RestoreItemRecord(*saved.item) : nullptr;
        if (!item) continue;
        if (!AttachItem(item)) {
            delete item;
            continue;
        }
        if (saved.inHand) EquipWeapon(item);
    }
    if (record->standardInHand && !equippedWeapon) EquipStandardWeapon();
    for (const auto& saved : record->invItems) {
        ItemView* item = saved ? RestoreItemRecord(*saved) : nullptr;
        if (!item) continue;
        // The answer is the actor's id, -1 for an actor outside any list: ownership tells whether it took it.
        AddItem(item);
        if (item->pOwner != this) delete item;
    }
    restoring = 0;
    SetBatteries(record->battery);
    ComputeCharacteristics();
    RecalcStats();
    SetHp(record->hp);
    SetEnergy(record->energy);
}

void Actor::RestoreLinks(const StateRecord& base, const StateRecords& records) {
    MovingObject::RestoreLinks(base, records);
    const auto* record = dynamic_cast<const ActorRecord*>(&base);
    if (!record || !(record->typeFlags & kRecordActor)) return;
    if (record->goTarget) {
        goTarget = *record->goTarget;
        if (goTarget.objId > 0) goTarget.objId = RestoredId(records, goTarget.objId);
    } else {
        goTarget.Clear();
    }
    nextTarget = RestoredId(records, record->nextTarget);
    aimTarget = RestoredId(records, record->aimTarget);
}
