// Actors carrying real items: the standard weapon made by the factory, grips by exact type, items taken
// from another actor, the standard weapon back after a removal, the boss energy layers, batteries, armour
// collected by class, aim tags of ranged weapons, items listed twice refused, and unloading.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "actors/Actors.h"
#include "foundation/Console.h"
#include "item_types/ItemTypes.h"
#include "items/Armour.h"
#include "items/Items.h"
#include "items/Weapon.h"
#include "objects/ObjectEffects.h"
#include "objects/ObjectsHooks.h"
#include "support/NamedLayers.h"
#include "support/ScratchDirectory.h"

namespace {

using layertest::FindLayer;
using layertest::HasLayer;

// Counts the items the actors delete.
int deletedItems = 0;
// Deletion can only be seen from outside the deleted object, so the destructor reports to a
// counter that outlives it.
class CountedItem : public Item {
public:
    ~CountedItem() override { ++deletedItems; }
};

// Gives each test its own scratch directory with the item files the actors refer to. The item
// files are written before any actor is loaded, because loading an actor with a standardWeapon key
// already makes the weapon from its file.
class ActorEquipmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterActorClasses();
        RegisterItemClasses();
        // The hook is a global pointer. TearDown sets it back to null so that later tests do not
        // run with this lookup.
        objectEffectHooks.findModelLayer = FindLayer;
        deletedItems = 0;
        ScratchDirectory::Write("data/items/sword.weapon", "(itemType WEAPON_HIT_SWORD1) (animCode swd)\n");
        ScratchDirectory::Write("data/items/fist.weapon", "(itemType WEAPON_HIT_MACE)\n");
        ScratchDirectory::Write("data/items/bolt.missile", "");
        // Four backslashes in the source leave two in the written file, where the path stands
        // inside a quoted string.
        ScratchDirectory::Write(
            "data/items/gun.weapon",
            "(itemType WEAPON_ENERGY_RIFLE) (energyType en2) (missileEn2 \"data\\\\items\\\\bolt.missile\")\n");
    }
    void TearDown() override { objectEffectHooks.findModelLayer = nullptr; }

    // Every call overwrites the same file and loads it at once, so several actors can be made one
    // after another. A failed load is only recorded, since an ASSERT cannot be used in a function
    // that returns a value.
    std::unique_ptr<Actor> MakeActor(const std::string& keys) {
        ScratchDirectory::Write("data/a.actor", keys);
        auto actor = std::make_unique<Actor>();
        EXPECT_TRUE(actor->Load("data\\a.actor", false));
        // Ids run 1, 2, 3 within a test. They must differ, because AddItem answers with the id of
        // the actor that took the item.
        actor->id = GameObjectId(++lastId);
        return actor;
    }
    // The weapon belongs to the caller until an actor takes it. A test that never hands it over,
    // or takes it back, has to delete it.
    static Weapon* NewWeapon(const char* file) {
        auto* weapon = new Weapon();
        weapon->Load(file, false);
        return weapon;
    }

    ScratchDirectory scratch;
    int32_t lastId = 0;
};

TEST_F(ActorEquipmentTest, TheStandardWeaponIsEquippedAndComesBackAtOnceAfterARemoval) {
    auto actor = MakeActor("(standardWeapon \"data\\\\items\\\\fist.weapon\")\n(itemChuck WEAPON_HIT_SWORD1)\n");
    ASSERT_NE(actor->Equipment().StandardWeapon(), nullptr);
    EXPECT_EQ(actor->Equipment().EquippedWeapon(), actor->Equipment().StandardWeapon());
    // The standard weapon belongs to the actor alone: it is not marked for saving and stands in no
    // location.
    EXPECT_EQ(actor->Equipment().StandardWeapon()->Saved(), 0);
    EXPECT_EQ(actor->Equipment().StandardWeapon()->location, nullptr);

    Weapon* sword = NewWeapon("data\\items\\sword.weapon");
    ASSERT_NE(actor->Equipment().AttachItem(sword), nullptr);
    actor->Equipment().EquipWeapon(sword);
    EXPECT_EQ(actor->Equipment().EquippedWeapon(), sword);
    EXPECT_EQ(actor->Equipment().WeaponAnimCode(), sword->AnimCode());
    EXPECT_EQ(sword->Owner(), actor.get());

    // Removal hands the sword back to the caller, with no owner and no place in the list, which is
    // why the test deletes it below. The actor is not left without a weapon in between.
    ASSERT_TRUE(actor->Equipment().RemoveItem(sword));
    EXPECT_EQ(actor->Equipment().EquippedWeapon(), actor->Equipment().StandardWeapon());
    EXPECT_EQ(sword->Owner(), nullptr);
    EXPECT_EQ(actor->Equipment().FindAttached(sword), nullptr);
    delete sword;

    // A second key, or one after a copy gave the actor its weapon, changes nothing.
    ItemView* first = actor->Equipment().StandardWeapon();
    ScratchDirectory::Write("data/b.actor", "(standardWeapon \"data\\\\items\\\\sword.weapon\")\n");
    actor->LoadProperties("data\\b.actor");
    EXPECT_EQ(actor->Equipment().StandardWeapon(), first);

    // The copy must get a weapon object of its own. Each actor lets go of its standard weapon when
    // unloaded, so one shared between two actors would be left dangling in the other.
    Actor copy;
    copy.CopyFrom(*actor);
    ASSERT_NE(copy.Equipment().StandardWeapon(), nullptr);
    EXPECT_NE(copy.Equipment().StandardWeapon(), actor->Equipment().StandardWeapon());
    EXPECT_EQ(copy.Equipment().EquippedWeapon(), copy.Equipment().StandardWeapon());
}

// An item is in one list of one actor at a time. Attaching or adding it elsewhere first takes it
// out of the old owner's list, found through the item's owner link.
TEST_F(ActorEquipmentTest, GripsMatchTheWholeTypeAndItemsMoveBetweenActors) {
    auto first = MakeActor("(itemChuck WEAPON_HIT_SWORD1)\n");
    auto second = MakeActor("");
    EXPECT_NE(first->Equipment().FindGrip(ItemTypeFromName("WEAPON_HIT_SWORD1", false)), nullptr);
    EXPECT_EQ(first->Equipment().FindGrip(ItemTypeFromName("WEAPON_HIT_SWORD2", false)), nullptr);
    EXPECT_EQ(first->Equipment().FindGrip(kItemWeaponHit), nullptr);  // the class alone is another type

    auto* ring = new Item();
    // AddItem returns the id of the actor on success and -1 when it refuses the item.
    EXPECT_EQ(first->Equipment().AddItem(ring), first->id.Value());
    ASSERT_NE(second->Equipment().AttachItem(ring), nullptr);  // taken from the first actor's backpack
    EXPECT_TRUE(first->Equipment().Backpack().empty());
    EXPECT_EQ(ring->Owner(), second.get());
    EXPECT_FALSE(first->Equipment().ReleaseItem(ring));  // not the first actor's any more
    EXPECT_EQ(first->Equipment().AddItem(ring), first->id.Value());
    EXPECT_TRUE(second->Equipment().AttachedItems().empty());
    EXPECT_EQ(first->Equipment().FindBackpackItem(ring->name), ring);

    // An item listed already whose owner link was lost is refused, not listed twice.
    ring->SetOwner(nullptr);
    EXPECT_EQ(first->Equipment().AddItem(ring), -1);
    EXPECT_EQ(first->Equipment().Backpack().size(), 1u);
    // The link is restored so that the ring and the backpack holding it agree again before the
    // actors are destroyed.
    ring->SetOwner(first.get());
}

// The layer name is put together from the actor and the weapon: a boss adds "!" in front, and the
// weapon gives its energy name. A boss without a weapon therefore shows "!", with the en2 gun
// "!en2", and a plain actor with the same gun "en2". The flag puts the layer on or takes it off.
TEST_F(ActorEquipmentTest, BossActorsShowTheEnergyLayerOfTheirWeapon) {
    auto boss = MakeActor("(boss 1)\n");
    boss->Equipment().ApplyWeaponEnergyLayer(nullptr, true);
    EXPECT_TRUE(HasLayer(*boss, "!"));
    boss->Equipment().ApplyWeaponEnergyLayer(nullptr, false);
    EXPECT_FALSE(HasLayer(*boss, "!"));

    Weapon* gun = NewWeapon("data\\items\\gun.weapon");
    // The layer depends on the gun having a missile for its energy type, so the checks below mean
    // nothing if the missile was not loaded.
    ASSERT_NE(gun->missileEn2, nullptr);
    boss->Equipment().ApplyWeaponEnergyLayer(gun, true);
    EXPECT_TRUE(HasLayer(*boss, "!en2"));

    auto plain = MakeActor("");
    plain->Equipment().ApplyWeaponEnergyLayer(gun, true);
    EXPECT_TRUE(HasLayer(*plain, "en2"));
    EXPECT_FALSE(HasLayer(*plain, "!en2"));
    gun->missileEn2 = nullptr;  // no missile of the type: no layer at all
    // A new boss is needed, since the first one still wears "!en2" from the call above.
    auto other = MakeActor("(boss 1)\n");
    other->Equipment().ApplyWeaponEnergyLayer(gun, true);
    EXPECT_FALSE(HasLayer(*other, "!en2"));
    EXPECT_FALSE(HasLayer(*other, "!"));
    delete gun;
}

// AddBatteries returns the change really made, which can be smaller than the one asked for.
// Without any battery item it returns the asked amount as it came.
TEST_F(ActorEquipmentTest, BatteriesAndArmourAreCountedByClass) {
    auto actor = MakeActor("");
    EXPECT_EQ(actor->Equipment().AddBatteries(-50), -50);  // no battery item: nothing changes
    auto* battery = new Item();
    battery->SetItemType(kItemBattery);
    battery->StoreQuantity(30);
    actor->Equipment().AddItem(battery);
    EXPECT_EQ(actor->Equipment().CountBatteries(), 30);
    // Only 30 are there, so a payment of 50 takes 30 and the stack stops at 0 instead of going
    // negative.
    EXPECT_EQ(actor->Equipment().AddBatteries(-50), -30);
    EXPECT_EQ(actor->Equipment().CountBatteries(), 0);
    // A negative total is stored as 0.
    actor->Equipment().SetBatteries(-4);
    EXPECT_EQ(battery->Quantity(), 0);
    // A payment the spent first stack cannot make is taken from the next ones.
    auto* second = new Item();
    second->SetItemType(kItemBattery);
    second->StoreQuantity(20);
    actor->Equipment().AddItem(second);
    auto* third = new Item();
    third->SetItemType(kItemBattery);
    third->StoreQuantity(20);
    actor->Equipment().AddItem(third);
    // The stacks hold 0, 20 and 20. The first gives nothing, the second gives its 20, and the
    // third the remaining 10.
    EXPECT_EQ(actor->Equipment().AddBatteries(-30), -30);
    EXPECT_EQ(second->Quantity(), 0);
    EXPECT_EQ(third->Quantity(), 10);
    EXPECT_EQ(actor->Equipment().AddBatteries(7), 7);
    EXPECT_EQ(battery->Quantity(), 7) << "a gain goes to the first stack";
    // The stacks now hold 7, 0 and 10, so 17 is all that can be paid of the 50.
    EXPECT_EQ(actor->Equipment().AddBatteries(-50), -17);
    EXPECT_EQ(actor->Equipment().CountBatteries(), 0);

    // The shield is attached and the rest goes into the backpack, so the two searches below must
    // give different counts. The hand weapon is there to be left out.
    for (uint32_t type : {kItemArmourHelmet, kItemArmourShield, kItemArmourArmour, kItemWeaponHit}) {
        auto* item = new Item();
        item->SetItemType(type);
        if (type == kItemArmourShield) {
            actor->Equipment().AttachItem(item);
        } else {
            actor->Equipment().AddItem(item);
        }
    }
    std::vector<ItemView*> found;
    int32_t sum = 0;
    // With 3 both the backpack and the attached items are searched: helmet, shield and armour are
    // found, and their quantities of 1 add up to 3. The list and the sum are optional, as the next
    // search passes null for both.
    EXPECT_EQ(actor->Equipment().CollectItems(kItemArmour, 3, &found, &sum), 3);
    EXPECT_EQ(sum, 3);
    EXPECT_EQ(actor->Equipment().CollectItems(kItemArmour, 2, nullptr, nullptr), 2);  // the backpack alone
}

// The tag follows the steepness of the line to the target, with y as height. At (40, 30, 0) the
// angle is about 37 degrees and gives +25; at (10, 30, 0) it is about 72 and gives +50. Targets
// below get the same steps with a minus. Distance along z counts like distance along x, as (0,
// -30, 10) shows, and a target straight above at (0, 5, 0) gets no tag.
TEST_F(ActorEquipmentTest, RangedWeaponsTagTheAimElevation) {
    auto actor = MakeActor("");
    Weapon* gun = NewWeapon("data\\items\\gun.weapon");
    gun->ranged = 1;
    actor->Equipment().AttachItem(gun);
    actor->Equipment().EquipWeapon(gun);
    struct Case {
        Vector3 target;
        uint32_t tag;
    } cases[] = {
        {{40, 30, 0}, FourCC("+25")},  {{10, 30, 0}, FourCC("+50")},  {{40, 0, 0}, 0},
        {{40, -30, 0}, FourCC("-25")}, {{0, -30, 10}, FourCC("-50")}, {{0, 5, 0}, 0},
    };
    for (const Case& c : cases) {
        actor->Combat().UpdateAimElevation(&c.target);
        EXPECT_EQ(actor->Combat().AimTag(), c.tag) << c.target.x << " " << c.target.y << " " << c.target.z;
    }
    // A null target is allowed and means there is nothing to aim at.
    actor->Combat().UpdateAimElevation(nullptr);
    EXPECT_EQ(actor->Combat().AimTag(), 0u);
    gun->ranged = 0;
    // This target gave +50 while the gun was ranged, so the missing tag comes from the weapon and
    // not from the angle.
    actor->Combat().UpdateAimElevation(&cases[1].target);
    EXPECT_EQ(actor->Combat().AimTag(), 0u);
}

// One item goes into the backpack and one is attached, so both lists have to be emptied. The test
// keeps no pointers to them, because the actor deletes them.
TEST_F(ActorEquipmentTest, UnloadingDeletesTheCarriedItemsAndTheStandardWeapon) {
    auto actor = MakeActor("(standardWeapon \"data\\\\items\\\\fist.weapon\")\n");
    actor->Equipment().AddItem(new CountedItem());
    actor->Equipment().AttachItem(new CountedItem());
    ASSERT_NE(actor->Equipment().StandardWeapon(), nullptr);
    static_cast<SceneObject&>(*actor).Unload();
    // The standard weapon is no CountedItem, so the count covers just the two carried items.
    EXPECT_EQ(deletedItems, 2);
    EXPECT_EQ(actor->Equipment().StandardWeapon(), nullptr);
    // The standard weapon was also the equipped one. Both pointers must be cleared, or the actor
    // would go on pointing at a deleted weapon.
    EXPECT_EQ(actor->Equipment().EquippedWeapon(), nullptr);
    EXPECT_TRUE(actor->Equipment().Backpack().empty());
    EXPECT_TRUE(actor->Equipment().AttachedItems().empty());
}

}  // namespace
