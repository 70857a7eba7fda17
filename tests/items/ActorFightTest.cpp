// Actors fighting with real weapons and items: the damage rule (resistance and armour), dodges and hit
// reactions forced through the random table, death and the kill report, volley damage, weapon wear with
// a breaking weapon, life and energy (clamps, item maxima, swaps, resistance cap), medical kits and
// batteries, the kill-comment setting and the missile's launch and hit list.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "actors/Actors.h"
#include "actors/KillSpeak.h"
#include "actors/Missile.h"
#include "foundation/Parcon.h"
#include "foundation/Random.h"
#include "item_types/ItemTypes.h"
#include "items/Items.h"
#include "items/Weapon.h"
#include "objects/ObjectsHooks.h"
#include "support/FuzzSeeds.h"
#include "support/ScratchDirectory.h"

namespace {

// Checks the combat rules by calling an actor's methods directly, with no location and no frame
// updates. Actors and weapons are loaded from small definition texts written to a scratch
// directory. Where a rule depends on chance, the test first puts the wanted number in the global
// random table, so the outcome is fixed. Deletions and deaths happen inside the actor code, so
// they are observed through two shared records, deletedItems and killed, which the fixture clears
// before a test starts. The last test stands outside the fixture and checks what missile
// definitions load into.
int deletedItems = 0;
// Item and weapon deletions go to the same counter, so a test that uses both has to tell them
// apart by its own steps.
class CountedItem : public Item {
public:
    ~CountedItem() override { ++deletedItems; }
};
class CountedWeapon : public Weapon {
public:
    ~CountedWeapon() override { ++deletedItems; }
};

// Lies outside the fixture so that the hook's lambda can reach it without a capture. A victim that
// is reported twice would appear twice.
std::vector<GameObject*> killed;

// The scratch directory is a member, so it exists before SetUp writes the weapon files and is
// still there in TearDown.
class ActorFightTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterActorClasses();
        RegisterItemClasses();
        deletedItems = 0;
        killed.clear();
        // The hook is global and would outlive the test, which is why TearDown sets it back to
        // null.
        objectHooks.onObjectKilled = [](GameObject* object) { killed.push_back(object); };
        // Minimum and maximum damage are equal in these files, so the damage of a blow does not
        // vary within a range and can be compared with a fixed number.
        ScratchDirectory::Write("data/items/fist.weapon", "(itemType WEAPON_HIT_MACE) (damageMin 1) (damageMax 1)\n");
        ScratchDirectory::Write("data/items/sword.weapon",
                                "(itemType WEAPON_HIT_SWORD1) (damageMin 30) (damageMax 30) (attackRange 100)\n");
        ScratchDirectory::Write("data/items/burst.weapon",
                                "(itemType WEAPON_HIT_SWORD1) (damageMin 90) (damageMax 90) (roundOfShots 3 0.5)\n");
    }
    void TearDown() override {
        objectHooks.onObjectKilled = nullptr;
        // Drops the forced numbers, so the next test does not inherit them.
        randomTable.Free();
    }

    // The same file is overwritten on every call, which is fine because an actor has finished
    // loading before the next one is written. The ids count up from 1, so two actors in one test
    // never share an id. The caller owns the result.
    std::unique_ptr<Actor> MakeActor(const std::string& keys) {
        ScratchDirectory::Write("data/a.actor", keys);
        auto actor = std::make_unique<Actor>();
        EXPECT_TRUE(actor->Load("data\\a.actor", false));
        actor->id = GameObjectId(++lastId);
        return actor;
    }
    template <class T = Weapon>
    static T* NewWeapon(const char* file) {
        auto* weapon = new T();
        weapon->Load(file, false);
        return weapon;
    }
    static void Equip(Actor& actor, Weapon* weapon) {
        // A weapon has to be attached before it can be equipped. A failed ASSERT leaves only this
        // helper, not the test that called it.
        ASSERT_NE(actor.Equipment().AttachItem(weapon), nullptr);
        actor.Equipment().EquipWeapon(weapon);
    }

    ScratchDirectory scratch;
    int32_t lastId = 0;
};

TEST_F(ActorFightTest, DamageIsCutByTheResistanceOfItsEnergyAndByArmour) {
    struct Case {
        uint32_t tag;
        // Armour multiplies the damage by 0.9915 per point, so 100 points leave about 42.6 of 100.
        // A matching resistance of 50 halves that to about 21.3.
        float resist, armour, expected;
    } cases[] = {
        {kEnergyEn2, 50, 100, 100 * 0.5f * std::pow(0.9915f, 100.0f)},  // about 21.3
        {kEnergyEn1, 50, 0, 100},                                       // the resistance of another type
        {0, 50, 100, 100 * std::pow(0.9915f, 100.0f)},                  // no tag: armour only
        {kEnergyEn3, 0, 0, 100},
    };
    for (const Case& c : cases) {
        // With 1000 life a blow of 100 can neither kill nor be clamped at zero, so the life lost
        // equals the damage done.
        auto actor = MakeActor("(hp 1000)\n");
        // Index 1 is the resistance to en2. The en1 row therefore takes the full 100 although a
        // resistance of 50 is set.
        actor->Stats().SetResist(1, c.resist);
        actor->Stats().SetArmour(c.armour);
        // Indirect damage is never dodged, so no random draw is involved.
        const float done = actor->Damage(100, nullptr, nullptr, c.tag, 0, true);
        EXPECT_NEAR(done, c.expected, 0.01f) << c.tag;
        EXPECT_NEAR(actor->Vitals().Hp(), 1000 - c.expected, 0.01f);
    }
    // Compares the formula with a plain number, since the table and the check in the loop share
    // the same expression.
    EXPECT_NEAR(100 * 0.5f * std::pow(0.9915f, 100.0f), 21.3f, 0.05f);
}

TEST_F(ActorFightTest, DodgeAndHitReactionFollowTheSkillsAndTheDrawnNumber) {
    // Attacker skill 20 against defender skill 100: avoided when r > 20 / 35, a hit reaction when r <= 20 / 120.
    struct Case {
        // The limits are about 0.571 for the dodge and 0.167 for the reaction. So 0.10 hits with a
        // reaction, 0.50 hits without one, and 0.60 is avoided. DecideDodge returns 1 when the
        // blow lands and 2 when it is dodged.
        float r;
        int dodge;
        bool hitReaction;
    } cases[] = {{0.10f, 1, true}, {0.50f, 1, false}, {0.60f, 2, false}, {0.95f, 2, false}};
    for (const Case& c : cases) {
        auto defender = MakeActor("(hp 100)\n(fightSkill 100)\n");
        randomTable.SetValues({c.r});
        EXPECT_EQ(defender->Combat().DecideDodge(20), c.dodge) << c.r;
        // A fresh decision with 0.99 would be a dodge. The first two rows still expect 1, which
        // shows that the second call returns the stored answer and does not draw again.
        randomTable.SetValues({0.99f});
        EXPECT_EQ(defender->Combat().DecideDodge(20), c.dodge) << "the decision is kept until the damage takes it";
        randomTable.SetValues({c.r});
        EXPECT_EQ(defender->Combat().CheckHitChance(20), c.hitReaction) << c.r;
    }
    // A defender without skill never dodges and always reacts.
    auto novice = MakeActor("(hp 100)\n");
    randomTable.SetValues({0.99f});
    EXPECT_EQ(novice->Combat().DecideDodge(20), 1);
    EXPECT_TRUE(novice->Combat().CheckHitChance(20));
}

TEST_F(ActorFightTest, ADodgedDirectHitDoesNoDamageAndTheNextIsDecidedAfresh) {
    auto defender = MakeActor("(hp 100)\n(fightSkill 100)\n");
    auto attacker = MakeActor("(hp 100)\n(fightSkill 20)\n");
    randomTable.SetValues({0.95f});
    EXPECT_FLOAT_EQ(defender->Damage(10, nullptr, attacker.get(), 0, 20, false), 0);
    EXPECT_FLOAT_EQ(defender->Vitals().Hp(), 100);
    // 0.05 lies under the dodge limit of 20 / 35, so this blow lands. Had the first decision not
    // been used up by the first Damage call, the result would again be 0.
    randomTable.SetValues({0.05f});
    EXPECT_FLOAT_EQ(defender->Damage(10, nullptr, attacker.get(), 0, 20, false), 10);
    EXPECT_FLOAT_EQ(defender->Vitals().Hp(), 90);
}

TEST_F(ActorFightTest, NoGetHitAbsorbsTheFirstHitReactionsOfAnAttack) {
    auto defender = MakeActor("(hp 100)\n");
    // Both absorbed hits return false and count down to 0. The third goes on to the usual chance,
    // which skill 0 always turns into a reaction.
    defender->Combat().SetHitsIgnored(2);
    ToDestroy& hit = *defender;  // the damage rules ask the object
    EXPECT_FALSE(hit.OnHit(20));
    EXPECT_FALSE(hit.OnHit(20));
    EXPECT_EQ(defender->Combat().HitsIgnoredLeft(), 0);
    EXPECT_TRUE(hit.OnHit(20)) << "a defender without skill reacts once the absorbed hits are spent";
}

TEST_F(ActorFightTest, TheKillingHitKillsOnceAndReportsTheDeath) {
    auto victim = MakeActor("(hp 50)\n");
    auto attacker = MakeActor("(hp 100)\n");
    // The return value is the full 80 although only 50 life was left; it is the life that stops at
    // 0, not the reported damage.
    EXPECT_FLOAT_EQ(victim->Damage(80, nullptr, attacker.get(), 0, 0, false), 80);
    EXPECT_FLOAT_EQ(victim->Vitals().Hp(), 0);
    EXPECT_NE(victim->state & Actor::kStateDead, 0u);
    ASSERT_EQ(killed.size(), 1u);
    EXPECT_EQ(killed[0], victim.get());
    EXPECT_FLOAT_EQ(victim->Damage(80, nullptr, attacker.get(), 0, 0, false), 0) << "the dead take no damage";
    // Calls the death directly, past the check in Damage that turns away blows on the dead, so Die
    // itself has to notice that the actor is already dead.
    victim->Die();
    EXPECT_EQ(killed.size(), 1u) << "a second death is not reported";
}

TEST_F(ActorFightTest, AVolleyWeaponSharesItsDamageAmongItsShots) {
    auto actor = MakeActor("(hp 100)\n");
    Equip(*actor, NewWeapon("data\\items\\burst.weapon"));
    ASSERT_EQ(actor->Equipment().EquippedWeapon()->AsWeapon()->roundOfShots, 3);
    actor->Stats().SetDamageBonus(0);
    EXPECT_FLOAT_EQ(actor->GetAttackDamage(), 30);
    // The bonus is added before the damage is shared out: (90 + 3) / 3 = 31. Added to each shot it
    // would give 33.
    actor->Stats().SetDamageBonus(3);
    EXPECT_FLOAT_EQ(actor->GetAttackDamage(), 31);
}

TEST_F(ActorFightTest, ABrokenWeaponIsUnequippedAndDeletedAndTheStandardWeaponTakesOver) {
    auto attacker = MakeActor("(hp 100)\n(fightSkill 50)\n(standardWeapon \"data\\\\items\\\\fist.weapon\")\n");
    auto target = MakeActor("(hp 100)\n(fightSkill 50)\n");
    auto* sword = NewWeapon<CountedWeapon>("data\\items\\sword.weapon");
    Equip(*attacker, sword);
    sword->SetMaxDurability(1);
    sword->SetDurability(0.05f);
    attacker->Combat().WearWeapon(target.get());  // 50 / 50 x 0.003 + 0.04 = 0.043
    EXPECT_NEAR(sword->Durability(), 0.007f, 1e-5f);
    EXPECT_EQ(attacker->Equipment().EquippedWeapon(), sword);
    // The second wear takes another 0.043 from the 0.007 left, which brings the durability below
    // zero and breaks the sword.
    attacker->Combat().WearWeapon(target.get());
    EXPECT_EQ(deletedItems, 1);
    EXPECT_EQ(attacker->Equipment().EquippedWeapon(), attacker->Equipment().StandardWeapon());
    // The sword is deleted by now, so its pointer may serve only as an address to look up and must
    // not be followed.
    EXPECT_EQ(attacker->Equipment().FindAttached(sword), nullptr)
        << "no attachment record is left for the deleted weapon";
    // The standard weapon never wears.
    attacker->Equipment().StandardWeapon()->SetMaxDurability(1);
    // 0.01 is less than the 0.043 a single wear costs, so any wear at all would show here.
    attacker->Equipment().StandardWeapon()->SetDurability(0.01f);
    attacker->Combat().WearWeapon(target.get());
    EXPECT_FLOAT_EQ(attacker->Equipment().StandardWeapon()->Durability(), 0.01f);
}

TEST_F(ActorFightTest, LifeIsClampedAndFollowsItsMaximumThroughItemBonuses) {
    auto actor = MakeActor("(hp 100)\n");
    actor->Stats().SetHp(-10);
    EXPECT_FLOAT_EQ(actor->Vitals().Hp(), 0);
    actor->Stats().SetHp(1000);
    EXPECT_FLOAT_EQ(actor->Vitals().Hp(), 100);
    actor->Stats().SetHp(50);
    // The bonus is copied, changed and set back as a whole. The maxima and resistances follow only
    // when the matching Recalc method is called.
    ItemBonus bonus = actor->Stats().Bonus();
    bonus.life = 10;
    actor->Stats().SetItemBonus(bonus);
    actor->Stats().RecalcHp();
    EXPECT_FLOAT_EQ(actor->Stats().ActHpMax(), 110);
    // Life keeps its share of the maximum: 50 of 100 becomes 55 of 110.
    EXPECT_FLOAT_EQ(actor->Vitals().Hp(), 55);
    // resist2 raises the resistance at index 1, so index 0 has to stay at 0.
    bonus.resist2 = 90;
    actor->Stats().SetItemBonus(bonus);
    actor->Stats().RecalcResists(-1);
    EXPECT_FLOAT_EQ(actor->Stats().Resist(1), 75) << "capped by maxResist";
    EXPECT_FLOAT_EQ(actor->Stats().Resist(0), 0);
}

TEST_F(ActorFightTest, ChangeMasksSwapCharacteristicsBeforeTheBonusIsAdded) {
    const int32_t base[4] = {10, 20, 30, 40};
    struct Case {
        uint8_t mask;
        int32_t expected[4];
    } cases[] = {
        {0, {11, 20, 30, 40}}, {1, {11, 20, 30, 40}}, {3, {21, 10, 30, 40}},
        {5, {31, 20, 10, 40}}, {6, {11, 30, 20, 40}}, {7, {21, 10, 30, 40}},
    };
    for (const Case& c : cases) {
        ItemBonus bonus;
        bonus.strength = 1;
        bonus.changeMask = c.mask;
        int32_t out[4];
        ActorStats::ApplyItemBonus(base, out, bonus);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], c.expected[i]) << int(c.mask) << " " << i;
    }
    // Two items of mask 1 cancel out: the masks combine by exclusive or.
    ItemBonus twice;
    auto item = std::make_unique<CountedItem>();
    item->SetChangeMask(1);
    item->AddPropertyTo(twice);
    item->AddPropertyTo(twice);
    EXPECT_EQ(twice.changeMask, 0);
}

TEST_F(ActorFightTest, AMedicalKitUsesOneOfItsStack) {
    auto actor = MakeActor("(hp 100)\n");
    auto* kits = new CountedItem();
    kits->SetItemType(kItemMedkit);
    kits->StoreQuantity(3);
    ASSERT_GT(actor->Equipment().AddItem(kits), 0);
    // The refusal must not use up a kit: the count of 2 after the first successful use depends on
    // it.
    EXPECT_FALSE(actor->Stats().UseMedKit()) << "full life refuses the kit";
    actor->Stats().SetHp(40);
    EXPECT_TRUE(actor->Stats().UseMedKit());
    EXPECT_FLOAT_EQ(actor->Vitals().Hp(), 100);
    EXPECT_EQ(kits->Quantity(), 2);
    EXPECT_EQ(deletedItems, 0);
    // These two uses empty the stack and the item is deleted, so kits must not be read after the
    // loop.
    for (int i = 0; i < 2; ++i) {
        actor->Stats().SetHp(40);
        EXPECT_TRUE(actor->Stats().UseMedKit());
    }
    EXPECT_EQ(deletedItems, 1) << "the last kit goes with its item";
    actor->Stats().SetHp(40);
    EXPECT_FALSE(actor->Stats().UseMedKit());
}

TEST_F(ActorFightTest, ABatterySpendsUpToAFullChargeOfUnits) {
    struct Case {
        int32_t units;
        int32_t left;
        float energy;
    } cases[] = {{30, 0, 80}, {200, 100, 100}};
    for (const Case& c : cases) {
        auto actor = MakeActor("(hp 100)\n(energy 100)\n");
        auto* battery = new CountedItem();
        battery->SetItemType(kItemBattery);
        battery->StoreQuantity(c.units);
        ASSERT_GT(actor->Equipment().AddItem(battery), 0);
        actor->Stats().SetEnergy(50);
        EXPECT_TRUE(actor->Stats().UseBattery());
        EXPECT_EQ(battery->Quantity(), c.left);
        EXPECT_FLOAT_EQ(actor->Stats().Energy(), c.energy);
    }
}

// Reads a "killSpeak" setting written to a configuration file.
bool ReadKillSpeak(const std::string& text, KillSpeak* speak) {
    ScratchDirectory::Write("data/config.txt", text);
    Parcon parcon;
    if (!parcon.Parse("data\\config.txt", false) || !parcon.root) return false;
    ParconCursor lists(parcon.root);
    if (!lists.Next()) return false;
    ParconCursor values(lists.GetList());
    return speak->Read(values);
}

TEST_F(ActorFightTest, TheKillSpeakFormatMustHoldOneIntegerConversion) {
    struct Case {
        // The format later turns a sample number into a file name, so it needs exactly one
        // conversion that takes an integer. A doubled percent sign is plain text and does not
        // count, a lone one at the end is incomplete, and small widths or precisions are allowed.
        std::string format;
        bool accepted;
    } cases[] = {
        {"speech\\\\kill%d.wav", true},
        {"kill%02d.wav", true},
        {"kill%%%d.wav", true},
        {"kill%s.wav", false},
        {"kill%d%d.wav", false},
        {"kill%n.wav", false},
        {"kill.wav", false},
        {"kill%", false},
        {std::string(KillSpeak::kMaxFormat, 'a') + "%d", false},
        {"kill%03d.wav", true},
        {"kill%.3d.wav", true},
        {"kill%082501701d.wav", false},  // a width of megabytes
        {"kill%.99999999d.wav", false},
    };
    for (const Case& c : cases) {
        KillSpeak speak;
        EXPECT_EQ(ReadKillSpeak("(killSpeak \"" + c.format + "\" 1 4 2 3 1.5)\n", &speak), c.accepted) << c.format;
        EXPECT_EQ(speak.Enabled(), c.accepted) << c.format;
        std::string sample;
        if (!c.accepted) {
            // A victim 100 times as skilled would get a comment at once if the setting were on, so
            // false here means it is off.
            EXPECT_FALSE(speak.NextComment(100, 1, &sample)) << "comments are off";
        } else {
            EXPECT_EQ(speak.sampleMax, 4);
            EXPECT_FLOAT_EQ(speak.ratio, 1.5f);
        }
    }
}

TEST_F(ActorFightTest, StrongVictimsAlwaysGetACommentAndWeakOnesWhenTheCountdownRunsOut) {
    KillSpeak speak;
    speak.format = "kill%d.wav";
    speak.sampleMin = 1;
    speak.sampleMax = 4;
    // Equal limits make the restarted countdown 3 whatever number is drawn.
    speak.delayMin = 3;
    speak.delayMax = 3;
    speak.ratio = 1.5f;
    speak.countdown = 3;
    std::string sample;
    // A draw of 0 picks sampleMin and a draw of 1 picks sampleMax, hence kill1.wav here and
    // kill4.wav further down.
    randomTable.SetValues({0.0f});
    EXPECT_FALSE(speak.NextComment(10, 10, &sample));
    EXPECT_FALSE(speak.NextComment(10, 10, &sample));
    EXPECT_TRUE(speak.NextComment(10, 10, &sample)) << "the third weak kill";
    EXPECT_EQ(sample, "kill1.wav");
    EXPECT_EQ(speak.countdown, 3);
    randomTable.SetValues({1.0f});
    // The skill ratio 20 / 10 = 2 exceeds 1.5, so the comment comes at once although the countdown
    // has just restarted at 3.
    EXPECT_TRUE(speak.NextComment(20, 10, &sample)) << "a victim twice as skilled";
    EXPECT_EQ(sample, "kill4.wav");
}

TEST_F(ActorFightTest, AMissileWithoutAFlightIsNotLaunchedAndKeepsItsHitListSorted) {
    Missile arc;
    arc.SetSkew(1);
    // An arc cannot reach a point straight above its start.
    EXPECT_FALSE(arc.Launch({0, 0, 0}, {0, 100, 0}, nullptr));
    EXPECT_FALSE(arc.Throw().InFlight());

    Missile line;
    EXPECT_TRUE(line.Launch({0, 0, 0}, {100, 0, 0}, nullptr));
    EXPECT_TRUE(line.Throw().InFlight());

    // The ids arrive out of order and 3 comes twice; the list keeps one of each, in ascending
    // order.
    for (int32_t hitId : {7, 3, 9, 3}) line.AddHit(GameObjectId(hitId));
    EXPECT_EQ(line.HitList(), (std::vector<GameObjectId>{GameObjectId(3), GameObjectId(7), GameObjectId(9)}));
    EXPECT_TRUE(line.WasHit(GameObjectId(7)));
    EXPECT_FALSE(line.WasHit(GameObjectId(4)));
}

TEST(MissileFuzzSeeds, DefinitionsParse) {
    const std::vector<std::string> seeds = {
        "(lifeTime 2) (speed 50 80) (raduis 4) (maxDamageCount 3) (targetType ENEMY HERO)\n"
        "(fxFire \"flash.fxanim\") (fxFly \"trail.fxtrail\") (fxHit \"spark.fxparticle\") (fxStop none.txt)\n"
        "(killSpeak \"kill%d.wav\" 1 4 2 3 1.5)",
        "(skew 1 40) (speed 100 x) (targetType) (killSpeak local \"k%02d.wav\" 1 1 0 0 0)",
        "(skew 1) (speed 1e30) (lifeTime nan) (killSpeak \"%s%n\" 1 2 3 4 5) (maxDamageCount -1)",
    };
    // What each reads into (no effect classes are known here, so the effect lists stay empty).
    struct Loaded {
        float lifeTime, speedMin, speedMax, radius;
        int32_t maxDamageCount;
        uint32_t targetTypes;
        uint8_t skew;
        float skewAngle;
    };
    // Rows match the seeds by position, so a new seed needs a row here too. Keys a seed leaves out
    // show the defaults, such as a life time of 10 and an angle of 25. A single speed sets both
    // limits, while the unreadable second value "x" gives a maximum of 0. An empty target list
    // gives 0.
    const Loaded loaded[] = {
        {2, 50, 80, 4, 3, kKindEnemy | kKindHero, 0, 25},
        {10, 100, 0, 0, 1, 0, 1, 40},
        {0, 1e30f, 1e30f, 0, -1, 0, 1, 25},  // "nan" is no number: 0
    };
    ScratchDirectory scratch;
    for (size_t i = 0; i < seeds.size(); ++i) {
        SCOPED_TRACE(seeds[i]);
        ScratchDirectory::Write("data/seed.missile", seeds[i]);
        Missile missile;
        // Loading succeeds for the odd seeds too: a bad number or a refused kill comment does not
        // reject the whole definition.
        ASSERT_TRUE(missile.Load("data\\seed.missile", false));
        const Loaded& l = loaded[i];
        EXPECT_FLOAT_EQ(missile.LifeTime(), l.lifeTime);
        EXPECT_FLOAT_EQ(missile.SpeedMin(), l.speedMin);
        EXPECT_FLOAT_EQ(missile.SpeedMax(), l.speedMax);
        EXPECT_FLOAT_EQ(missile.Radius(), l.radius);
        EXPECT_EQ(missile.MaxDamageCount(), l.maxDamageCount);
        EXPECT_EQ(missile.TargetTypes(), l.targetTypes);
        EXPECT_EQ(missile.Skew(), l.skew);
        EXPECT_FLOAT_EQ(missile.SkewAngle(), l.skewAngle);
        EXPECT_TRUE(missile.FxFire().empty());
    }
    // Passes on the same list that was checked above, so the written seeds cannot drift from the
    // tested ones.
    WriteFuzzSeeds("MissileFuzz", seeds);
}

}  // namespace
