// The actor's saved-game record (D_ACT) with real items: what an actor carries, equips and counts comes back
// on a freshly loaded actor with its statistics, life and energy, without replaying what equipping does in
// play; the objects it aims at are linked again through the saved ids.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "items/Items.h"
#include "items/Weapon.h"
#include "objects/LocationState.h"
#include "script/ScriptHost.h"
#include "support/FuzzSeeds.h"
#include "support/ScratchDirectory.h"
#include "support/StateRecordText.h"

namespace {

class ActorStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterActorClasses();
        RegisterItemClasses();
        ScratchDirectory::Write("data/items/fist.weapon", "(itemType WEAPON_HIT_MACE)\n");
        ScratchDirectory::Write("data/items/sword.weapon", "(itemType WEAPON_HIT_SWORD1) (animCode swd)\n");
        ScratchDirectory::Write("data/items/kit.item", "(itemType MEDKIT)\n");
        ScratchDirectory::Write("data/items/cell.item", "(itemType BATTERY)\n");
        ScratchDirectory::Write("data/a.actor", "(standardWeapon \"data\\\\items\\\\fist.weapon\")\n(hp 80)\n");
    }
    static std::unique_ptr<Actor> LoadActor() {
        auto actor = std::make_unique<Actor>();
        EXPECT_TRUE(actor->Load("data\\a.actor", false));
        return actor;
    }
    ScratchDirectory scratch;
};

TEST_F(ActorStateTest, ItemsStatisticsLifeAndEnergyComeBackWithoutReplayingTheEquipping) {
    auto actor = LoadActor();
    ItemView* sword = LoadItemFile("data\\items\\sword.weapon");
    ASSERT_NE(actor->Equipment().AttachItem(sword), nullptr);
    actor->Equipment().EquipWeapon(sword);
    actor->Equipment().AddItem(LoadItemFile("data\\items\\kit.item"));
    ItemView* cell = LoadItemFile("data\\items\\cell.item");
    cell->SetQuantity(7);
    actor->Equipment().AddItem(cell);
    const int32_t points[4] = {21, 17, 16, 25};
    for (int i = 0; i < 4; ++i) actor->Stats().SetPoints(i, points[i]);
    std::strcpy(actor->LastActAnim(), "swing");
    actor->Stats().SetCondition(33);
    ActorRecord fight;  // two shots of a volley fired, a bore delay of 4.5 s
    fight.shotCount = 2;
    fight.boreEnabled = 1;
    fight.boreDelay = 4.5f;
    actor->Combat().RestoreState(fight);
    actor->Motion().RestoreState(fight);
    actor->Motion().SetRunMode(1);
    actor->Stats().SetDamageFactor(1.5f);
    actor->Stats().SetEnergyAsIs(12);
    actor->Stats().SetHp(37);
    actor->state = Actor::kStateAttacking;

    std::unique_ptr<StateRecord> saved(actor->NewStateRecord());
    ASSERT_NE(saved->typeFlags & kRecordActor, 0u);
    actor->SaveState(*saved);
    // Through the saved text, as a saved game keeps it.
    RegisterActorRecords();
    std::string text;
    WriteStateRecord(text, *saved, 0);
    std::unique_ptr<StateRecord> record = ReadStateRecordText(text);
    ASSERT_NE(dynamic_cast<ActorRecord*>(record.get()), nullptr) << text;

    auto restored = LoadActor();
    restored->RestoreState(*record);
    ASSERT_NE(restored->Equipment().EquippedWeapon(), nullptr);
    EXPECT_NE(restored->Equipment().EquippedWeapon(), restored->Equipment().StandardWeapon());
    EXPECT_STREQ(restored->Equipment().EquippedWeapon()->ClassFile(), "data\\items\\sword.weapon");
    EXPECT_EQ(restored->Equipment().EquippedWeapon()->Owner(), restored.get());
    EXPECT_NE(restored->Equipment().FindAttached(restored->Equipment().EquippedWeapon()), nullptr);
    ASSERT_EQ(restored->Equipment().Backpack().size(), 2u);
    EXPECT_STREQ(restored->Equipment().Backpack()[0]->ClassFile(), "data\\items\\kit.item");
    EXPECT_EQ(restored->Equipment().CountBatteries(), 7);
    EXPECT_EQ(std::memcmp(restored->Stats().PointsOf(false), points, sizeof points), 0);
    EXPECT_STREQ(restored->LastActAnim(), "swing");
    EXPECT_TRUE(restored->Motion().RunMode());
    EXPECT_FLOAT_EQ(restored->Stats().Condition(), 33);
    EXPECT_FLOAT_EQ(restored->Motion().BoreDelay(), 4.5f);
    EXPECT_EQ(restored->Combat().ShotCount(), 2);
    EXPECT_FLOAT_EQ(restored->Stats().DamageFactor(), 1.5f);
    EXPECT_FLOAT_EQ(restored->Vitals().Hp(), 37);
    EXPECT_FLOAT_EQ(restored->Stats().Energy(), 12);
    // Equipping in play would have sent an attacking actor idle.
    EXPECT_NE(restored->state & Actor::kStateAttacking, 0u);
    EXPECT_EQ(restored->Restoring(), 0);

    // A record that names no item class brings nothing back, and no other record kind is read as one.
    ActorRecord broken;
    broken.invItems.emplace_back();
    broken.invItems.back().file = "data\\items\\nothing.txt";
    auto plain = LoadActor();
    plain->RestoreState(broken);
    EXPECT_TRUE(plain->Equipment().Backpack().empty());
    MovingObjectRecord moving;
    plain->RestoreState(moving);
    EXPECT_EQ(plain->Equipment().EquippedWeapon(), plain->Equipment().StandardWeapon());
}

TEST_F(ActorStateTest, TargetsAreLinkedThroughTheSavedIdsOnceEveryObjectExists) {
    ActorRecord record;
    record.nextTarget = 5;
    record.aimTarget = 6;  // saved, but nothing was restored for it
    GoTarget going;
    going.type = GoTarget::kAttack;
    going.objId = GameObjectId(5);
    going.pos = Vector3(1, 2, 3);
    record.goTarget = going;

    Actor target;
    target.id = GameObjectId(42);
    LocationState records;
    auto saved = std::make_unique<StateRecord>();
    saved->savedId = 5;
    saved->pObject = &target;
    records.AddRecord(std::move(saved));

    auto actor = LoadActor();
    actor->Combat().AimAt(GameObjectId(9));
    actor->RestoreLinks(record, records);
    EXPECT_EQ(actor->Combat().NextTarget(), GameObjectId(42));
    EXPECT_EQ(actor->Combat().AimTarget(), GameObjectId());
    EXPECT_EQ(actor->Errand().Target().type, GoTarget::kAttack);
    EXPECT_EQ(actor->Errand().Target().objId, GameObjectId(42));
    EXPECT_FLOAT_EQ(actor->Errand().Target().pos.y, 2);

    // A walk target that calls a function on arrival keeps it only when the game's scripts defined it.
    RegisterScriptFunctions();
    ASSERT_EQ(lua4::DoString(luaState, "function OnArrive() end"), 0);
    struct Call {
        const char* function;
        bool kept;
    };
    for (const Call& call : {Call{"OnArrive", true}, Call{"print", false}, Call{"NoSuchFunction", false}}) {
        SCOPED_TRACE(call.function);
        going.type = GoTarget::kCallScript;
        going.str = call.function;
        record.goTarget = going;
        actor->RestoreLinks(record, records);
        EXPECT_EQ(actor->Errand().Target().type, call.kept ? GoTarget::kCallScript : GoTarget::kNone);
        EXPECT_EQ(actor->Errand().Target().str, call.kept ? call.function : "");
    }
    CloseScripting();

    // No saved go-target clears the one the actor has.
    record.goTarget.reset();
    actor->RestoreLinks(record, records);
    EXPECT_EQ(actor->Errand().Target().type, GoTarget::kNone);
}

// Record fields as bytes (experience first), then the actor's object text lines.
TEST(ActorStateFuzzSeeds, RecordBytesThenObjectText) {
    std::vector<std::string> seeds;
    for (int32_t experience : {0, 4400, -1}) {
        std::string seed(reinterpret_cast<const char*>(&experience), sizeof experience);
        seed += std::string(120, '\0');
        seed += " (trace)\n (ai (state 2) (time 1.5))\n (pos 1 2 3)\n";
        seeds.push_back(seed);
    }
    const int32_t levels[] = {1, 3, 1};  // a negative experience counts as none
    for (size_t i = 0; i < seeds.size(); ++i) {
        HeroRecord record;
        std::memcpy(&record.experience, seeds[i].data(), sizeof record.experience);
        Hero hero;
        hero.RestoreState(record);
        EXPECT_EQ(hero.level, levels[i]);
    }
    WriteFuzzSeeds("ActorStateFuzz", seeds);
}

}  // namespace
