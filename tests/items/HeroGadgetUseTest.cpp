// The hero using real hi-tech items: a gadget whose start excludes a running one stops it first, running
// gadgets are paid per frame (one the hero cannot pay stops and leaves the list), the hologram gadget makes
// a hologram of the hero linked to its item, and D_HER brings back the selection and the running gadgets
// (a hologram gadget excepted, its holograms not being saved).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actors/ActorState.h"
#include "items/GadgetFixture.h"
#include "items/HiTechGadget.h"

namespace {

class HeroGadgetUseTest : public gadgettest::GadgetTest {
protected:
    // An item of a definition file of its own (a restore reads each item's class file again).
    HiTech* GiveOwn(const std::string& file, const std::string& gadget) {
        Write("data/items/" + file + ".hiTech", "(hiTechObject " + gadget + ")\n");
        auto* item = new HiTech();
        EXPECT_TRUE(item->Load(("data\\items\\" + file + ".hiTech").c_str(), false));
        EXPECT_GE(hero->Equipment().AddItem(item), 0);
        item->SetMaxCharges(5);
        item->SetCharges(5);
        return item;
    }
};

TEST_F(HeroGadgetUseTest, AStartStopsTheExcludedGadgetFirst) {
    HiTech* shield = Give(*hero, "SHIELD");
    HiTech* cloak = Give(*hero, "INVISIBLE (stopOnStart SHIELD)");
    ASSERT_TRUE(hero->UseHiTech(shield, {}, true, nullptr, nullptr));
    ASSERT_EQ(hero->RunningHiTech(), (std::vector<HiTechView*>{shield}));
    ASSERT_TRUE(hero->UseHiTech(cloak, {}, true, nullptr, nullptr));
    EXPECT_EQ(hero->RunningHiTech(), (std::vector<HiTechView*>{cloak}));
    EXPECT_NE(shield->Gadget()->state, HiTechGadget::kRunning);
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
        hero->Stats().SetEnergy(c.energy);
        hero->PayRunningHiTech(0.05f);
        EXPECT_NEAR(hero->Stats().energy, c.energyAfter, 1e-5f);
        EXPECT_EQ(hero->RunningHiTech().size(), c.running ? 1u : 0u);
        hero->RemoveRunningHiTech(nullptr);
    }
}

TEST_F(HeroGadgetUseTest, TheHologramGadgetMakesAHologramOfTheHeroLinkedToItsItem) {
    HiTech* decoy = Give(*hero, "HOLOGRAM (lifeTime 5 5)");
    ASSERT_TRUE(hero->SelectHiTech(decoy));
    hero->UseSelectedHiTech({20, 0, 20}, true, nullptr);
    for (int i = 0; i < 3 && hero->holograms.empty(); ++i) hero->PayRunningHiTech(0.05f);
    ASSERT_EQ(hero->holograms.size(), 1u);
    auto* hologram = dynamic_cast<Hologram*>(hero->holograms[0]);
    ASSERT_NE(hologram, nullptr);
    EXPECT_EQ(hologram->pItem, decoy);
    EXPECT_EQ(hologram->Source(), hero);
    EXPECT_NE(hologram->kind & kKindHero, 0u);
    EXPECT_NEAR(hologram->GetPosition().x, 20, 1e-3f);
}

TEST_F(HeroGadgetUseTest, TheSavedGameKeepsTheSelectionAndTheRunningGadgets) {
    HiTech* shield = GiveOwn("shield", "SHIELD");
    HiTech* decoy = GiveOwn("decoy", "HOLOGRAM (lifeTime 5 5)");
    HiTech* cloak = GiveOwn("cloak", "INVISIBLE");
    ASSERT_TRUE(hero->SelectHiTech(cloak));
    ASSERT_TRUE(hero->UseHiTech(shield, {}, true, nullptr, nullptr));
    ASSERT_TRUE(hero->UseHiTech(decoy, {5, 0, 5}, true, nullptr, nullptr));
    std::unique_ptr<StateRecord> base(hero->NewStateRecord());
    auto* record = dynamic_cast<HeroRecord*>(base.get());
    ASSERT_NE(record, nullptr);
    hero->SaveState(*record);
    EXPECT_EQ(record->selectedHiTech, SavedItemHandle(*hero, cloak));
    EXPECT_EQ(record->selectedHiTech, 3) << "the third item saved";
    EXPECT_EQ(record->hiTechRun, (std::vector<int32_t>{1, 2}));

    Hero* again = Place<Hero>(30, 30);
    again->RestoreState(*record);
    ASSERT_EQ(again->Equipment().invItems.size(), 3u);
    auto* selected = dynamic_cast<HiTech*>(&again->SelectedHiTech()->AsItem());
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->Gadget()->type, kGadgetInvisible);
    ASSERT_EQ(again->RunningHiTech().size(), 1u) << "the hologram gadget stays stopped: no hologram was saved";
    auto* running = dynamic_cast<HiTech*>(&again->RunningHiTech()[0]->AsItem());
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->Gadget()->type, kGadgetShield);
    EXPECT_EQ(running->Gadget()->state, HiTechGadget::kRunning);
    EXPECT_TRUE(again->holograms.empty());
}

// A running gadget stops, and costs nothing more, when its hero dies, leaves the location or is unloaded.
TEST_F(HeroGadgetUseTest, EveryGadgetStopsWhenTheHeroDiesIsRemovedOrUnloaded) {
    enum class End { Dies, Removed, Unloaded };
    for (End end : {End::Dies, End::Removed, End::Unloaded}) {
        SCOPED_TRACE(static_cast<int>(end));
        Hero* carrier = Place<Hero>(20, 20);
        HiTech* shield = Give(*carrier, "SHIELD (requireEnergy 10 10)");
        ASSERT_TRUE(carrier->UseHiTech(shield, {}, true, nullptr, nullptr));
        shield->RunGadget(0.05f);  // the start is over
        ASSERT_EQ(shield->Gadget()->state, HiTechGadget::kRunning);
        carrier->Stats().SetEnergy(5);
        switch (end) {
        case End::Dies: carrier->Damage(1000, nullptr, nullptr, 0, 0, true); break;
        case End::Removed: location->Objects()->Remove(carrier, false); break;
        case End::Unloaded: carrier->Unload(); break;
        }
        EXPECT_TRUE(carrier->RunningHiTech().empty());
        const float energy = carrier->Stats().energy;
        carrier->PayRunningHiTech(0.05f);
        EXPECT_FLOAT_EQ(carrier->Stats().energy, energy) << "no energy paid any more";
        if (end != End::Unloaded) {  // the unload takes the items with it
            EXPECT_NE(shield->Gadget()->state, HiTechGadget::kRunning);
            EXPECT_TRUE(carrier->IsDead() == (end == End::Dies));
        }
        if (end == End::Removed) delete carrier;
    }
}

}  // namespace
