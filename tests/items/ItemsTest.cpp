/*
 * Tests two process-wide registries by what comes out of them. The first test asks the class
 * registry for constructors by name and checks the kind bits of the objects they make. The second
 * sets up item file, template, generator and hooks before it loads a location, because the load is
 * what has the ring rolled anew. Hooks, generator and current location are global, so the test
 * resets them itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "actors/Actors.h"
#include "items/ItemGenerator.h"
#include "items/Items.h"
#include "location/Location.h"
#include "objects/ObjectsHooks.h"
#include "support/ScratchDirectory.h"

TEST(ObjectFactory, ActorAndItemClassesCarryTheKindsOfTheirChain) {
    RegisterActorClasses();
    RegisterItemClasses();
    struct Case {
        const char* className;
        const char* classOf;
        uint32_t kind;
        const char* kindName;
    };
    // Bits add up along a chain: a hero also carries the actor, moving, destroyable and 3D bits,
    // while a missile has only the 3D bit besides its own.
    constexpr uint32_t k3D = kKindObject3D, kActorChain = k3D | kKindToDestroy | kKindMovingObject | kKindActor;
    const Case cases[] = {
        {"actor", "Actor", kActorChain, "ACTOR"},
        {"NPC", "Npc", kActorChain | kKindNpc, "NPC"},
        {"Hero", "Hero", kActorChain | kKindHero, "HERO"},
        {"enemy", "Enemy", kActorChain | kKindEnemy, "ENEMY"},
        {"missile", "Missile", k3D | kKindMissile, "MISSILE"},
        {"mine", "Mine", k3D | kKindToDestroy | kKindMine, "MINE"},
        {"item", "Item", k3D | kKindItem, "ITEM"},
        {"HITECH", "HiTech", k3D | kKindItem | kKindHiTech, "HI_TECH"},
        {"weapon", "Weapon", k3D | kKindItem | kKindWeapon, "WEAPON"},
        {"armour", "Armour", k3D | kKindItem | kKindArmour, "ARMOUR"},
    };
    for (const Case& c : cases) {
        ObjectConstructor construct = FindObjectClass(c.className);
        ASSERT_NE(construct, nullptr) << c.className;
        std::unique_ptr<GameObject> object(construct());
        EXPECT_STREQ(object->ClassName(), c.classOf);
        EXPECT_EQ(object->kind, c.kind) << c.className;
        // Of the several bits set, only the finest kind gives the name: an enemy reads ENEMY, not
        // ACTOR.
        EXPECT_STREQ(KindNamesFromBits(object->kind), c.kindName);
    }
    EXPECT_EQ(FindObjectClass("hologram"), nullptr) << "made directly by its users only";
    Hologram hologram;
    EXPECT_EQ(hologram.kind & kKindHologram, kKindHologram);
}

TEST(ObjectSaveText, ItemsAreRolledAgainIdentifiedAndRepaired) {
    ScratchDirectory scratch;
    RegisterItemClasses();
    ScratchDirectory::Write("data/i/ring.item", "(name \"Ring\")\n(itemType BIOCHIP_LIFE)\n");
    // The template that makes the ring, rolling a positive property (unidentified) and wear.
    ScratchDirectory::Write("data/gen.txt",
                            "(child BIOCHIP_LIFE (file \"data\\i\\ring.item\") (occur 0 0.5) (durablity 10)"
                            " (special LIFE 5 5) (specialProbability 1) (price 40))\n");
    itemGenerator.Clear();
    itemGenerator.LoadDefinitions("data\\gen.txt");
    ScratchDirectory::Write("data/loc.dyn", "(obj \"data\\i\\ring.item\"\n (id 12)\n)\n");
    objectHooks.rerollLoadedItem = RerollLoadedItem;
    // 0.75 lies above the template's occur range of 0 to 0.5, so the ring is rolled only if the
    // level is brought down to 0.5.
    objectHooks.visitedFraction = [] { return 0.75f; };
    Location location;
    location.Objects()->LoadAll("data\\loc.dyn");
    // The file's id 12 is not kept; the ring is found under 1.
    auto* ring = dynamic_cast<Item*>(location.Objects()->Get(GameObjectId(1)));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->PropertyKind(), kPropLife) << "rolled by its template, the level clamped into it";
    EXPECT_EQ(ring->Unidentified(), 0);
    EXPECT_FLOAT_EQ(ring->MaxDurability(), 10);
    EXPECT_FLOAT_EQ(ring->Durability(), 10);
    EXPECT_EQ(ring->basePrice, 40);
    EXPECT_EQ(ring->location, &location);
    objectHooks = ObjectHooks();
    itemGenerator.Clear();

    // An item dropped without an id joins the current location's objects.
    SetCurrentLocation(&location);
    auto* dropped = new Item();
    EXPECT_TRUE(dropped->Drop({1, 2, 3}, 50, 2, nullptr));
    EXPECT_EQ(location.Objects()->Get(dropped->id), dropped);
    // The location is a local object, so the global pointer must not outlive it.
    SetCurrentLocation(nullptr);
}
