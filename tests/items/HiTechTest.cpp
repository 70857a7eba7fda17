// The gadget core and the hi-tech item: gadgets made by type name, their keys, the start, run, stop and
// resume states with the start-up delay, the effects and where they play, targets that vanish while the
// gadget starts, copies; the item's charges and level costs, its texts, prices, saved data and use.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "foundation/AppState.h"
#include "foundation/Parcon.h"
#include "items/GadgetFixture.h"
#include "items/Gadgets.h"
#include "items/ItemRecord.h"
#include "items/ItemTestUtil.h"

using gadgettest::GadgetTest;

namespace {

// A "hiTechObject" value read as a definition would hold it.
std::unique_ptr<HiTechGadget> ParseGadget(const std::string& value) {
    // The value is wrapped as a named list in a one-line file, so it goes through the same parser
    // as a real definition. The first cursor has to be moved onto that entry before its list can
    // be opened; the second is handed over with no Next of its own. The parser lives only until
    // the return, so the gadget must own everything it read.
    ScratchDirectory::Write("data/g.txt", "(hiTechObject " + value + ")\n");
    Parcon parcon;
    parcon.Parse("data\\g.txt", true);
    ParconCursor top(parcon.root);
    EXPECT_TRUE(top.Next());
    ParconCursor cursor(top.GetList());
    return LoadHiTechGadget(cursor);
}

}  // namespace

// The table drives both lookups at once: HiTechTypeBit answers with a mask bit, CreateHiTechGadget
// with an object or null. The two may disagree, as SCANER_ENEMY has the bit 0x800 but no class
// behind it, so a nonzero bit is no promise that a gadget can be made.
TEST(HiTechGadgetFactory, TypeNamesMakeTheirClassesWithoutRegardToCase) {
    struct Case {
        const char* name;
        // The bit is 0 for a name that is not known. The whole name has to match: HOLOGRAMS and
        // the double N of SCANNER_ITEM both give 0.
        uint32_t bit;
        bool makes;
    } cases[] = {
        {"HOLOGRAM", 0x1, true},      {"shield", 0x2, true},
        {"Invisible", 0x4, true},     {"TELEPORT", 0x8, true},
        {"PORTAL", 0x10, true},       {"heal", 0x20, true},
        {"FLASH", 0x40, true},        {"bullet_time", 0x80, true},
        {"POSSESSION", 0x100, true},  {"FREEZE", 0x200, true},
        {"scaner_item", 0x400, true}, {"SCANER_ENEMY", 0x800, false},
        {"SCANNER_ITEM", 0, false},   {"", 0, false},
        {"HOLOGRAMS", 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HiTechTypeBit(c.name), c.bit) << c.name;
        std::unique_ptr<HiTechGadget> gadget = CreateHiTechGadget(c.name);
        ASSERT_EQ(gadget != nullptr, c.makes) << c.name;
        if (!gadget) continue;
        EXPECT_EQ(gadget->type, c.bit) << c.name;
        EXPECT_EQ(gadget->state, HiTechGadget::kIdle);
        // Only the hologram has 0 here, which lets a second use start it again while it is busy.
        // The other gadgets are stopped by a second use.
        EXPECT_EQ(gadget->stopsOnReuse, c.bit == kGadgetHologram ? 0 : 1) << c.name;
        EXPECT_EQ(gadget->Clone()->type, c.bit) << "a clone is of the same class";
    }
    EXPECT_EQ(HiTechTypeBit(nullptr), 0u);
    EXPECT_NE(dynamic_cast<HiTechScanner*>(CreateHiTechGadget("scaner_item").get()), nullptr);
}

TEST(HiTechGadgetKeys, TheDefinitionSetsCostsDelayAndStopMask) {
    ScratchDirectory scratch;
    // The bare word and the unknown key stand in the middle on purpose: the keys after them must
    // still be read, so skipping them may not end the parse.
    std::unique_ptr<HiTechGadget> gadget = ParseGadget(
        "SHIELD (requireEnergy 2 8) (chargeCost 10) (startingTime 1.5) loose (unknownKey 4) "
        "(stopOnStart invisible TELEPORT nothing (HEAL) SCANER_ENEMY) (shieldType EN2 all) (wearEn 0.5)");
    ASSERT_NE(gadget, nullptr);
    EXPECT_FLOAT_EQ(gadget->requireEnergy[0], 2);
    EXPECT_FLOAT_EQ(gadget->requireEnergy[1], 8);
    EXPECT_FLOAT_EQ(gadget->chargeCost[0], 10);
    EXPECT_FLOAT_EQ(gadget->chargeCost[1], 10) << "one number: the same at both ends";
    EXPECT_FLOAT_EQ(gadget->startingTime, 1.5f);
    // By the bits of the factory table this is 0x4, 0x8 and 0x800 together, 0x80C. HEAL stands in
    // brackets, which makes it a list, so its 0x20 is missing. A type that cannot be created can
    // still be named in the mask.
    EXPECT_EQ(gadget->stopOnStart, kGadgetInvisible | kGadgetTeleport | kGadgetScannerEnemy)
        << "unknown names and lists add nothing; SCANER_ENEMY adds its bit";
    auto& shield = dynamic_cast<HiTechShield&>(*gadget);
    // The words of shieldType are gathered into one mask, so the order and number of them do not
    // matter.
    EXPECT_EQ(shield.shieldType, kShieldEn2 | kShieldAll);
    EXPECT_FLOAT_EQ(shield.wearEn.atLevel[0], 0.5f);
    EXPECT_FLOAT_EQ(shield.wearEn.atLevel[1], 0.5f);

    // A second number that is a list counts as 0; the class's own keys are not the base's.
    gadget = ParseGadget("FREEZE (time 4 (x)) (chargeCost 3 (y)) (shieldType en1)");
    // A missing second number and an unreadable one differ: (chargeCost 10) above gives 10 and 10,
    // while (time 4 (x)) gives 4 and 0. The shield's key on a freeze is passed over and does not
    // make the load fail.
    ASSERT_NE(gadget, nullptr);
    EXPECT_FLOAT_EQ(dynamic_cast<HiTechFreeze&>(*gadget).time.atLevel[1], 0);
    EXPECT_FLOAT_EQ(gadget->chargeCost[1], 0);
    // The name is known and the key is valid, yet the result is null because the type has no
    // class. Callers of LoadHiTechGadget have to expect null.
    EXPECT_EQ(ParseGadget("SCANER_ENEMY (chargeCost 3)"), nullptr);
    EXPECT_EQ(ParseGadget("(SHIELD)"), nullptr) << "a type name written as a list names nothing";
}

TEST_F(GadgetTest, StartRunsAtOnceWithoutDelayAndAfterTheDelayInTheStepThatPassesIt) {
    struct Case {
        const char* gadget;
        float step;
        // The delay is over only when the summed time is greater than it, not equal. With 1.0 and
        // steps of 0.25 the sums 0.25, 0.5, 0.75 and 1.0 still start, and the fifth step at 1.25
        // runs. With 0.3 and steps of 0.1 three steps start and the fourth runs.
        int stepsBeforeRun;  // Advance calls answering true before the run
        // A lasting gadget goes on to kRunning. One that does its work in a single stroke goes
        // straight to kEnding, where it waits for the stop.
        int32_t stateAfterRun;
    } cases[] = {
        {"SHIELD", 0.25f, 0, HiTechGadget::kRunning},
        {"HEAL", 0.25f, 0, HiTechGadget::kEnding},
        {"SHIELD (startingTime 1.0)", 0.25f, 4, HiTechGadget::kRunning},  // 0.25 .. 1.0 still start
        {"FLASH (startingTime 0.3)", 0.1f, 3, HiTechGadget::kEnding},
    };
    for (const Case& c : cases) {
        hero->Vitals().SetHp(50);  // the heal refuses at full life
        HiTech* item = Give(*hero, c.gadget);
        HiTechGadget& gadget = *item->Gadget();
        ASSERT_TRUE(item->StartGadget({5, 0, 5}, true, nullptr, nullptr)) << c.gadget;
        // Give without a count hands out 5 charges, so one start leaves 4. The charge is taken by
        // the start itself, not when the delay has passed.
        EXPECT_EQ(item->charges, 4) << "the charge goes whatever the run answers";
        int steps = 0;
        if (c.stepsBeforeRun == 0) {
            EXPECT_EQ(gadget.state, c.stateAfterRun) << c.gadget;
        } else {
            EXPECT_EQ(gadget.state, HiTechGadget::kStarting);
            // The limit of 20 steps turns a gadget that never leaves kStarting into a failed
            // count, not an endless loop.
            while (gadget.state == HiTechGadget::kStarting && steps < 20) {
                const bool going = item->RunGadget(c.step);
                // The step that leaves kStarting is not counted, and its answer is not checked
                // here because it depends on the gadget: a single-stroke one may already answer
                // false in that step.
                if (gadget.state == HiTechGadget::kStarting) {
                    EXPECT_TRUE(going);
                    ++steps;
                }
            }
            EXPECT_EQ(steps, c.stepsBeforeRun) << c.gadget;
            EXPECT_EQ(gadget.state, c.stateAfterRun) << c.gadget;
        }
        // In kRunning a further step answers true, in kEnding false. The false only reports the
        // end; the state becomes idle through StopGadget, as the next check shows.
        EXPECT_EQ(item->RunGadget(0.1f), c.stateAfterRun == HiTechGadget::kRunning) << c.gadget;
        item->StopGadget(true);
        EXPECT_EQ(gadget.state, HiTechGadget::kIdle);
        EXPECT_FALSE(item->RunGadget(0.1f)) << "an idle gadget does nothing";
        // The equipment must let go of the item before it is deleted, or the hero would keep a
        // dead pointer into the next case.
        hero->Equipment().RemoveItem(item);
        delete item;
    }
}

TEST_F(GadgetTest, EffectsPlayAtTheirPointsAndStopEffectsAtTheStoredUsePoint) {
    Enemy* target = Place<Enemy>(30, 30);
    // The shield has no startingTime here, so one StartGadget call passes through start and run
    // and must spawn both sets of effects.
    HiTech* item = Give(*hero, "SHIELD" + gadgettest::AllFxKeys());
    for (const char* list : gadgettest::kFxLists) EXPECT_TRUE(Spawned(list).empty()) << list;
    item->StopGadget(true);
    EXPECT_TRUE(Spawned("fxStop").empty()) << "stopping an idle gadget spawns nothing";

    // The point of use is well away from the target at 30, 30, so an effect placed at the wrong
    // one of the two fails the position check.
    const Vector3 use{10, 0, -20};
    ASSERT_TRUE(item->StartGadget(use, true, target, nullptr));
    struct Expect {
        const char* list;
        Vector3 at;
        // Null means the effect stands free in the world. Otherwise it must hang on the object, so
        // that it moves along with it.
        Object3D* attachedTo;
    } started[] = {
        {"fxStart", use, nullptr},
        {"fxStartHero", hero->GetPosition(), hero},
        {"fxRun", use, nullptr},
        {"fxRunHero", hero->GetPosition(), hero},
        {"fxRunObj", target->GetPosition(), target},
    };
    for (const Expect& e : started) {
        const std::vector<Fx*> found = Spawned(e.list);
        ASSERT_EQ(found.size(), 1u) << e.list;
        EXPECT_NEAR(found[0]->GetPosition().x, e.at.x, 1e-4f) << e.list;
        EXPECT_NEAR(found[0]->GetPosition().z, e.at.z, 1e-4f) << e.list;
        if (e.attachedTo) {
            EXPECT_TRUE(HasAttached(*e.attachedTo, e.list)) << e.list;
        }
    }
    EXPECT_FALSE(HasAttached(*hero, "fxStart"));
    EXPECT_TRUE(Spawned("fxStop").empty());

    // The carrier walks away; the stop effects still mark the point of use.
    hero->Place(-40, 0, -40);
    item->StopGadget(true);
    ASSERT_EQ(Spawned("fxStop").size(), 1u);
    EXPECT_NEAR(Spawned("fxStop")[0]->GetPosition().x, use.x, 1e-4f);
    EXPECT_NEAR(Spawned("fxStop")[0]->GetPosition().z, use.z, 1e-4f);
    ASSERT_EQ(Spawned("fxStopHero").size(), 1u);
    // The hero's own stop effect goes by where the hero is now, -40, and not by where the hero
    // stood at the start. Only the free one uses the stored point.
    EXPECT_NEAR(Spawned("fxStopHero")[0]->GetPosition().x, -40, 1e-4f);
    EXPECT_TRUE(HasAttached(*hero, "fxStopHero"));

    // A stop without effects (the hero dropping the item from its list) only resets the state.
    ASSERT_TRUE(item->StartGadget(use, true, nullptr, nullptr));
    item->StopGadget(false);
    EXPECT_EQ(item->Gadget()->state, HiTechGadget::kIdle);
    // The one effect counted is still that of the first stop; a second one would make it 2.
    EXPECT_EQ(Spawned("fxStop").size(), 1u);
}

TEST_F(GadgetTest, ATargetRemovedWhileStartingReachesTheRunAsNone) {
    for (bool removed : {false, true}) {
        Enemy* target = Place<Enemy>(20, 20);
        HiTech* item = Give(*hero,
                            "FREEZE (time 3) (startingTime 0.5) (fxRunObj \"fx\\fxRunObj.fxanim\" 0) "
                            "(fxRun \"fx\\fxRun.fxanim\" 0)");
        ASSERT_TRUE(item->StartGadget({20, 0, 20}, true, target, nullptr));
        // The gadget keeps the target's id and not a pointer. The id can be looked up again when
        // the delay is over, and a removed object is then simply not found.
        EXPECT_EQ(item->Gadget()->targetId, target->id);
        // Both passes share one location, so effects of the first may still be there in the
        // second. Counting from here leaves them out.
        const size_t before = Spawned("fxRunObj").size();
        if (removed) location->Objects()->Remove(target, true);
        // The steps add up to 0.3 and then 0.6 against a delay of 0.5, so the first still starts
        // and the second runs. The target is removed before either of them.
        EXPECT_TRUE(item->RunGadget(0.3f));
        EXPECT_FALSE(item->RunGadget(0.3f)) << "the freeze ends right after its run";
        // Only the effect on the target is lost with it. The run itself goes on without a target
        // and ends in the same way in both passes.
        EXPECT_EQ(Spawned("fxRunObj").size(), before + (removed ? 0 : 1)) << removed;
        EXPECT_EQ(item->Gadget()->targetId, GameObjectId()) << "the ending gadget forgets its target";
        // After a removal the target pointer is dead, so its layers may be looked at only in the
        // other pass.
        if (!removed) {
            EXPECT_NE(Layer(*target, "freeze"), nullptr);
        }
        item->StopGadget(true);
    }
}

TEST_F(GadgetTest, ACopyHasItsOwnEffectReferencesAndSettings) {
    HiTech* item =
        Give(*hero, "SHIELD (shieldType en3) (wearEn 0.5 0.25) (stopOnStart HEAL)" + gadgettest::AllFxKeys(), 3);
    // The source is started before it is cloned, so that the idle state of the copy below shows a
    // reset and not just a source that was idle too.
    ASSERT_TRUE(item->StartGadget({0, 0, 0}, true, nullptr, nullptr));
    auto copy = item->Gadget()->Clone();
    auto& shield = dynamic_cast<HiTechShield&>(*copy);
    EXPECT_EQ(shield.shieldType, kShieldEn3);
    EXPECT_FLOAT_EQ(shield.wearEn.atLevel[1], 0.25f);
    EXPECT_EQ(shield.stopOnStart, kGadgetHeal);
    EXPECT_EQ(shield.state, HiTechGadget::kIdle) << "the state is not copied";
    EXPECT_EQ(shield.pItem, nullptr) << "nor the item";
    ASSERT_EQ(shield.fxRun.size(), 1u);
    EXPECT_EQ(shield.fxRun[0].Name(), item->Gadget()->fxRun[0].Name());
    // Destroying the copy must release its own references only. If both gadgets shared them, the
    // source could no longer spawn its effects after this line.
    copy.reset();
    // The source's references still make their effects.
    ASSERT_FALSE(item->Gadget()->fxRun[0].IsEmpty());
    EXPECT_NE(item->Gadget()->fxRun[0].Spawn({1, 0, 1}, {0, 1, 0}), nullptr);
    item->StopGadget(true);
}

TEST_F(GadgetTest, NoItemOrNoCarrierMeansNoStart) {
    // A gadget made on its own has no item, hence no carrier and no charges to draw on. Start and
    // Advance must answer false before they reach for any of these.
    HiTechHeal loose;
    EXPECT_FALSE(loose.Start({}));
    EXPECT_FALSE(loose.Advance(1));
    HiTech* item = Give(*hero, "SHIELD (startingTime 1)");
    hero->Equipment().RemoveItem(item);
    ASSERT_EQ(item->Owner(), nullptr);
    EXPECT_FALSE(item->CanStartGadget({}, true, nullptr, nullptr));
    EXPECT_FALSE(item->StartGadget({}, true, nullptr, nullptr));
    // A refused start costs nothing: the 5 charges from Give are untouched.
    EXPECT_EQ(item->charges, 5);
    // Carried off while starting: the step reports false and forgets the use, the state stays for the stop.
    hero->Equipment().AddItem(item);
    ASSERT_TRUE(item->StartGadget({}, true, hero, nullptr));
    hero->Equipment().RemoveItem(item);
    // The step of 2 would pass the delay of 1, but with no carrier the run is not reached. The
    // gadget stays in kStarting, so a later StopGadget still has something to end.
    EXPECT_FALSE(item->RunGadget(2));
    EXPECT_EQ(item->Gadget()->state, HiTechGadget::kStarting);
    EXPECT_EQ(item->Gadget()->targetId, GameObjectId());
    delete item;
}

TEST_F(GadgetTest, ResumeRunningSkipsTheStartAndItsEffects) {
    HiTech* item = Give(*hero, "INVISIBLE" + gadgettest::AllFxKeys());
    // No StartGadget comes before this call: the idle gadget is set to running directly, with no
    // point of use and no target given. The carrier must be there already, since the layer is put
    // on the hero.
    item->ResumeRunning();
    EXPECT_EQ(item->Gadget()->state, HiTechGadget::kRunning);
    for (const char* list : gadgettest::kFxLists) EXPECT_TRUE(Spawned(list).empty()) << list;
    const ModelLayerRef* layer = Layer(*hero, "invisible");
    ASSERT_NE(layer, nullptr);
    EXPECT_FLOAT_EQ(layer->elapsed, 0.5f) << "shown at once: the fade-in is over";
    EXPECT_TRUE(item->RunGadget(0.1f));

    // A gadget whose item nobody carries is not resumed.
    HiTech* loose = Give(*hero, "SHIELD");
    hero->Equipment().RemoveItem(loose);
    loose->ResumeRunning();
    EXPECT_EQ(loose->Gadget()->state, HiTechGadget::kIdle);
    delete loose;
}

// ---- the hi-tech item ----

TEST_F(GadgetTest, MaximumChargesSetTheLevelAndTheCostsInWholeSteps) {
    // The level factor is (maxCharges - 1) / 9, so 1 gives 0, 10 gives 1 and 19 gives 2. For 5 it
    // is 4/9, and 4/9 of the 20 between 10 and 30 is 8.9, taken to 9, which makes 19. The rounding
    // is applied to this step and not to the sum: 10.7 at factor 0 stays 10.7 and is then cut to
    // 10, where rounding the sum would give 11.
    struct Case {
        const char* gadget;
        int32_t maxCharges;
        int32_t chargeCost;
        float requireEnergy;
        int32_t storedMax;
    } cases[] = {
        {"SHIELD (chargeCost 10 30) (requireEnergy 2 11)", 1, 10, 2, 1},
        {"SHIELD (chargeCost 10 30) (requireEnergy 2 11)", 10, 30, 11, 10},
        {"SHIELD (chargeCost 10 30) (requireEnergy 2 11)", 5, 19, 6, 5},      // 10 + nearest(8.9), 2 + nearest(4)
        {"SHIELD (chargeCost 10 30) (requireEnergy 2 11)", 19, 50, 20, 19},   // factor 2, not clamped
        {"SHIELD (chargeCost 10 30) (requireEnergy 2 11)", 0, 10, 2, 1},      // at least one charge
        {"SHIELD (chargeCost 0 2.5) (requireEnergy 0 -2.5)", 10, 2, -3, 10},  // a half goes down
        {"SHIELD (chargeCost 10.7 20)", 1, 10, 0, 1},                         // the price is whole
    };
    for (const Case& c : cases) {
        HiTech* item = Give(*hero, c.gadget, 1);
        item->SetMaxCharges(c.maxCharges);
        EXPECT_EQ(item->maxCharges, c.storedMax) << c.gadget << " " << c.maxCharges;
        EXPECT_EQ(item->chargeCost, c.chargeCost) << c.gadget << " " << c.maxCharges;
        EXPECT_FLOAT_EQ(item->requireEnergy, c.requireEnergy) << c.gadget << " " << c.maxCharges;
        // The energy grows in proportion to the time: at 11 a second half a second costs 5.5. The
        // cost for the time is not rounded again.
        EXPECT_FLOAT_EQ(item->EnergyCost(0.5f), c.requireEnergy * 0.5f);
    }
    // The gadget's own ranges take the factor as it is.
    HiTech* shield = Give(*hero, "SHIELD (wearEn 1 0.5)", 19);
    // With 19 charges the factor is 2, so the range gives 1 + 2 * (0.5 - 1) = 0. Unlike the item's
    // costs this is neither rounded nor limited to the second value.
    EXPECT_FLOAT_EQ(dynamic_cast<HiTechShield*>(shield->Gadget())->wearEn.current, 0.0f);
    // Without a gadget nothing costs anything.
    HiTech plain;
    // The 7 is put there to show that SetMaxCharges writes the cost anew even with no gadget to
    // read it from.
    plain.chargeCost = 7;
    plain.SetMaxCharges(4);
    EXPECT_EQ(plain.chargeCost, 0);
    EXPECT_EQ(plain.maxCharges, 4);
    EXPECT_FALSE(plain.CanStartGadget({}, true, nullptr, nullptr));
    EXPECT_FLOAT_EQ(plain.FilterDamage(30, 0), 0);
    // An item without a gadget is not idle either, so an idle answer also tells that there is a
    // gadget to start.
    EXPECT_FALSE(plain.IsGadgetIdle());
    EXPECT_FALSE(plain.RunGadget(1));
}

TEST_F(GadgetTest, AGadgetOfAnItemNoLevelWasGivenWorksAtTheFirstLevel) {
    // As an item made from its definition (one placed in a location) and its copies get their gadgets: the
    // ranges stand at their first values, not at none.
    HiTech flash;
    flash.SetGadget(ParseGadget("FLASH (dist 450 900)"));
    ASSERT_NE(dynamic_cast<HiTechFlash*>(flash.Gadget()), nullptr);
    EXPECT_FLOAT_EQ(dynamic_cast<HiTechFlash*>(flash.Gadget())->dist.current, 450);
    HiTech decoy;
    decoy.SetGadget(ParseGadget("HOLOGRAM (lifeTime 15 25)"));
    HiTech copy;
    // The copy receives a gadget of its own, and the level has to be applied to it as well: a
    // fresh clone would otherwise stand at none.
    copy.CopyFrom(decoy);
    for (HiTech* item : {&decoy, &copy})
        EXPECT_FLOAT_EQ(dynamic_cast<HiTechHologram*>(item->Gadget())->lifeTime.current, 15);
    HiTech freeze;
    // Here the maximum comes before the gadget, the other way round from flash below. Both orders
    // have to end at the same level, so SetGadget and SetMaxCharges each apply it.
    freeze.SetMaxCharges(10);
    freeze.SetGadget(ParseGadget("FREEZE (time 4 8)"));
    EXPECT_FLOAT_EQ(dynamic_cast<HiTechFreeze*>(freeze.Gadget())->time.current, 8) << "at the item's own level";
    // A level set later moves them on.
    flash.SetMaxCharges(10);
    EXPECT_FLOAT_EQ(dynamic_cast<HiTechFlash*>(flash.Gadget())->dist.current, 900);
}

TEST_F(GadgetTest, ChargesPayInThePriceAndTheRecharge) {
    HiTech* item = Give(*hero, "HEAL (chargeCost 10)", 10);
    item->tradePrice = 100;
    item->sellValue = 25;
    struct Case {
        int32_t charges;
        // The price is tradePrice plus 10 for each charge held, the current price sellValue
        // percent of that. With 3 charges this is 130, and 25 percent of it is 32.5, cut to 32.
        // The recharge is 10 for each charge missing, so 12 of 10 gives -20.
        int32_t price, currentPrice, recharge;
    } cases[] = {
        {10, 200, 50, 0},
        {12, 220, 55, -20},  // stored above the maximum
        {3, 130, 32, 70},
        {0, 100, 25, 100},
    };
    for (const Case& c : cases) {
        item->SetCharges(c.charges);
        EXPECT_EQ(item->charges, c.charges);
        EXPECT_EQ(item->RechargeCost(), c.recharge) << c.charges;
        EXPECT_EQ(item->GetPrice(), RoundPrice(c.price)) << c.charges;
        EXPECT_EQ(item->GetCurrentPrice(), RoundPrice(c.currentPrice)) << c.charges;
    }
    cheatSuperItems = 1;
    EXPECT_EQ(item->GetPrice(), 0);
    // The cheat is a global, so it must be reset before the test goes on. EXPECT carries on after
    // a failure, which means this line is reached even then.
    cheatSuperItems = 0;
    item->SetMaxCharges(5);
    EXPECT_EQ(item->charges, 0) << "the charges never exceed a new maximum";
    // SetCharges does not limit its value, SetMaxCharges does. The maximum is already 5, so
    // setting 5 again shows that the limit is applied even when the maximum does not change.
    item->SetCharges(7);
    item->SetMaxCharges(5);
    EXPECT_EQ(item->charges, 5);
    EXPECT_FALSE(item->StartGadget({}, true, nullptr, nullptr)) << "the heal refuses at full life";
    item->SetCharges(0);
    // The life is lowered first, so that full life cannot be the reason for the refusal and only
    // the missing charge is left.
    hero->Vitals().SetHp(10);
    EXPECT_FALSE(item->StartGadget({}, true, nullptr, nullptr)) << "no charge left";
    EXPECT_FLOAT_EQ(hero->Vitals().Hp(), 10);
}

TEST_F(GadgetTest, TheDescriptionNamesChargesAndEnergyWithCheckedFormats) {
    HiTech* item = Give(*hero, "SHIELD (requireEnergy 2.5)", 4);
    item->SetCharges(3);
    {
        // The texts are installed for the enclosing block only, so each block sees just its own
        // keys.
        InstalledTexts texts{{"c._hiTechUsagesCount", "Uses %d of %d"}, {"c._hiTechEnergyOnRun", "Energy %d/s"}};
        EXPECT_EQ(item->GetDescription(), "Uses 3 of 4|Energy 2/s") << "2.5 is taken to the lower whole number";
    }
    {
        // The first text asks for a string where a number is given, the second for two numbers
        // where there is one. Each is dropped whole, and the separator goes too, so the result is
        // empty.
        InstalledTexts texts{{"c._hiTechUsagesCount", "Uses %s of %n"}, {"c._hiTechEnergyOnRun", "%d %d"}};
        EXPECT_EQ(item->GetDescription(), "") << "formats that do not fit their numbers are left out";
    }
    {
        InstalledTexts texts{{"c._durablity", "%d/%d"}};
        item->SetMaxDurability(10);
        item->SetDurability(6);
        EXPECT_EQ(item->GetDescription(),
                  "-- not found --: c._hiTechUsagesCount|-- not found --: "
                  "c._hiTechEnergyOnRun    6/10")
            << "a missing key shows its not-found text; the durability follows";
    }
}

TEST_F(GadgetTest, SavedItemDataKeepsTheChargesOfHiTechRecordsOnly) {
    HiTech* item = Give(*hero, "SHIELD (chargeCost 10 30)", 10);
    item->SetCharges(4);
    std::unique_ptr<StateRecord> record(item->NewStateRecord());
    item->SaveState(*record);
    auto& saved = dynamic_cast<ItemRecord&>(*record);
    // The flag tells a reader of the record whether its charge fields mean anything. RestoreState
    // relies on it below.
    ASSERT_TRUE(saved.data->hiTech);
    EXPECT_EQ(saved.data->charges, 4);
    EXPECT_EQ(saved.data->maxCharges, 10);

    HiTech restored;
    restored.SetGadget(CreateHiTechGadget("SHIELD"));
    // The range is filled in after SetGadget, so the item's cost does not know it yet. The 30
    // below can only come from RestoreState working out the level again for the restored maximum
    // of 10.
    restored.Gadget()->chargeCost[0] = 10;
    restored.Gadget()->chargeCost[1] = 30;
    restored.RestoreState(*record);
    EXPECT_EQ(restored.charges, 4);
    EXPECT_EQ(restored.maxCharges, 10);
    EXPECT_EQ(restored.chargeCost, 30) << "the level follows the restored maximum";

    // A plain item's record carries no charges: a hi-tech item restored from one keeps its own.
    Item plain;
    std::unique_ptr<StateRecord> plainRecord(plain.NewStateRecord());
    plain.SaveState(*plainRecord);
    EXPECT_FALSE(dynamic_cast<ItemRecord&>(*plainRecord).data->hiTech);
    // The charges of 4 stay because the flag is false. Taking the fields regardless would
    // overwrite them with those of an item that has no charges.
    restored.RestoreState(*plainRecord);
    EXPECT_EQ(restored.charges, 4);
}

TEST_F(GadgetTest, UseWhileIdleStartsAndUseWhileBusyStops) {
    HiTech* item = Give(*hero, "SHIELD", 3);
    ASSERT_TRUE(item->GadgetStopsOnReuse());
    for (int use = 0; use < 4; ++use) {
        // What the right click and the GUI do with the selected item.
        if (item->IsGadgetIdle() || !item->GadgetStopsOnReuse()) {
            ASSERT_TRUE(item->CanStartGadget({}, true, nullptr, nullptr));
            ASSERT_TRUE(item->StartGadget({}, true, nullptr, nullptr));
        } else {
            item->StopGadget(true);
        }
        const bool running = use % 2 == 0;
        EXPECT_EQ(item->IsGadgetIdle(), !running) << use;
        EXPECT_EQ(hero->RunningHiTech().size(), running ? 1u : 0u) << use;
    }
    EXPECT_EQ(item->charges, 1) << "two starts, two charges";

    // A hero that dies cannot start; one that may not use the item neither.
    item->SetRequireChar(kCharStrength);
    item->SetRequireValue(1000);
    EXPECT_FALSE(item->CanStartGadget({}, true, nullptr, nullptr));
    EXPECT_FALSE(item->StartGadget({}, true, nullptr, nullptr));
    // The requirement is lifted again, and one charge is left, so the last refusal can come only
    // from the life of 0.
    item->SetRequireChar(kCharNone);
    hero->Vitals().SetHp(0);
    EXPECT_FALSE(item->CanStartGadget({}, true, nullptr, nullptr));
}

TEST_F(GadgetTest, AnItemThatGoesLeavesTheHerosRunningList) {
    // The two passes end the item in different ways: by Unload while the hero carries it, and by
    // the destructor alone after it was taken away. In the second Owner() is already null, so the
    // item cannot find the hero's list through its owner.
    for (bool carried : {true, false}) {
        HiTech* item = Give(*hero, "INVISIBLE", 3);
        ASSERT_TRUE(item->StartGadget({}, true, nullptr, nullptr));
        ASSERT_EQ(hero->RunningHiTech().size(), 1u);
        // Taken from the hero while running, it is still listed until the hero's next step drops it.
        if (!carried) hero->Equipment().RemoveItem(item);
        if (carried) {
            item->Unload();
            EXPECT_TRUE(hero->RunningHiTech().empty()) << "the list must not point at an unloaded item";
            hero->Equipment().RemoveItem(item);
        }
        delete item;
        EXPECT_TRUE(hero->RunningHiTech().empty()) << "the list must not point at a deleted item";
    }
}
