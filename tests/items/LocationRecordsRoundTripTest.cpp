// A location holding an object of each saved kind (the hero with its carried items, a running hologram gadget
// and its hologram; an enemy holding an item to drop; a chest; a weapon lying about; a 3D object; a missile
// of the hero's aimed at the enemy with the chest in its hit list) captured, written as the saved text and
// restored in another process from that text alone: captured again there, every record reads as it was written
// (ids apart, which a new location hands out afresh) and the links name the new objects.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "actors/ActorState.h"
#include "actors/Missile.h"
#include "foundation/Parcon.h"
#include "items/GadgetFixture.h"
#include "items/ItemRecord.h"
#include "models/ParconText.h"
#include "objects/LocationState.h"
#include "objects/Object3DState.h"
#include "support/ChildWait.h"
#include "support/LocationRecordTexts.h"

namespace {

using LocationRecordsRoundTripTest = gadgettest::GadgetTest;

TEST_F(LocationRecordsRoundTripTest, EveryObjectComesBackFromTheSavedTextInANewProcess) {
    RegisterObjectRecords();
    RegisterActorRecords();
    RegisterItemRecords();
    Write("data/hero.hero", "(model \"m\\\\chain.mdl\") (rotateSpeed 180)");
    Write("data/enemy.enemy", "(model \"m\\\\chain.mdl\") (rotateSpeed 180)");
    Write("data/items/blade.weapon", "(model \"m\\\\chain.mdl\")\n");
    Write("data/items/coin.item", "(model \"m\\\\chain.mdl\") (itemType MONEY)\n");
    Write("data/items/decoy.hiTech", "(hiTechObject HOLOGRAM (lifeTime 6 6))\n");
    Write("data/box.chest", "(model \"m\\\\chain.mdl\") (hp 20)\n");
    Write("data/post.object3d", "(model \"m\\\\chain.mdl\")\n");
    Write("data/bolt.missile", "");
    GoList& objects = *location->Objects();
    objects.Clear();  // the fixture's hero: this location's is made from a file of its class
    // Each object at a square's centre, facing along z (the restore drops a point onto the ground and takes
    // the heading from the direction).
    auto put = [&](Object3D* object, int column, int row) {
        // Off the square's diagonal, where the drop finds the point itself.
        const Vector3 at = walkgrid::Centre(*location, column, row);
        object->Place(at.x + 2, 0, at.z + 1);
        object->Pose().SetFacing({0, 0, 1});
    };
    Hero* player = walkgrid::PlaceActor<Hero>(*location, "data\\hero.hero", 0, 0);
    put(player, 5, 5);
    // A hero in play has its values worked out from its points, as a restore works them out again.
    player->Stats().ComputeCharacteristics();
    player->RecalcStats();
    player->Vitals().SetHp(70);

    auto* decoy = dynamic_cast<HiTech*>(objects.CreateObject("data\\items\\decoy.hiTech", nullptr, false));
    ASSERT_NE(decoy, nullptr);
    decoy->SetMaxCharges(5);
    decoy->SetCharges(5);
    ASSERT_GE(player->Equipment().AddItem(decoy), 0);
    auto* coins = dynamic_cast<Item*>(objects.CreateObject("data\\items\\coin.item", nullptr, false));
    ASSERT_NE(coins, nullptr);
    coins->SetQuantity(12);
    ASSERT_GE(player->Equipment().AddItem(coins), 0);
    ASSERT_TRUE(player->UseHiTech(decoy, walkgrid::Centre(*location, 7, 2), true, nullptr, nullptr));
    ASSERT_EQ(player->holograms.size(), 1u);

    Enemy* enemy = walkgrid::PlaceActor<Enemy>(*location, "data\\enemy.enemy", 0, 0);
    put(enemy, 8, 8);
    enemy->Vitals().SetHp(55);
    enemy->StartDelayedDamage(8, 0.5f, 1, 1, 2, 0);
    enemy->SetDropItem(objects.CreateObject("data\\items\\blade.weapon", nullptr, false));
    auto* chest = dynamic_cast<ToDestroy*>(objects.CreateObject("data\\box.chest", nullptr, true));
    ASSERT_NE(chest, nullptr);
    put(chest, 2, 8);
    chest->SetDropItem(objects.CreateObject("data\\items\\coin.item", nullptr, false));
    auto* lying = dynamic_cast<Object3D*>(objects.CreateObject("data\\items\\blade.weapon", nullptr, true));
    ASSERT_NE(lying, nullptr);
    put(lying, 6, 1);
    auto* post = dynamic_cast<Object3D*>(objects.CreateObject("data\\post.object3d", nullptr, true));
    ASSERT_NE(post, nullptr);
    put(post, 1, 4);
    post->Alpha().Set(0.5f);
    auto* missile = dynamic_cast<Missile*>(objects.CreateObject("data\\bolt.missile", nullptr, true));
    ASSERT_NE(missile, nullptr);
    put(missile, 5, 7);
    missile->SetOwnerId(player->id);
    missile->SetTargetId(enemy->id);
    ASSERT_TRUE(missile->AddHit(chest->id));

    const std::vector<std::unique_ptr<StateRecord>> saved = recordtext::Capture(*location);
    std::string tags;
    for (const auto& record : saved) tags += StateTypeName(record->typeFlags) + " ";
    // The hologram is saved in the hero's record, not in one of its own.
    ASSERT_EQ(tags, "D_HER D_ACT D_TO_D D_IT D_OB3D D_MIS ");
    std::string text = "(trn \"data\\\\locations\\\\camp.trn\"\n (dynamic\n";
    for (const auto& record : saved) WriteStateRecord(text, *record, 2);
    text += " )\n)\n";
    { std::ofstream("saved.txt") << text; }

    // The other process: the location emptied, its objects made again from the text alone, captured again.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        objects.Clear();
        std::ifstream in("saved.txt");
        const std::string read((std::istreambuf_iterator<char>(in)), {});
        ParconText parcon;
        const ParconList* all = parcon.Parse("(x " + read + ")");
        LocationState state;
        ParconCursor top(all);
        if (!all || !top.Next() || !top.IsList()) ::_exit(2);
        ParconCursor trn(top.GetList());
        state.Read(trn);
        objects.RestoreObjects(state);
        std::string again = recordtext::Texts(recordtext::Capture(*location));
        // The links name the objects made again: the missile's owner is the hero, its target the enemy, its hit
        // list the chest; the hologram's source is the new hero and its item the hi-tech item made again.
        const std::string links = recordtext::LinkFaults(objects);
        std::ofstream("again.txt") << again << "links: " << links << "\n";
        ::_exit(0);
    }
    const int status = WaitOrKill(pid, std::chrono::seconds(60));
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const std::string expected = recordtext::Texts(saved);
    std::ifstream in("again.txt");
    const std::string got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, expected + "links: \n");
}

}  // namespace
