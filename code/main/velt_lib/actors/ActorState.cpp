#include "actors/ActorState.h"

#include <cstring>

#include "actors/Mine.h"
#include "actors/Missile.h"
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
    for (const auto& attached : Equipment().attItems) {
        if (!attached->item || attached->item == Equipment().standardWeapon) continue;
        ActorRecord::Equipped saved;
        saved.item = SaveItemRecord(attached->item);
        saved.inHand = attached->item == Equipment().equippedWeapon;
        if (saved.item) record->attItems.push_back(std::move(saved));
    }
    record->invItems.clear();
    for (const ItemView* item : Equipment().invItems)
        if (auto saved = SaveItemRecord(item)) record->invItems.push_back(std::move(saved));
    record->weapon = SaveItemRecord(Equipment().standardWeapon);
    record->standardInHand = Equipment().standardWeapon && Equipment().equippedWeapon == Equipment().standardWeapon;
    record->battery = Equipment().CountBatteries();
    record->goTarget.reset();
    if (state & kStateGoing) {
        GoTarget kept = goTarget;
        kept.objId = GameObjectId(ListedId(location, kept.objId.Value()));
        record->goTarget = kept;
    }
    record->nextTarget = ListedId(location, Combat().nextTarget.Value());
    std::memcpy(record->lastActAnim, lastActAnim, sizeof record->lastActAnim);
    record->runMode = Motion().runMode;
    record->runKey = Motion().runKey;
    std::memcpy(record->points, Stats().points, sizeof Stats().points);
    std::memcpy(record->resist, Stats().resist, sizeof Stats().resist);
    record->energy = Stats().energy;
    record->energyBase = Stats().energyBase;
    record->fightSkill = Stats().fightSkill;
    record->condition = Stats().condition;
    record->conditionMax = Stats().conditionMax;
    record->runCost = Stats().runCost;
    record->exhausted = Stats().exhausted;
    record->boreTime = Motion().boreTime;
    record->boreEnabled = Motion().boreEnabled;
    record->boreDelay = Motion().boreDelay;
    record->noGetHitLeft = Combat().noGetHitLeft;
    record->atAng = Combat().atAng;
    record->shotCount = Combat().shotCount;
    record->shotTime = Combat().shotTime;
    record->attackFactor = Combat().attackFactor;
    record->damageFactor = Stats().damageFactor;
    record->damageBonus = Stats().damageBonus;
    record->aimTime = Combat().aimTime;
    record->aimTarget = ListedId(location, Combat().aimTarget.Value());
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
    Motion().runMode = record->runMode;
    Motion().runKey = record->runKey;
    std::memcpy(Stats().points, record->points, sizeof Stats().points);
    std::memcpy(Stats().resist, record->resist, sizeof Stats().resist);
    if (ai && record->ai) ai->RestoreState(*record->ai);
    Stats().energy = record->energy;
    Stats().energyBase = record->energyBase;
    Stats().fightSkill = record->fightSkill;
    Stats().condition = record->condition;
    Stats().conditionMax = record->conditionMax;
    Stats().runCost = record->runCost;
    Stats().exhausted = record->exhausted;
    Motion().boreTime = record->boreTime;
    Motion().boreEnabled = record->boreEnabled;
    Motion().boreDelay = record->boreDelay;
    Combat().noGetHitLeft = record->noGetHitLeft;
    Combat().atAng = record->atAng;
    Combat().shotCount = record->shotCount;
    Combat().shotTime = record->shotTime;
    Combat().attackFactor = record->attackFactor;
    Stats().damageFactor = record->damageFactor;
    Stats().damageBonus = record->damageBonus;
    Combat().aimTime = record->aimTime;

    // Putting the items back must not replay what equipping does in play (idling, animations, sounds).
    restoring = 1;
    if (record->weapon && Equipment().standardWeapon) {
        Equipment().ReapplyWeaponEnergyLayer(false);
        Equipment().standardWeapon->RestoreState(*record->weapon);
        Equipment().ReapplyWeaponEnergyLayer(true);
    }
    for (const ActorRecord::Equipped& saved : record->attItems) {
        ItemView* item = saved.item ? RestoreItemRecord(*saved.item) : nullptr;
        if (!item) continue;
        if (!Equipment().AttachItem(item)) {
            delete item;
            continue;
        }
        if (saved.inHand) Equipment().EquipWeapon(item);
    }
    if (record->standardInHand && !Equipment().equippedWeapon) Equipment().EquipStandardWeapon();
    for (const auto& saved : record->invItems) {
        ItemView* item = saved ? RestoreItemRecord(*saved) : nullptr;
        if (!item) continue;
        // The answer is the actor's id, -1 for an actor outside any list: ownership tells whether it took it.
        Equipment().AddItem(item);
        if (item->pOwner != this) delete item;
    }
    restoring = 0;
    Equipment().SetBatteries(record->battery);
    Stats().ComputeCharacteristics();
    RecalcStats();
    Stats().SetHp(record->hp);
    Stats().SetEnergy(record->energy);
}

void Actor::RestoreLinks(const StateRecord& base, const StateRecords& records) {
    MovingObject::RestoreLinks(base, records);
    const auto* record = dynamic_cast<const ActorRecord*>(&base);
    if (!record || !(record->typeFlags & kRecordActor)) return;
    if (record->goTarget) {
        goTarget = *record->goTarget;
        if (goTarget.objId.Value() > 0) goTarget.objId = GameObjectId(RestoredId(records, goTarget.objId.Value()));
    } else {
        goTarget.Clear();
    }
    Combat().nextTarget = GameObjectId(RestoredId(records, record->nextTarget));
    Combat().aimTarget = GameObjectId(RestoredId(records, record->aimTarget));
}

void RegisterActorRecords() {
    RegisterStateRecordMaker(0x286, MakeStateRecord<MineRecord>);
    RegisterStateRecordMaker(0xC86, MakeStateRecord<ActorRecord>);
    RegisterStateRecordMaker(0x4C86, MakeStateRecord<HeroRecord>);
    RegisterStateRecordMaker(0x8006, MakeStateRecord<MissileRecord>);
}
