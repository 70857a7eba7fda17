// The hero using real hi-tech items: a gadget whose start excludes a running one stops it first, running
// gadgets are paid per frame (one the hero cannot pay stops and leaves the list), the hologram gadget makes
// a hologram of the hero linked to its item, and D_HER brings back the selection and the running gadgets
// with the holograms they made, linked to the items made again.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actors/ActorState.h"
#include "items/GadgetFixture.h"
#include "items/HiTechGadget.h"
#include "objects/Object3DState.h"
#include "support/StateRecordText.h"

namespace {

class HeroGadgetUseTest : public gadgettest::GadgetTest {
protected:
    // An item of a definition file of its own (a restore reads each item's class file again).
    HiTech* GiveOwn(const std::string& file, const std::string& gadget) {
        // The shared helper writes each definition to the same file, so a restored item would read
        // whichever gadget was written last. A file for each item keeps them apart.
        Write("data/items/" + file + ".hiTech", "(hiTechObject " + gadget + ")\n");
        auto* item = new HiTech();
        EXPECT_TRUE(item->Load(("data\\items\\" + file + ".hiTech").c_str(), false));
        EXPECT_GE(hero->Equipment().AddItem(item), 0);
        item->SetMaxCharges(5);
        item->SetCharges(5);
        return item;
    }
};

// The exclusion stands in the definition of the gadget being started, and the hero applies it when
// that one is used. The shield's own definition says nothing of it.
TEST_F(HeroGadgetUseTest, AStartStopsTheExcludedGadgetFirst) {
    HiTech* shield = Give(*hero, "SHIELD");
    HiTech* cloak = Give(*hero, "INVISIBLE (stopOnStart SHIELD)");
    ASSERT_TRUE(hero->UseHiTech(shield, {}, true, nullptr, nullptr));
    ASSERT_EQ(hero->RunningHiTech(), (std::vector<HiTechView*>{shield}));
    ASSERT_TRUE(hero->UseHiTech(cloak, {}, true, nullptr, nullptr));
    EXPECT_EQ(hero->RunningHiTech(), (std::vector<HiTechView*>{cloak}));
    EXPECT_NE(shield->Gadget()->state, HiTechGadget::kRunning);
    // Being stopped by another gadget gives no charge back: each item has paid one of its five.
    EXPECT_EQ(shield->charges, 4);
    EXPECT_EQ(cloak->charges, 4);
}

TEST_F(HeroGadgetUseTest, RunningGadgetsArePaidPerFrame) {
    struct Case {
        float energy;
        float energyAfter;
        bool running;
    };
    // requireEnergy 10 over a frame of 0.05 s costs 0.5.
    const Case cases[] = {{5, 4.5f, true}, {0.3f, 0.3f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.energy);
        HiTech* shield = Give(*hero, "SHIELD (requireEnergy 10 10)");
        ASSERT_TRUE(hero->UseHiTech(shield, {}, true, nullptr, nullptr));
        shield->RunGadget(0.05f);  // the start is over
        // The energy is set after the start, so only the payment for the frame changes it.
        hero->Stats().SetEnergy(c.energy);
        hero->PayRunningHiTech(0.05f);
        // From 5 the frame takes 0.5 and leaves 4.5. From 0.3 it cannot be paid in full, so
        // nothing is taken and the gadget stops instead.
        EXPECT_NEAR(hero->Stats().Energy(), c.energyAfter, 1e-5f);
        EXPECT_EQ(hero->RunningHiTech().size(), c.running ? 1u : 0u);
        // The first row leaves its shield running while the second expects an empty list, so the
        // list is emptied in between.
        hero->RemoveRunningHiTech(nullptr);
    }
}

TEST_F(HeroGadgetUseTest, TheHologramGadgetMakesAHologramOfTheHeroLinkedToItsItem) {
    HiTech* decoy = Give(*hero, "HOLOGRAM (lifeTime 5 5)");
    ASSERT_TRUE(hero->SelectHiTech(decoy));
    hero->UseSelectedHiTech({20, 0, 20}, true, nullptr);
    // The decoy need not be there as soon as the item is used; up to three frames are allowed, and
    // the loop ends at the first one that has it.
    for (int i = 0; i < 3 && hero->holograms.empty(); ++i) hero->PayRunningHiTech(0.05f);
    ASSERT_EQ(hero->holograms.size(), 1u);
    auto* hologram = dynamic_cast<Hologram*>(hero->holograms[0]);
    ASSERT_NE(hologram, nullptr);
    EXPECT_EQ(hologram->link.hiTech, decoy);
    EXPECT_EQ(hologram->Source(), hero);
    EXPECT_NE(hologram->kind & kKindHero, 0u);
    EXPECT_NEAR(hologram->GetPosition().x, 20, 1e-3f);
}

// The state goes from the hero into a record, into text, back into a record and onto a second
// hero, so whatever the text does not carry would be missing at the end.
TEST_F(HeroGadgetUseTest, TheSavedGameKeepsTheSelectionTheRunningGadgetsAndTheirHolograms) {
    RegisterObjectRecords();
    RegisterActorRecords();
    // Saved handles count the items from 1 in this order: shield 1, decoy 2, cloak 3. The expected
    // text and record below depend on it.
    HiTech* shield = GiveOwn("shield", "SHIELD");
    HiTech* decoy = GiveOwn("decoy", "HOLOGRAM (lifeTime 5 5)");
    HiTech* cloak = GiveOwn("cloak", "INVISIBLE");
    ASSERT_TRUE(hero->SelectHiTech(cloak));
    ASSERT_TRUE(hero->UseHiTech(shield, {}, true, nullptr, nullptr));
    ASSERT_TRUE(hero->UseHiTech(decoy, {5, 0, 5}, true, nullptr, nullptr));
    ASSERT_EQ(hero->holograms.size(), 1u);
    auto* made = dynamic_cast<Hologram*>(hero->holograms[0]);
    ASSERT_NE(made, nullptr);
    // Half its life gone, fading out over 2 seconds, to be removed after 30 of which 12.5 have passed.
    made->link.lifeTime = 2.5f;
    made->Alpha().Set(0.75f);
    made->Alpha().Fade(0, 2);
    made->RemoveTimer().Resume(30, 12.5f);
    // A script's hologram, made by no item.
    ASSERT_NE(hero->SpawnHologram(-10, 0, 10), nullptr);
    std::unique_ptr<StateRecord> base(hero->NewStateRecord());
    ASSERT_NE(dynamic_cast<HeroRecord*>(base.get()), nullptr);
    hero->SaveState(*base);
    std::string text;
    WriteStateRecord(text, *base, 0);
    // The decoy names its item by handle 2. The script's hologram has no such entry and no removal
    // timer, and is still at alpha 0 at the beginning of its own fade-in.
    EXPECT_NE(text.find(" (holograms\n  (hol\n   (pos 5.00 0.00 5.00)\n   (lifeTime 2.50)\n   (alpha 0.75)\n"
                        "   (timeRemove 30.00 12.50)\n   (alphaChange 0.00 2.00)\n   (fromHiTech 2)\n  )\n"
                        "  (hol\n   (pos -10.00 0.00 10.00)\n   (lifeTime -1.00)\n   (alpha 0.00)\n"
                        "   (alphaChange 1.00 0.50)\n  )\n )\n"),
              std::string::npos)
        << text;
    std::unique_ptr<StateRecord> read = ReadStateRecordText(text);
    auto* record = dynamic_cast<HeroRecord*>(read.get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->selectedHiTech, SavedItemHandle(*hero, cloak));
    EXPECT_EQ(record->selectedHiTech, 3) << "the third item saved";
    // The shield and the decoy run, in the order they were started. The cloak is only selected, so
    // it is not among them.
    EXPECT_EQ(record->hiTechRun, (std::vector<int32_t>{1, 2}));

    // The second hero starts without items, so the three in its backpack are made by the restore.
    // The old pointers are of no use for it, and its items are recognised by gadget type.
    Hero* again = Place<Hero>(30, 30);
    again->RestoreState(*record);
    ASSERT_EQ(again->Equipment().Backpack().size(), 3u);
    auto* selected = dynamic_cast<HiTech*>(&again->SelectedHiTech()->AsItem());
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->Gadget()->type, kGadgetInvisible);
    ASSERT_EQ(again->RunningHiTech().size(), 2u);
    auto* running = dynamic_cast<HiTech*>(&again->RunningHiTech()[0]->AsItem());
    auto* decoyAgain = dynamic_cast<HiTech*>(&again->RunningHiTech()[1]->AsItem());
    ASSERT_NE(running, nullptr);
    ASSERT_NE(decoyAgain, nullptr);
    EXPECT_EQ(running->Gadget()->type, kGadgetShield);
    EXPECT_EQ(running->Gadget()->state, HiTechGadget::kRunning);
    EXPECT_EQ(decoyAgain->Gadget()->type, kGadgetHologram);

    ASSERT_EQ(again->holograms.size(), 2u);
    auto* back = dynamic_cast<Hologram*>(again->holograms[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Source(), again);
    // The saved handle has to be resolved against the new items. A link to the first hero's decoy
    // would leave the restored gadget without a hologram of its own.
    EXPECT_EQ(back->link.hiTech, decoyAgain) << "linked to the item made again";
    EXPECT_NEAR(back->GetPosition().x, 5, 1e-3f);
    EXPECT_NEAR(back->GetPosition().z, 5, 1e-3f);
    EXPECT_FLOAT_EQ(back->link.lifeTime, 2.5f);
    EXPECT_FLOAT_EQ(back->Visibility().BaseAlpha(), 0.75f);
    EXPECT_FLOAT_EQ(back->Visibility().AlphaFade().Target(), 0);
    EXPECT_FLOAT_EQ(back->Visibility().AlphaFade().Time(), 2);
    EXPECT_FLOAT_EQ(back->RemoveTimer().Limit(), 30);
    EXPECT_FLOAT_EQ(back->RemoveTimer().Elapsed(), 12.5f);
    EXPECT_NE(back->kind & kKindHero, 0u) << "found as one of its source's kind";
    auto* script = dynamic_cast<Hologram*>(again->holograms[1]);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->link.hiTech, nullptr);
    EXPECT_FLOAT_EQ(script->link.lifeTime, -1);
    EXPECT_TRUE(decoyAgain->RunGadget(0.05f)) << "the gadget runs on while its hologram lives";
    // The restored hero saves its holograms as they came back.
    std::unique_ptr<StateRecord> resaved(again->NewStateRecord());
    again->SaveState(*resaved);
    std::string textAgain;
    WriteStateRecord(textAgain, *resaved, 0);
    const size_t from = text.find(" (holograms"), to = text.find(" )\n", from);
    EXPECT_NE(textAgain.find(text.substr(from, to - from)), std::string::npos) << textAgain;
}

// A hologram whose hi-tech handle names none of the hero's restored items keeps no item.
TEST_F(HeroGadgetUseTest, AHologramOfAnUnknownItemComesBackWithoutOne) {
    RegisterObjectRecords();
    RegisterActorRecords();
    std::unique_ptr<StateRecord> base(hero->NewStateRecord());
    hero->SaveState(*base);
    auto* record = dynamic_cast<HeroRecord*>(base.get());
    ASSERT_NE(record, nullptr);
    HologramState h;
    h.position = {10, 0, 0};
    h.lifeTime = 3;
    h.alpha = 1;
    // This hero carries no items at all, so handle 7 cannot match one.
    h.fromHiTech = 7;
    record->holograms = {h};
    Hero* again = Place<Hero>(30, 30);
    again->RestoreState(*record);
    ASSERT_EQ(again->holograms.size(), 1u);
    HologramLink& link = dynamic_cast<Hologram*>(again->holograms[0])->link;
    EXPECT_EQ(link.hiTech, nullptr);
    // The handle is cleared along with the item, so no unresolved number stays behind, while the
    // hologram itself and its remaining life are kept.
    EXPECT_EQ(link.hiTechHandle, 0);
    EXPECT_FLOAT_EQ(link.lifeTime, 3);
}

// A running gadget stops, and costs nothing more, when its hero dies, leaves the location or is unloaded.
TEST_F(HeroGadgetUseTest, EveryGadgetStopsWhenTheHeroDiesIsRemovedOrUnloaded) {
    enum class End { Dies, Removed, Unloaded };
    for (End end : {End::Dies, End::Removed, End::Unloaded}) {
        SCOPED_TRACE(static_cast<int>(end));
        // Every pass gets its own hero, since each way of ending leaves it dead, outside the
        // location or unloaded.
        Hero* carrier = Place<Hero>(20, 20);
        HiTech* shield = Give(*carrier, "SHIELD (requireEnergy 10 10)");
        ASSERT_TRUE(carrier->UseHiTech(shield, {}, true, nullptr, nullptr));
        shield->RunGadget(0.05f);  // the start is over
        ASSERT_EQ(shield->Gadget()->state, HiTechGadget::kRunning);
        // At 0.5 a frame, 5 energy would pay for ten frames. An unchanged value later therefore
        // means that nothing is charged, not that the hero could not pay.
        carrier->Stats().SetEnergy(5);
        switch (end) {
        case End::Dies: carrier->Damage(1000, nullptr, nullptr, 0, 0, true); break;
        case End::Removed: location->Objects()->Remove(carrier, false); break;
        case End::Unloaded: carrier->Unload(); break;
        }
        EXPECT_TRUE(carrier->RunningHiTech().empty());
        // The energy is read after the end, so a change made by the death, removal or unload
        // itself does not count as a payment.
        const float energy = carrier->Stats().Energy();
        carrier->PayRunningHiTech(0.05f);
        EXPECT_FLOAT_EQ(carrier->Stats().Energy(), energy) << "no energy paid any more";
        if (end != End::Unloaded) {  // the unload takes the items with it
            EXPECT_NE(shield->Gadget()->state, HiTechGadget::kRunning);
            EXPECT_TRUE(carrier->IsDead() == (end == End::Dies));
        }
        // Removed with false, the hero is no longer the location's and has to be deleted here. In
        // the other two cases it stays there and goes when the fixture clears the objects.
        if (end == End::Removed) delete carrier;
    }
}

}  // namespace
