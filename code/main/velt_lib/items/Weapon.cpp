/*
 * Loads, copies and saves a weapon and manages the missiles it owns. The current missile is either
 * an object of its own or the same pointer as one of the three energy slots, and every delete here
 * depends on telling the two apart. Loading reads the keys first; AfterLoad then scales damage,
 * finds the bones and selects the missile for the energy type. A later roll or a saved record
 * overwrites the damage with final values.
 */
#include "items/Weapon.h"

#include <cstring>
#include <memory>

#include "foundation/Parcon.h"
#include "items/ItemGenerator.h"
#include "items/ItemRecord.h"
#include "items/ItemText.h"
#include "models/ModelInstance.h"
#include "objects/GoList.h"
#include "objects/LocationView.h"

namespace {

// The bone of that name in the model; null without a model or such a bone.
ModelBone BoneOf(ModelInstance* model, const char* name) { return model ? model->FindBone(name) : nullptr; }

}  // namespace

// The qualified call runs this class's cleanup while its members still exist. After an earlier
// Unload the missile pointers are already null, so nothing is deleted twice.
Weapon::~Weapon() { Weapon::Unload(); }

void Weapon::Unload() {
    FreeMissiles();
    Item::Unload();
}

GameObject* Weapon::MakeMissile(const char* file) const {
    if (!file) return nullptr;
    // With a location, its object list makes the missile. Without one, the registered class is
    // constructed and loaded directly, and the caller owns the result.
    if (location && location->Objects()) return location->Objects()->CreateObject(file, "missile", false);
    ObjectConstructor construct = FindObjectClass("missile");
    if (!construct) return nullptr;
    std::unique_ptr<GameObject> missile(construct());
    missile->Load(file, false);
    return missile.release();
}

bool Weapon::LoadProperty(ParconCursor& cursor) {
    static constexpr ParconKey<Weapon> kKeys[] = {
        {"attackRange", [](Weapon& o, ParconCursor& c) { o.attackRange = static_cast<float>(c.NextInt(true, 0)); }},
        {"attackRangeMax",
         [](Weapon& o, ParconCursor& c) { o.attackRangeMax = static_cast<float>(c.NextInt(true, 0)); }},
        {"bestAttackDist",
         [](Weapon& o, ParconCursor& c) { o.bestAttackDist = static_cast<float>(c.NextInt(true, 0)); }},
        {"speedFactor", [](Weapon& o, ParconCursor& c) { o.speedFactor = c.NextFloat(true, 0); }},
        {"speedRange",
         [](Weapon& o, ParconCursor& c) {
             o.speedRange[0] = c.NextFloat(true, 0);
             o.speedRange[1] = c.NextFloat(true, 0);
         }},
        {"missile",
         [](Weapon& o, ParconCursor& c) {
             GameObject* made = o.MakeMissile(c.NextString(true, nullptr));
             // The old missile is deleted only when no energy slot holds it, since a slot's
             // missile is freed through the slot.
             if (o.missile != o.missileEn1 && o.missile != o.missileEn2 && o.missile != o.missileEn3) delete o.missile;
             o.missile = made;
         }},
        {"missileEn1", [](Weapon& o, ParconCursor& c) { o.ReplaceEnergyMissile(o.missileEn1, c); }},
        {"missileEn2", [](Weapon& o, ParconCursor& c) { o.ReplaceEnergyMissile(o.missileEn2, c); }},
        {"missileEn3", [](Weapon& o, ParconCursor& c) { o.ReplaceEnergyMissile(o.missileEn3, c); }},
        {"damageMin", [](Weapon& o, ParconCursor& c) { o.damageMin = c.NextFloat(true, 0); }},
        {"damageMax", [](Weapon& o, ParconCursor& c) { o.damageMax = c.NextFloat(true, 0); }},
        {"requireEnergy", [](Weapon& o, ParconCursor& c) { o.requireEnergy = c.NextFloat(true, 0); }},
        {"energyType",
         [](Weapon& o, ParconCursor& c) {
             const uint32_t tag = EnergyTagFromText(c.NextString(true, ""));
             // A word that names no known energy type is stored as 0.
             o.energyType = IsEnergyType(tag) ? tag : 0;
         }},
        {"roundOfShots",
         [](Weapon& o, ParconCursor& c) {
             o.roundOfShots = c.NextInt(true, 0);
             // A count of 0 or less stops here, which also keeps the division below from dividing
             // by zero.
             if (o.roundOfShots <= 0) return;
             // The file gives the time of the whole volley: 600 with 3 shots makes an interval of
             // 200.
             o.shotInterval = c.NextFloat(true, 0) / static_cast<float>(o.roundOfShots);
             // The skill factor is optional, so it is read only when the list holds another value;
             // otherwise the earlier factor stays.
             if (c.list && c.index + 1 < c.list->Count()) o.shotSkillFactor = c.NextFloat(false, 0);
         }},
    };
    if (const ParconKey<Weapon>* key = FindParconKey(kKeys, cursor.ListName())) {
        key->read(*this, cursor);
        return true;
    }
    return Item::LoadProperty(cursor);
}

void Weapon::ReplaceEnergyMissile(GameObject*& slot, ParconCursor& cursor) {
    GameObject* made = MakeMissile(cursor.NextString(true, nullptr));
    // When the slot's missile is also the current one, the current pointer is dropped before the
    // delete so that it never dangles. AfterLoad selects the missile again from the energy type.
    if (missile == slot) missile = nullptr;
    delete slot;
    slot = made;
}

void Weapon::AfterLoad() {
    Item::AfterLoad();
    // Damage is scaled in place, so this must run once per load: 10 at quality 1.5 becomes 15, and
    // a second run would give 22.5.
    damageMin *= quality;
    damageMax *= quality;
    pBlade0 = BoneOf(model, "blade_0");
    pBlade1 = BoneOf(model, "blade_1");
    pFireBone = BoneOf(model, "fire_0");
    SetEnergyType(energyType);
    // The file gives the energy of a whole volley, and the field holds the cost per shot: 12 for 4
    // shots becomes 3.
    if (roundOfShots > 0) requireEnergy /= static_cast<float>(roundOfShots);
    ranged = (ItemType() & (0x80000u | 0x200000u)) ? 1 : 0;
}

// Switches the current missile to the slot of the energy type. An unknown tag returns false and
// changes nothing. A known tag whose slot is empty still becomes the energy type, but the current
// missile stays.
bool Weapon::SetEnergyType(uint32_t tag) {
    GameObject* energyMissile = tag == kEnergyEn1   ? missileEn1
                                : tag == kEnergyEn2 ? missileEn2
                                : tag == kEnergyEn3 ? missileEn3
                                                    : nullptr;
    if (!IsEnergyType(tag)) return false;
    if (energyMissile) {
        // A missile outside the slots has no other owner here, so it is freed before the pointer
        // is replaced.
        if (missile != missileEn1 && missile != missileEn2 && missile != missileEn3) delete missile;
        missile = energyMissile;
    }
    energyType = tag;
    return true;
}

void Weapon::FreeMissiles() {
    // This comparison must come before the slots are freed, because it needs their pointers to
    // recognise a shared missile.
    if (missile != missileEn1 && missile != missileEn2 && missile != missileEn3) delete missile;
    missile = nullptr;
    for (GameObject** slot : {&missileEn1, &missileEn2, &missileEn3}) {
        delete *slot;
        *slot = nullptr;
    }
}

void Weapon::SetLocation(LocationView* newLocation) {
    Item::SetLocation(newLocation);
    // A missile shared with a slot gets the call twice, with the same location.
    for (GameObject* m : {missile, missileEn1, missileEn2, missileEn3})
        if (m) m->SetLocation(newLocation);
}

SceneObject* Weapon::Clone() const { return CloneAs<Weapon>(); }

void Weapon::CopyFrom(const SceneObject& prototype) {
    Item::CopyFrom(prototype);
    const auto* other = dynamic_cast<const Weapon*>(&prototype);
    if (!other) return;
    attackRange = other->attackRange;
    attackRangeMax = other->attackRangeMax;
    bestAttackDist = other->bestAttackDist;
    speedFactor = other->speedFactor;
    damageMin = other->damageMin;
    damageMax = other->damageMax;
    ranged = other->ranged;
    requireEnergy = other->requireEnergy;
    energyType = other->energyType;
    roundOfShots = other->roundOfShots;
    shotInterval = other->shotInterval;
    shotSkillFactor = other->shotSkillFactor;
    // The weapon's own missiles are released before the slots take clones, so the two weapons
    // never own the same missile.
    FreeMissiles();
    auto cloneOf = [](const GameObject* m) { return m ? static_cast<GameObject*>(m->Clone()) : nullptr; };
    missileEn1 = cloneOf(other->missileEn1);
    missileEn2 = cloneOf(other->missileEn2);
    missileEn3 = cloneOf(other->missileEn3);
    // The fired missile stays shared with its energy slot, as in the prototype.
    missile = other->missile == other->missileEn1   ? missileEn1
              : other->missile == other->missileEn2 ? missileEn2
              : other->missile == other->missileEn3 ? missileEn3
                                                    : cloneOf(other->missile);
    // The bones are looked up in this weapon's own model; copied pointers would refer to the
    // prototype's.
    pBlade0 = BoneOf(model, "blade_0");
    pBlade1 = BoneOf(model, "blade_1");
    pFireBone = BoneOf(model, "fire_0");
}

void Weapon::ApplyRoll(const ItemRoll& roll) {
    // Rolled damage replaces the loaded values outright, without the quality factor applied in
    // AfterLoad.
    damageMin = static_cast<float>(roll.value);
    damageMax = static_cast<float>(roll.value2);
    Item::ApplyRoll(roll);
}

std::string Weapon::GetDescription() const {
    std::string text;
    // A missing key drops the line: its "not found" text is no format.
    if (const char* format = CheckedItemFormat(damageMin == damageMax ? "c._damage1" : "c._damage2", "ii"))
        AppendDescriptionLine(text, FormatItemLine(format, TruncToInt(damageMin), TruncToInt(damageMax)), "|");
    AppendDurabilityText(text);
    return text;
}

void Weapon::SaveItemData(ItemStateData& data) const {
    Item::SaveItemData(data);
    // Only the weapon variant takes the damage; for another variant just the base item's values
    // are written.
    if (data.variant != ItemStateData::kWeapon) return;
    data.damageMin = damageMin;
    data.damageMax = damageMax;
}

void Weapon::LoadItemData(const ItemStateData& data) {
    Item::LoadItemData(data);
    if (data.variant != ItemStateData::kWeapon) return;
    // The saved damage is taken as it stands, so quality is not multiplied in again.
    damageMin = data.damageMin;
    damageMax = data.damageMax;
}
