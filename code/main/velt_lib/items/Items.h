#pragma once
// The item classes as the object factory makes them, and the item generator. First form: each class carries
// the kind bits of its chain (Object3D, Item, ...), an item knows whether it is identified and how worn it
// is, and the generator's re-roll only records the level it rolled for.

#include <cstdint>

#include "base/Math3D.h"
#include "objects/GameObject.h"
#include "objects/ToDestroy.h"

class Item : public GameObject {
public:
    Item() { kind |= kKindObject3D | kKindItem; }
    const char* ClassName() const override { return "Item"; }
    uint32_t KindBit() const override { return kKindItem; }

    void SetUnidentified(bool flag) { unidentified = flag ? 1 : 0; }
    // Drops the item near the position (height, rings of free spots searched, a point to throw toward or
    // null); an item without an id joins the current location's objects.
    bool Drop(const Vector3& position, float height, int rings, const Vector3* towardPoint);

    uint8_t unidentified = 0;
    int32_t durability = 0;
    int32_t maxDurability = 0;
    float level = 0;  // the level of the last roll
};

class HiTech : public Item {
public:
    HiTech() { kind |= kKindHiTech; }
    const char* ClassName() const override { return "HiTech"; }
    uint32_t KindBit() const override { return kKindHiTech; }
};

class Weapon : public Item {
public:
    Weapon() { kind |= kKindWeapon; }
    const char* ClassName() const override { return "Weapon"; }
    uint32_t KindBit() const override { return kKindWeapon; }
};

class Armour : public Item {
public:
    Armour() { kind |= kKindArmour; }
    const char* ClassName() const override { return "Armour"; }
    uint32_t KindBit() const override { return kKindArmour; }
};

// The decoy that stands for a destroyable object for a while. First form: it carries its link to the object.
class Hologram : public ToDestroy {
public:
    Hologram() { kind |= kKindHologram; }
    const char* ClassName() const override { return "Hologram"; }
    uint32_t KindBit() const override { return kKindHologram; }

    HologramLink link;
};

class ItemGenerator {
public:
    // Rolls an existing item again for the level; a, b, c shape the roll.
    bool Reroll(Item* item, float level, float a, float b, float c);
    // A new random item, not yet in any location; null when none could be made.
    Item* Generate(float level, void* location, float levelFactor, int type, const char* file, float a, float b);
};
extern ItemGenerator itemGenerator;

// An item read back from a location's object save text: rolled for the level, identified, fully repaired.
void RerollLoadedItem(GameObject* object, float level);

// Enters "item", "hiTech", "weapon" and "armour" in the object factory.
void RegisterItemClasses();
