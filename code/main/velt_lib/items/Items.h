#pragma once
// The item classes as the object factory makes them, and what the engine asks of the items through its
// hooks: items re-rolled when a location's objects are read, drop items rolled for destroyed objects.

#include <cstdint>

#include "items/Armour.h"
#include "items/HiTech.h"
#include "items/Hologram.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "items/Weapon.h"
#include "objects/ToDestroy.h"

// An item read back from a location's object save text: rolled for the level, identified, fully repaired.
void RerollLoadedItem(GameObject* object, float level);

// A destroyed object's named drop item, rolled again for the level with the object's level factor; false
// for an object that is no item.
bool RerollDropItem(GameObject* object, float level, float levelFactor);
// A random drop item for the level, not in any object list; null when none is made.
GameObject* GenerateDropItem(float level, LocationView* location, float levelFactor);

// Enters "item", "hiTech", "weapon" and "armour" in the object factory.
void RegisterItemClasses();
