// The eleven gadgets on a location built in code: the shield's damage filter by energy type and wear, the
// layers of shield, invisibility and freeze, bullet time's clock scale, the heal refused at full life, the
// teleport's fades, cancel and unreachable points, the hologram decoys, freeze and possession refusals, and
// the flash striking the enemies round the carrier.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "collision/PathBuffer.h"
#include "foundation/Local.h"
#include "items/GadgetFixture.h"
#include "items/Gadgets.h"
#include "items/ItemTestUtil.h"
#include "location/LocationHooks.h"

using gadgettest::GadgetTest;

// Each row starts a fresh shield, sets the energy, filters one hit and then runs one frame. A hit
// costs damage times wearEn in energy, with 1 in force where the key is absent: 40 damage at
// wearEn 0.5 costs 20, so 100 energy drops to 80. With 10 energy only 20 of the 40 can be paid
// for, so 20 passes and the energy ends at 0.
TEST_F(GadgetTest, TheShieldPaysForTheDamageOfItsTypesWithTheCarriersEnergy) {
    const uint32_t kOther = EnergyTagFromText("fire");
    struct Case {
        const char* keys;
        float energy;
        float damage;
        uint32_t tag;
        float through, energyAfter;
        bool ends;
    } cases[] = {
        {"(shieldType en2)", 100, 30, kEnergyEn1, 30, 100, false},  // another energy type passes unchanged
        {"(shieldType en2)", 100, 30, kEnergyEn2, 0, 70, false},
        {"(shieldType EN2)", 100, 30, 0, 0, 70, false},       // untagged damage is always taken
        {"(shieldType en2)", 100, 30, kOther, 0, 70, false},  // so is a tag that is no energy type
        {"(shieldType all)", 100, 30, kEnergyEn1, 0, 70, false},
        {"(shieldType en1 en3)", 100, 30, kEnergyEn3, 0, 70, false},
        {"(shieldType all)", 0, 30, kEnergyEn3, 30, 0, true},  // no energy: nothing taken, the shield ends
        {"(shieldType all) (wearEn 0.5)", 100, 40, 0, 0, 80, false},
        {"(shieldType all) (wearEn 0.5)", 10, 40, 0, 20, 0, true},    // 10 energy takes 20 damage
        {"(shieldType all) (wearEn 0)", 100, 40, 0, 40, 100, false},  // wears nothing: all passes, no 0 / 0
    };
    hero->Stats().SetActEnergyMax(100);
    for (const Case& c : cases) {
        HiTech* item = Give(*hero, std::string("SHIELD ") + c.keys);
        ASSERT_TRUE(item->StartGadget({}, true, nullptr, nullptr)) << c.keys;
        // The energy is set after the start, so energyAfter measures the filter alone and not what
        // starting the shield may have cost.
        hero->Stats().SetEnergyAsIs(c.energy);
        EXPECT_FLOAT_EQ(item->FilterDamage(c.damage, c.tag), c.through) << c.keys << " " << c.energy;
        EXPECT_FLOAT_EQ(hero->Stats().Energy(), c.energyAfter) << c.keys << " " << c.energy;
        // The filter itself does not end the gadget; the next run does, and in this table exactly
        // where the energy has come to 0.
        EXPECT_EQ(item->RunGadget(0.05f), !c.ends) << c.keys << " " << c.energy;
        item->StopGadget(true);
        // The carrier owns what is in its backpack, so the item is taken out before the delete.
        // This also keeps the shield of one row out of the next.
        hero->Equipment().RemoveItem(item);
        delete item;
    }
    // Without a carrier the damage passes.
    HiTechShield loose;
    // The same untagged hit would be taken by a carried shield, but here there is no energy to pay
    // with, so all 12 come back.
    EXPECT_FLOAT_EQ(loose.FilterDamage(12, 0), 12);
}

// The layer is tied to the gadget's run and not to a duration: it has no end time until the stop
// gives it one.
TEST_F(GadgetTest, RunningGadgetsShowTheirLayerOnTheCarrierUntilStopped) {
    for (const char* name : {"SHIELD", "INVISIBLE"}) {
        const std::string layer = name == std::string("SHIELD") ? "shield" : "invisible";
        HiTech* item = Give(*hero, name);
        ASSERT_TRUE(item->StartGadget({}, true, nullptr, nullptr));
        const ModelLayerRef* shown = Layer(*hero, layer.c_str());
        ASSERT_NE(shown, nullptr) << name;
        EXPECT_FLOAT_EQ(shown->endTime, 0) << "shown for as long as the gadget runs";
        // Ten runs of one second go far beyond the layer's own start and stop times, so the layer
        // and the gadget must both last without a limit of their own.
        for (int i = 0; i < 10; ++i) EXPECT_TRUE(item->RunGadget(1.0f)) << name;
        item->StopGadget(true);
        shown = Layer(*hero, layer.c_str());
        ASSERT_NE(shown, nullptr);
        // The end time is counted on the layer's own clock. The 0.25 is the timeStop in the layer
        // file the fixture writes, so a stop after e seconds sets the end to e + 0.25.
        EXPECT_FLOAT_EQ(shown->endTime, shown->elapsed + 0.25f) << "the layer fades out over its stop time";
        // The stop only begins the fade, so the layer would still hang on the hero; it is taken
        // off before the next gadget is tried.
        hero->RemoveModelLayer(layer.c_str());
    }
    // The shield warns below a quarter of the energy; invisibility never does by itself.
    struct Case {
        const char* gadget;
        float energy;
        bool low;
    } cases[] = {
        {"SHIELD", 24, true}, {"SHIELD", 25, false}, {"INVISIBLE", 1, false}, {"INVISIBLE (requireEnergy 2)", 9, true}};
    // The question takes the current and the maximum energy and needs no running gadget. At 24 of
    // 100 the shield warns, at exactly 25 it does not. Invisibility is silent even at 1, yet warns
    // at 9 once it has a requireEnergy of 2.
    for (const Case& c : cases) {
        HiTech* item = Give(*hero, c.gadget);
        EXPECT_EQ(item->IsEnergyLow(c.energy, 100), c.low) << c.gadget << " " << c.energy;
    }
}

// The gadget works through the global frame clock, so its effect is read there and not on the item
// or the hero. The fixture puts the scale back to 1.0 around each test.
TEST_F(GadgetTest, BulletTimeSlowsTheClockUntilTheHeroStopsIt) {
    HiTech* item = Give(*hero, "BULLET_TIME");
    ASSERT_TRUE(item->StartGadget({}, true, nullptr, nullptr));
    EXPECT_DOUBLE_EQ(frameClock.timeScale, 0.3);
    EXPECT_TRUE(item->RunGadget(0.05f));
    frameClock.timeScale = 0.5;  // something else changed it meanwhile
    item->StopGadget(true);
    // The stop writes the normal speed outright. It neither keeps the 0.5 set in between nor
    // scales it back by the gadget's factor.
    EXPECT_DOUBLE_EQ(frameClock.timeScale, 1.0);
    // Resuming applies the slow clock to a gadget that was stopped, without going through a new
    // start. A second stop then has to undo it just as the first did.
    item->ResumeRunning();
    EXPECT_DOUBLE_EQ(frameClock.timeScale, 0.3) << "a restored game slows down again";
    item->StopGadget(true);
    EXPECT_DOUBLE_EQ(frameClock.timeScale, 1.0);
}

// Only missing hit points decide whether the heal may start; a low condition is repaired along
// with them but is no reason to start.
TEST_F(GadgetTest, TheHealRestoresLifeAndConditionAndIsRefusedAtFullLife) {
    struct Case {
        float hp;
        bool dead;
        bool starts;
    } cases[] = {{100, false, false}, {99, false, true}, {1, false, true}, {0, true, false}};
    hero->Stats().SetActHpMax(100);
    hero->Stats().SetConditionMax(80);
    for (const Case& c : cases) {
        hero->Vitals().SetHp(c.hp);
        // Zero hit points and the dead state are set together, so the last row is a hero who lacks
        // life and is still refused.
        hero->state = c.dead ? Actor::kStateDead : Actor::kStateIdle;
        hero->Stats().SetCondition(10);  // a worn-out hero at full life still cannot heal
        HiTech* item = Give(*hero, "HEAL");
        // The pointer is reported as off the walkable area, which does not matter to the heal,
        // unlike the teleport.
        EXPECT_EQ(item->CanStartGadget({}, false, nullptr, nullptr), c.starts) << c.hp;
        if (!c.starts) continue;
        ASSERT_TRUE(item->StartGadget({}, false, nullptr, nullptr));
        // Both values go to their maximum whatever they were: from 1 to 100 hit points and from 10
        // to 80 condition. The start does this, before any run.
        EXPECT_FLOAT_EQ(hero->Vitals().Hp(), hero->Stats().ActHpMax());
        EXPECT_FLOAT_EQ(hero->Stats().Condition(), hero->Stats().ConditionMax());
        // The effect is already complete, so the first run has nothing left to do and reports the
        // end.
        EXPECT_FALSE(item->RunGadget(0.05f)) << "the heal ends right after its run";
    }
}

// One item is taken through a full jump and then through a cancelled one; a second item without a
// starting time jumps directly. The hero's position carries over from part to part, so the
// expected places depend on this order.
TEST_F(GadgetTest, TheTeleportFadesOutJumpsAndFadesIn) {
    const Vector3 start = hero->GetPosition();
    const Vector3 point{30, 0, 20};
    // Needs the pointer on the walkable area.
    HiTech* item = Give(*hero, "TELEPORT (startingTime 1.0)");
    EXPECT_FALSE(item->CanStartGadget(point, false, nullptr, nullptr));
    ASSERT_TRUE(item->CanStartGadget(point, true, nullptr, nullptr));

    ASSERT_TRUE(item->StartGadget(point, true, nullptr, nullptr));
    EXPECT_TRUE(hero->Visibility().AlphaFade().Running());
    EXPECT_FLOAT_EQ(hero->Visibility().AlphaFade().Target(), 0);
    EXPECT_FLOAT_EQ(hero->Visibility().AlphaFade().Time(), 1.0f);
    // The frames: the hero's fade advances with the gadget's steps.
    const auto step = [&](float dt) {
        // The fade is stepped before the gadget, as the second step relies on it: the fade-out
        // reaches 0, the run then moves the hero and starts the fade-in, and alpha is still
        // exactly 0 when it is checked.
        if (hero->Visibility().AlphaFade().Running()) hero->Alpha().StepFade(dt);
        return item->RunGadget(dt);
    };
    EXPECT_TRUE(step(0.6f));
    // After 0.6 s of a fade of 1 s from 1 to 0, alpha is 1 - 0.6 = 0.4.
    EXPECT_NEAR(hero->Visibility().Alpha(), 0.4f, 1e-4f);
    EXPECT_FLOAT_EQ(hero->GetPosition().x, start.x) << "still where it stood while fading out";
    EXPECT_FALSE(step(0.6f)) << "the jump ends the gadget";
    EXPECT_FLOAT_EQ(hero->Visibility().Alpha(), 0);
    // This is already the second fade, the one back in. The first ended within this step, since
    // 0.6 + 0.6 is more than the starting time of 1.0.
    EXPECT_TRUE(hero->Visibility().AlphaFade().Running());
    EXPECT_NEAR(hero->GetPosition().x, point.x, 1e-3f);
    EXPECT_NEAR(hero->GetPosition().z, point.z, 1e-3f);
    EXPECT_FLOAT_EQ(hero->Visibility().AlphaFade().Target(), 1.0f);
    item->StopGadget(true);

    // Cancelled before the jump: visible at once where it stood.
    hero->Alpha().StepFade(1.0f);
    ASSERT_FLOAT_EQ(hero->Visibility().Alpha(), 1.0f);
    // The same item starts again after its stop. This time it aims back at the first position, so
    // a wrongly completed jump would show in x.
    ASSERT_TRUE(item->StartGadget(start, true, nullptr, nullptr));
    EXPECT_TRUE(step(0.5f));
    EXPECT_NEAR(hero->Visibility().Alpha(), 0.5f, 1e-4f);
    // The stop comes at half of the starting time, with alpha at 0.5. It has to end the fade and
    // restore full alpha itself, or the hero would stay half transparent.
    item->StopGadget(true);
    EXPECT_FALSE(hero->Visibility().AlphaFade().Running());
    EXPECT_FLOAT_EQ(hero->Visibility().Alpha(), 1.0f);
    // The hero stays at x 30, where the first jump took it, and not at the target of the cancelled
    // one.
    EXPECT_NEAR(hero->GetPosition().x, point.x, 1e-3f);

    // Without a start-up delay it jumps at once and stays visible.
    HiTech* instant = Give(*hero, "TELEPORT");
    ASSERT_TRUE(instant->StartGadget(start, true, nullptr, nullptr));
    EXPECT_NEAR(hero->GetPosition().x, start.x, 1e-3f);
    EXPECT_FLOAT_EQ(hero->Visibility().Alpha(), 1.0f);
    EXPECT_FALSE(hero->Visibility().AlphaFade().Running());
    // The start alone did the whole jump, so the gadget is ending before any run has been called.
    EXPECT_EQ(instant->Gadget()->state, HiTechGadget::kEnding);
}

namespace {

// The hero's side of the grid is walled off from columns 9 to 11 (x above 30) by a raised line of vertices.
class WalledGadgetTest : public GadgetTest {
protected:
    // The base set-up comes first because it creates the location whose heights are changed here.
    // The walk area was built there on flat ground, so it is built again for the wall to count.
    // With squares of 10 from -60, vertex column 9 lies at x = -60 + 9 * 10 = 30.
    void SetUp() override {
        GadgetTest::SetUp();
        walkgrid::SetHeights(*location, [](int column, int) { return column == 9 ? walkgrid::kWall : 0.0f; });
        location->WalkArea().Build(true);
        // The lambda captures nothing and stores into a static list, so it needs no pointer to the
        // test. A null text is kept as an empty string, and of the key only whether it was null.
        locationHooks.hudText = [](const char* text, float time, uint32_t colour, bool flag, const char* key) {
            shown.push_back({text ? text : "", time, colour, flag, key == nullptr});
        };
    }
    // The hook and the static list both outlive the test object, so they are reset here; otherwise
    // lines would leak into later tests.
    void TearDown() override {
        locationHooks.hudText = nullptr;
        shown.clear();
        GadgetTest::TearDown();
    }
    struct HudLine {
        std::string text;
        float time;
        uint32_t colour;
        bool flag, noKey;
    };
    static inline std::vector<HudLine> shown;
};

}  // namespace

// The check itself shows the message, not the start, so merely asking whether the gadget can start
// has a visible effect when the point cannot be reached.
TEST_F(WalledGadgetTest, AnUnreachablePointIsRefusedWithTheHudMessage) {
    InstalledTexts texts{{"msg.cantTeleportHere", "Cannot teleport there"}};
    HiTech* item = Give(*hero, "TELEPORT");
    // At x 55 the point lies behind the wall at x 30. The pointer still counts as being on
    // walkable ground, so only the missing path can refuse it.
    const Vector3 beyond{55, 0, 0};
    EXPECT_FALSE(item->CanStartGadget(beyond, true, nullptr, nullptr));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Cannot teleport there");
    EXPECT_FLOAT_EQ(shown[0].time, -1.0f);
    EXPECT_EQ(shown[0].colour, 0xFFFFFFFFu);
    EXPECT_TRUE(shown[0].flag);
    EXPECT_TRUE(shown[0].noKey);
    EXPECT_TRUE(item->CanStartGadget({-30, 0, 20}, true, nullptr, nullptr)) << "this side is reachable";
    EXPECT_EQ(shown.size(), 1u);
    // Neither check costs a charge; the item still has the five it was given.
    EXPECT_EQ(item->charges, 5);
}

// The teleport reaches the squares its carrier may walk on: those whose zone shares a bit with any kind the
// carrier is (its whole kind word, as its walker takes them), not only its own class's bit.
TEST_F(WalledGadgetTest, TheTeleportReachesTheZonesItsCarriersKindsMayWalk) {
    InstalledTexts texts{{"msg.cantTeleportHere", "Cannot teleport there"}};
    struct Case {
        int32_t zone;
        bool reachable;
    } cases[] = {
        {kKindHero, true},
        {kKindActor, true},  // every actor may pass: the hero is one
        {kKindMovingObject | kKindEnemy, true},
        {kKindEnemy, false},
        {kKindNpc | kKindMissile, false},
    };
    const Vector3 point{-30, 0, 20};
    // One shared bit is enough. The third zone lets the hero pass although it also names enemies,
    // while the enemy bit alone in the fourth does not.
    for (const Case& c : cases) {
        for (int row = 0; row < location->Grid().NumRectsZ(); ++row)
            for (int column = 0; column < location->Grid().NumRectsX(); ++column) {
                // The zone is written straight into the triangles of the area already built, for
                // both halves of a square where they exist. Each row overwrites the zone of the
                // one before, so the whole grid has a single zone at a time.
                const TerrainRect* rect = location->Grid().RectAt(column, row);
                for (const void* triangle : {rect->WalkLeaf().pTriangle1, rect->WalkLeaf().pTriangle2})
                    if (triangle) static_cast<AreaTriangle*>(const_cast<void*>(triangle))->zone = c.zone;
            }
        shown.clear();
        HiTech* item = Give(*hero, "TELEPORT");
        EXPECT_EQ(item->CanStartGadget(point, true, nullptr, nullptr), c.reachable) << std::hex << c.zone;
        // A refusal by zone tells the player just as a wall does, with one line, and a reachable
        // point adds none.
        EXPECT_EQ(shown.size(), c.reachable ? 0u : 1u) << std::hex << c.zone;
    }
}

TEST_F(GadgetTest, TheHologramGadgetRunsWhileOneOfItsDecoysLives) {
    HiTech* item = Give(*hero, "HOLOGRAM (lifeTime 4 8) (missilesCollide 3)", 10);
    EXPECT_FALSE(item->CanStartGadget({10, 0, 10}, false, nullptr, nullptr)) << "only on the walkable area";
    ASSERT_TRUE(item->StartGadget({10, 0, 10}, true, nullptr, nullptr));
    ASSERT_EQ(hero->holograms.size(), 1u);
    auto* first = dynamic_cast<Hologram*>(hero->holograms[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->link.hiTech, item);
    EXPECT_EQ(first->VisibleForMissiles(), 1);
    // The pair is a range over the item's level, which follows its maximum charges, here 10. The
    // charge spent by the start does not shorten the life.
    EXPECT_FLOAT_EQ(first->link.lifeTime, 8) << "ten charges: the life at level 1";
    EXPECT_NEAR(first->GetPosition().x, 10, 1e-3f);
    EXPECT_NE(first->kind & kKindHero, 0u) << "found as one of its source's kind";
    EXPECT_TRUE(item->RunGadget(0.05f));
    // Using it again while it runs makes another decoy for another charge.
    ASSERT_FALSE(item->GadgetStopsOnReuse());
    ASSERT_TRUE(item->StartGadget({-10, 0, 10}, true, nullptr, nullptr));
    EXPECT_EQ(hero->holograms.size(), 2u);
    // Two starts from ten charges leave eight; the decoy already running does not make the second
    // one free.
    EXPECT_EQ(item->charges, 8);

    // A decoy of another item does not keep this gadget running; the stop lets only this item's vanish.
    auto* foreign = dynamic_cast<Hologram*>(hero->SpawnHologram(0, 0, -20));
    // This hologram is spawned directly on the hero, so its link names no item of ours although it
    // stands in the same list.
    ASSERT_NE(foreign, nullptr);
    // The decoys are told to vanish but stay in the hero's list for now, which is why the loop can
    // still look at each of them.
    item->StopGadget(true);
    for (GameObject* object : hero->holograms) {
        auto* hologram = dynamic_cast<Hologram*>(object);
        const bool mine = hologram->link.hiTech == item;
        EXPECT_EQ(hologram->IsVanishing(), mine);
    }
    ASSERT_TRUE(item->StartGadget({5, 0, 5}, true, nullptr, nullptr));
    // The loop walks a copy, because removing a decoy also takes it out of the hero's own list and
    // would upset the iteration.
    for (GameObject* object : std::vector<GameObject*>(hero->holograms))
        if (dynamic_cast<Hologram*>(object)->link.hiTech == item) location->Objects()->Remove(object, true);
    EXPECT_FALSE(item->RunGadget(0.05f)) << "its decoys are gone: the gadget ends";
    EXPECT_EQ(hero->holograms.size(), 1u);
    item->StopGadget(true);
}

// Only a living enemy without resistance qualifies; the table tries each reason for refusal with
// the same item before the one real start.
TEST_F(GadgetTest, FreezeHaltsAnAliveEnemyForItsTime) {
    Enemy* enemy = Place<Enemy>(20, 0);
    Enemy* dead = Place<Enemy>(20, 10);
    dead->Vitals().SetHp(0);
    Enemy* resistant = Place<Enemy>(20, 20);
    resistant->Stats().SetResistsHiTech(true);
    Npc* npc = Place<Npc>(-20, 0);
    HiTech* item = Give(*hero, "FREEZE (time 10)");
    struct Case {
        GameObject* target;
        bool starts;
    } cases[] = {{nullptr, false}, {dead, false}, {resistant, false}, {npc, false}, {hero, false}, {enemy, true}};
    for (const Case& c : cases)
        EXPECT_EQ(item->CanStartGadget({}, true, c.target, nullptr), c.starts) << (c.target ? c.target->id.Value() : 0);

    ASSERT_TRUE(item->StartGadget({}, true, enemy, nullptr));
    EXPECT_EQ(item->Gadget()->state, HiTechGadget::kEnding) << "freeze ends right after its run";
    const ModelLayerRef* layer = Layer(*enemy, "freeze");
    ASSERT_NE(layer, nullptr);
    // The layer is new on the enemy, so its end time on its own clock equals the item's time of
    // 10.
    EXPECT_FLOAT_EQ(layer->endTime, 10);
    // Within 2 s to a halt, held, and back to full speed as the 10 s end.
    struct Sample {
        float at;
        float speed;
    } samples[] = {{1, 0.5f}, {2, 0}, {5, 0}, {8, 0}, {9, 0.5f}, {10, 1}, {12, 1}};
    float t = 0;
    for (const Sample& s : samples) {
        // The sum of many 0.05 steps can fall slightly short of the whole second. The small margin
        // keeps that from adding one step too many.
        while (t < s.at - 1e-4f) {
            enemy->Anim().StepSpeedFade(0.05f);
            t += 0.05f;
        }
        // The speed ramps over 2 s, so it is 0.5 at 1 s and again at 9 s, half way from 8 to 10.
        // One step changes it by 0.05 / 2 = 0.025, which the tolerance of 0.03 covers.
        EXPECT_NEAR(static_cast<const Object3D*>(enemy)->GetAnimSpeed(), s.speed, 0.03f) << s.at;
    }
    item->StopGadget(true);
    EXPECT_EQ(Layer(*hero, "freeze"), nullptr) << "the carrier has no freeze layer to end";
}

TEST_F(GadgetTest, PossessionTurnsAnActorWithAnAiForItsTime) {
    Enemy* enemy = PlaceWithAi<Enemy>(20, 0);
    Enemy* boss = PlaceWithAi<Enemy>(20, 10);
    boss->Stats().SetBoss(true);
    Enemy* resistant = PlaceWithAi<Enemy>(20, 20);
    resistant->Stats().SetResistsHiTech(true);
    Enemy* mindless = Place<Enemy>(20, -10);
    Npc* npc = PlaceWithAi<Npc>(-20, 0);
    HiTech* item = Give(*hero, "POSSESSION (time 6 12)", 1);
    struct Case {
        GameObject* target;
        bool starts;
    } cases[] = {{nullptr, false}, {boss, false}, {resistant, false}, {mindless, false}, {npc, true}, {enemy, true}};
    // Unlike freeze, possession also takes an NPC. It needs an AI to turn, so the enemy without
    // one is refused.
    for (const Case& c : cases)
        EXPECT_EQ(item->CanStartGadget({}, true, c.target, nullptr), c.starts) << (c.target ? c.target->id.Value() : 0);

    // A carrier without an AI: the possessed turns on its own kind.
    ASSERT_TRUE(item->StartGadget({20, 0, 0}, true, enemy, nullptr));
    ASSERT_NE(enemy->GetAi()->GetPossession(), nullptr);
    EXPECT_FLOAT_EQ(enemy->GetAi()->GetPossession()->time, 6);
    // The possessed enemy now hunts the kind it belongs to, since the hero has no AI whose mask
    // could be handed on.
    EXPECT_EQ(enemy->GetAi()->EnemyMask(), kKindEnemy);
    EXPECT_EQ(item->Gadget()->state, HiTechGadget::kEnding);
    item->StopGadget(true);
    // A carrier with an AI hands on its own enemies.
    hero->SetAi(std::make_unique<Ai>(*hero));
    hero->GetAi()->SetEnemyMask(kKindNpc);
    // Only the maximum is raised and the current charge stays at 1, yet the time becomes 12. The
    // level thus follows the maximum charges, not what is left.
    item->SetMaxCharges(10);
    item->SetCharges(1);
    ASSERT_TRUE(item->StartGadget({-20, 0, 0}, true, npc, nullptr));
    EXPECT_FLOAT_EQ(npc->GetAi()->GetPossession()->time, 12);
    EXPECT_EQ(npc->GetAi()->EnemyMask(), kKindNpc);
}

TEST_F(GadgetTest, TheFlashStrikesTheEnemiesRoundTheCarrierAndTheyComeToLook) {
    actorAlertHooks.alert = AlertActor;
    Actor* carrier = Place<Actor>(0, 0);
    // Its distance is about 21.2, more than 20, but neither axis is more than 15 away, so it is
    // struck only because the area is a square.
    Enemy* near = PlaceWithAi<Enemy>(15, -15);  // in the square of half-width 20, outside its circle
    Enemy* far = PlaceWithAi<Enemy>(35, 0);
    Npc* npc = PlaceWithAi<Npc>(5, 5);
    // The hit points carry over from pass to pass, so the harmless flash comes first: 100 stays
    // 100, then 100 - 7 = 93.
    for (float damage : {0.0f, 7.0f}) {
        carrier->Stats().SetDamageFactor(damage);
        // The point from the first flash is forgotten, so that the second pass proves its own
        // alert.
        near->GetAi()->ForgetFleePoint();
        HiTech* item = Give(*carrier, "FLASH (dist 20)");
        const Vector3 clicked{40, 0, 40};  // plays no part
        ASSERT_TRUE(item->StartGadget(clicked, true, nullptr, nullptr));
        EXPECT_EQ(item->Gadget()->state, HiTechGadget::kEnding);
        EXPECT_FLOAT_EQ(near->Vitals().Hp(), damage == 0 ? 100 : 93) << damage;
        ASSERT_NE(near->GetAi()->GetFleePoint(), nullptr) << "even without damage they investigate";
        // They head for the carrier at x 0, not for the clicked point at x 40.
        EXPECT_NEAR(near->GetAi()->GetFleePoint()->point.x, 0, 1e-3f);
        EXPECT_EQ(far->GetAi()->GetFleePoint(), nullptr);
        EXPECT_FLOAT_EQ(far->Vitals().Hp(), 100);
        EXPECT_FLOAT_EQ(npc->Vitals().Hp(), 100) << "only enemies";
    }
    actorAlertHooks.alert = nullptr;
}

TEST_F(GadgetTest, GadgetsWithoutACarrierIgnoreTheStopAndTheFlashDoesNot) {
    struct Case {
        const char* gadget;
        bool stops;
    } cases[] = {{"SHIELD", false},     {"INVISIBLE", false},   {"BULLET_TIME", false}, {"HEAL", false},
                 {"PORTAL", false},     {"TELEPORT", false},    {"HOLOGRAM", false},    {"FREEZE", false},
                 {"POSSESSION", false}, {"SCANER_ITEM", false}, {"FLASH", true}};
    for (const Case& c : cases) {
        HiTech* item = Give(*hero, c.gadget);
        hero->Equipment().RemoveItem(item);
        // The state is forced by hand, since the gadget was never started. The stop then meets a
        // running gadget that has no carrier.
        item->Gadget()->state = HiTechGadget::kRunning;
        item->StopGadget(true);
        EXPECT_EQ(item->IsGadgetIdle(), c.stops) << c.gadget;
        // Without a carrier a run reports the end for every gadget in the table, whether or not
        // the stop made it idle.
        EXPECT_FALSE(item->Gadget()->Run({})) << c.gadget;
        delete item;
    }
}
