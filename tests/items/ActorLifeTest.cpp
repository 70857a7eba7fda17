// The hero's life and energy alarms on a location built in code (the script handlers the location names
// and the alarm samples through a real sound manager), items whose requirements are met only through other
// items' bonuses, and resurrection bringing back life, energy, condition, the walker and the weapon's energy
// layer.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "actors/Actors.h"
#include "audio/SoundManager.h"
#include "item_types/ItemTypes.h"
#include "items/Items.h"
#include "items/Weapon.h"
#include "location/Location.h"
#include "location/LocationWalker.h"
#include "lua4/Lua4.h"
#include "objects/ObjectEffects.h"
#include "objects/ObjectsHooks.h"
#include "script/ScriptHost.h"
#include "support/NamedLayers.h"
#include "support/SoundManagerSetup.h"
#include "support/WalkGrid.h"

namespace {

using layertest::FindLayer;
using layertest::HasLayer;

// Pushes the global, reads it from the top of the stack and pops it again: SetTop with -2 drops
// exactly one value, so repeated calls leave the Lua stack at the same height. A global that isn't
// a number reads as 0, the same as a counter that was never raised.
double GlobalNumber(const char* name) {
    lua4::GetGlobal(luaState, name);
    const double value = lua4::ToNumber(luaState, -1);
    lua4::SetTop(luaState, -2);
    return value;
}

// Each test gets its own script state, sound manager, scratch files and location. The Lua handlers
// only count their calls, so a test can tell one alarm from two.
class ActorLifeTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterActorClasses();
        RegisterItemClasses();
        objectEffectHooks.findModelLayer = FindLayer;
        RegisterScriptFunctions();
        // The counters live in Lua globals, so a test sets them back to 0 by running a line of
        // script and reads them through GlobalNumber.
        ASSERT_EQ(lua4::DoString(luaState,
                                 "lowLife = 0 lowEnergy = 0\n"
                                 "function OnLowLife() lowLife = lowLife + 1 end\n"
                                 "function OnLowEnergy() lowEnergy = lowEnergy + 1 end\n"),
                  0);
        ASSERT_TRUE(soundfix::StartTestSoundManager());
        const std::string alarm = soundfix::WavBytes(soundfix::WavSpec{}, soundfix::Tone(880, 22050, 0.5));
        ScratchDirectory::Write("data/sounds/gui/alarm_life.wav", alarm);
        ScratchDirectory::Write("data/sounds/gui/alarm_energy.wav", alarm);
        // With a maximum of 100 for both, the numbers given to SetHp and SetEnergy in the tests
        // are also percentages.
        ScratchDirectory::Write("data/a.actor", "(hp 100) (energy 100)\n");
        ScratchDirectory::Write("data/items/bolt.missile", "");
        // The required energy of 10 lies between the 5 and the 50 that the energy alarm test gives
        // its shooters.
        ScratchDirectory::Write("data/items/gun.weapon",
                                "(itemType WEAPON_ENERGY_RIFLE) (energyType en2) (requireEnergy 10)\n"
                                "(missileEn2 \"data\\\\items\\\\bolt.missile\") (attackRange 500)\n");
        walkgrid::Make(location, 16, 16);
        location.WalkArea().Build(true);
        // The location holds only the handler's name; the function of that name was defined by the
        // script run above.
        location.OnLowLife().SetName("OnLowLife");
        location.OnLowEnergy().SetName("OnLowEnergy");
    }
    // The objects go first, while the sound manager and the script state still exist. The layer
    // hook is a global that outlives the fixture, so it is set back to null for the next test.
    void TearDown() override {
        location.Objects()->Clear();
        soundfix::StopTestSoundManager();
        CloseScripting();
        objectEffectHooks.findModelLayer = nullptr;
    }

    // Being the hero is not a matter of class here: the hero is the actor whose id the camera
    // traces. With hero false the traced id is left as it was, so a test that loops over cases has
    // to reset it itself.
    Actor* Place(float x, bool hero) {
        Actor* actor = walkgrid::PlaceActor<Actor>(location, "data\\a.actor", x, 0);
        if (hero) location.Camera().tracedId = actor->id.Value();
        return actor;
    }

    // Members are destroyed in reverse order, so the location goes before the shared buffers, and
    // the scratch directory goes last.
    ScratchDirectory scratch;
    walkgrid::SharedBuffers buffers;
    Location location;
};

// The quarter is 25 of 100 and the comparison is strict: 30 to 20 raises the alarm, 30 to 25
// doesn't. A rise that ends under the quarter, a fall to 0 and a fall of an actor that isn't
// traced stay silent too.
TEST_F(ActorLifeTest, TheHerosLowLifeHandlerAndAlarmStartOnlyWhenLifeFallsUnderAQuarter) {
    struct Case {
        const char* what;
        bool hero;
        float from, to;
        bool alarmed;
    } cases[] = {
        {"falling from 30 % to 20 %", true, 30, 20, true},
        {"healing from 10 % to 20 %", true, 10, 20, false},
        {"falling to 0", true, 30, 0, false},
        {"falling to 25 %", true, 30, 25, false},
        {"another actor falling", false, 30, 20, false},
    };
    for (const Case& c : cases) {
        Actor* actor = Place(40, c.hero);
        actor->Vitals().SetHp(c.from);  // the life before, set without the alarm's rule
        // Reset after the starting life is set, so the counter holds only what the following SetHp
        // raises.
        lua4::DoString(luaState, "lowLife = 0");
        actor->Stats().SetHp(c.to);
        EXPECT_EQ(GlobalNumber("lowLife"), c.alarmed ? 1 : 0) << c.what;
        EXPECT_EQ(actor->Stats().LifeAlarmChannel() != 0, c.alarmed) << c.what;
        if (c.alarmed) {
            EXPECT_TRUE(soundManager->IsChannelPlaying(actor->Stats().LifeAlarmChannel())) << c.what;
        }
        // Without this the last case would run with the previous case's actor still traced as the
        // hero.
        location.Camera().tracedId = -1;
    }
}

TEST_F(ActorLifeTest, RisingToAQuarterStopsTheLifeAlarmAndASecondFallRestartsIt) {
    Actor* hero = Place(40, true);
    hero->Stats().SetHp(20);
    const int first = hero->Stats().LifeAlarmChannel();
    // Channel 0 stands for no alarm, so a running one must have a positive number.
    ASSERT_GT(first, 0);
    hero->Stats().SetHp(15);
    // One call came from the fall from 100 to 20 and one from 20 to 15: a further fall raises the
    // alarm again even when life was already under the quarter.
    EXPECT_EQ(GlobalNumber("lowLife"), 2);
    EXPECT_FALSE(soundManager->IsChannelPlaying(first)) << "the running alarm is stopped before the next";
    const int second = hero->Stats().LifeAlarmChannel();
    EXPECT_TRUE(soundManager->IsChannelPlaying(second));
    // Exactly 25 is no longer under the quarter, so the alarm stops and the stored channel returns
    // to 0.
    hero->Stats().SetHp(25);
    EXPECT_EQ(hero->Stats().LifeAlarmChannel(), 0);
    EXPECT_FALSE(soundManager->IsChannelPlaying(second));
}

// The gun needs 10 energy. The hero with 5 gets the alarm and stays idle, the hero with 50
// attacks, and an actor that isn't the hero takes the attack errand even with 5.
TEST_F(ActorLifeTest, TheHeroWithoutEnergyForItsWeaponRaisesTheEnergyAlarmInsteadOfAttacking) {
    struct Case {
        bool hero;
        float energy;
        bool alarmed;
    } cases[] = {{true, 5, true}, {true, 50, false}, {false, 5, false}};
    for (const Case& c : cases) {
        Actor* target = Place(80, false);
        Actor* shooter = Place(20, c.hero);
        auto* gun = new Weapon();
        ASSERT_TRUE(gun->Load("data\\items\\gun.weapon", false));
        ASSERT_NE(shooter->Equipment().AttachItem(gun), nullptr);
        shooter->Equipment().EquipWeapon(gun);
        shooter->Stats().SetEnergy(c.energy);
        // Reset after SetEnergy, so only what AttackTarget raises is counted.
        lua4::DoString(luaState, "lowEnergy = 0");
        shooter->AttackTarget(target, true);
        EXPECT_EQ(GlobalNumber("lowEnergy"), c.alarmed ? 1 : 0) << c.energy;
        EXPECT_EQ(shooter->Stats().EnergyAlarmChannel() != 0, c.alarmed) << c.energy;
        if (c.alarmed) {
            EXPECT_TRUE(soundManager->IsChannelPlaying(shooter->Stats().EnergyAlarmChannel()));
            EXPECT_EQ(shooter->Errand().Target().type, GoTarget::kNone) << "no attack is started";
            EXPECT_NE(shooter->state & Actor::kStateIdle, 0u);
        } else {
            EXPECT_EQ(shooter->Errand().Target().type, GoTarget::kAttack) << c.energy;
        }
        location.Camera().tracedId = -1;
    }
}

// With the ring, strength is 10 + 5 = 15, which meets the axe's 15, and the axe's 10 life lifts
// the maximum to 110; ring and axe stay, making 2. Without it, 10 is short of 15, so both items go
// and the maximum stays 100.
TEST_F(ActorLifeTest, AnItemWhoseRequirementAnotherItemsBonusMeetsCounts) {
    // Strength 10: the axe wants 15, which only the ring's +5 gives; the hammer's 50 is never met.
    struct Case {
        bool ring;
        float lifeMax;
        size_t equipped;
    } cases[] = {{true, 110, 2}, {false, 100, 0}};
    for (const Case& c : cases) {
        Actor* actor = Place(40, false);
        for (int i = 0; i < 4; ++i) actor->Stats().SetPoints(i, 10);
        // A requireValue of 0 also sets the required characteristic to none, which is how the ring
        // gets by without any requirement.
        auto item = [](int32_t requireValue, int32_t property, float value) {
            auto* made = new Item();
            made->SetItemType(kItemBiochip);
            made->SetRequireChar(requireValue ? kCharStrength : kCharNone);
            made->SetRequireValue(requireValue);
            made->SetPropertyKind(property);
            made->SetPropertyValue(value);
            return made;
        };
        if (c.ring) {
            ASSERT_NE(actor->Equipment().AttachItem(item(0, kPropStrength, 5)), nullptr);
        }
        ItemView* axe = item(15, kPropLife, 10);
        ItemView* hammer = item(50, kPropLife, 20);
        ASSERT_NE(actor->Equipment().AttachItem(axe), nullptr);
        ASSERT_NE(actor->Equipment().AttachItem(hammer), nullptr);
        // Attaching succeeds even for items whose requirements are unmet; this call sorts out
        // which may stay, so the checks below depend on it.
        actor->Stats().CheckEquipment();
        EXPECT_FLOAT_EQ(actor->Stats().ActHpMax(), c.lifeMax) << c.ring;
        EXPECT_EQ(actor->Stats().CurPoints(kCharStrength), c.ring ? 15 : 10);
        EXPECT_EQ(actor->Equipment().AttachedItems().size(), c.equipped) << "unmet items leave the equipment";
        EXPECT_EQ(actor->Equipment().FindAttached(hammer), nullptr);
        EXPECT_EQ(actor->Equipment().FindAttached(axe) != nullptr, c.ring);
        // An actor without a pack drops what it can no longer use: it lies in the location, carried by none.
        const std::vector<ItemView*>& pack = actor->Equipment().Backpack();
        EXPECT_EQ(std::find(pack.begin(), pack.end(), hammer), pack.end()) << c.ring;
        EXPECT_EQ(hammer->Owner(), nullptr) << c.ring;
        // Comparing pointers shows that the very same item now lies in the location, not a copy of
        // it.
        EXPECT_EQ(location.Objects()->Get(hammer->id), hammer) << c.ring;
        EXPECT_NE(actor->state & Actor::kStateIdle, 0u) << c.ring;
    }
}

// An item identified while worn counts at once, and one made unknown again stops counting, without waiting for
// the next change of equipment.
TEST_F(ActorLifeTest, IdentifyingAWornItemCountsItsPropertyAtOnce) {
    Actor* actor = Place(40, false);
    auto* ring = new Item();
    ring->SetItemType(kItemBiochip);
    ring->SetPropertyKind(kPropLife);
    ring->SetPropertyValue(10);
    // Set before the ring is attached, so CheckEquipment leaves its 10 life out and the maximum is
    // still 100 when life is set to 50.
    ring->SetUnidentified(true);
    ASSERT_NE(actor->Equipment().AttachItem(ring), nullptr);
    actor->Stats().CheckEquipment();
    actor->Stats().SetHp(50);
    ASSERT_FLOAT_EQ(actor->Stats().ActHpMax(), 100);
    ring->SetUnidentified(false);
    EXPECT_FLOAT_EQ(actor->Stats().ActHpMax(), 110);
    // Life keeps its share of the maximum: 50 of 100 becomes 55 of 110.
    EXPECT_FLOAT_EQ(actor->Vitals().Hp(), 55);
    ring->SetUnidentified(true);
    EXPECT_FLOAT_EQ(actor->Stats().ActHpMax(), 100);
}

TEST_F(ActorLifeTest, AResurrectedActorStandsWithFullLifeEnergyAndItsEnergyLayer) {
    Actor* actor = Place(40, false);
    auto* gun = new Weapon();
    ASSERT_TRUE(gun->Load("data\\items\\gun.weapon", false));
    ASSERT_NE(actor->Equipment().AttachItem(gun), nullptr);
    actor->Equipment().EquipWeapon(gun);
    actor->Equipment().ApplyWeaponEnergyLayer(gun, true);  // as the hero's own equipping does
    ASSERT_TRUE(HasLayer(*actor, "en2"));
    actor->Stats().SetEnergy(30);
    actor->Stats().SetCondition(10);
    // 500 damage is far beyond the 100 life, so a single call kills.
    actor->Damage(500, nullptr, nullptr, 0, 0, true);
    ASSERT_TRUE(actor->IsDead());
    EXPECT_FALSE(HasLayer(*actor, "en2")) << "death takes the layer off";
    // Death shrinks the walker to radius 0; the check after Resurrect compares it with
    // WalkerRadius to see that the actor's own size is back.
    EXPECT_FLOAT_EQ(actor->Footing().Walker()->radius, 0);

    actor->Resurrect();
    EXPECT_FALSE(actor->IsDead());
    EXPECT_TRUE(actor->IsAlive());
    EXPECT_NE(actor->state & Actor::kStateIdle, 0u);
    // Life, energy and condition are compared with the actor's current maxima, so the earlier 30
    // energy and 10 condition must not survive the resurrection.
    EXPECT_FLOAT_EQ(actor->Vitals().Hp(), actor->Stats().ActHpMax());
    EXPECT_FLOAT_EQ(actor->Stats().Energy(), actor->Stats().ActEnergyMax());
    EXPECT_FLOAT_EQ(actor->Stats().Condition(), actor->Stats().ConditionMax());
    EXPECT_FLOAT_EQ(actor->Footing().Walker()->radius, actor->Footing().WalkerRadius());
    EXPECT_TRUE(HasLayer(*actor, "en2"));
    EXPECT_EQ(actor->Equipment().EquippedWeapon(), gun);
    // A second call on the living does nothing.
    actor->Stats().SetHp(40);
    actor->Resurrect();
    // Had the second call run its course, life would have gone back up to the maximum of 100.
    EXPECT_FLOAT_EQ(actor->Vitals().Hp(), 40);
}

}  // namespace
