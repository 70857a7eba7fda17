// The town-portal gadget with the game manager: refused in the village, and away from it the portal's two
// ends are recorded at the hero's position (the portal group of the sample data is not configured here, so
// nothing is placed and the hero stays), the hero goes idle and the gadget ends.

#include <gtest/gtest.h>

#include "actors/ActorsHooks.h"
#include "actors/Hero.h"
#include "items/Gadgets.h"
#include "items/Items.h"
#include "support/TravelFixture.h"

namespace {

using namespace travel;

class HiTechPortalTest : public ::testing::Test, protected TravelWorld {
protected:
    ScratchDirectory scratch;

    void SetUp() override {
        SetUpWorld();
        // As the shell fills them.
        actorGameHooks.isAwayFromVillage = [] { return game.IsAwayFromVillage(); };
        actorGameHooks.openPortalAndEnter = [](const Vector3& position) { game.OpenPortalAndEnter(position); };
        game.Travel().SetTownPortal("LOC\\A.TRN", game.Travel().PortalPoint(), game.Travel().PortalGroup());
    }
    void TearDown() override {
        actorGameHooks = ActorGameHooks();
        TearDownWorld();
    }

    // A hero in the current location carrying a portal item with charges.
    HiTech* HeroWithPortal(const Vector3& at) {
        auto* hero = new ::Hero();
        hero->Vitals().SetHp(100);
        Hero(at, hero);
        auto* item = new HiTech();
        item->SetGadget(CreateHiTechGadget("PORTAL"));
        item->SetMaxCharges(3);
        item->SetCharges(3);
        hero->Equipment().AddItem(item);
        return item;
    }
};

}  // namespace

TEST_F(HiTechPortalTest, ThePortalOpensOnlyAwayFromTheVillage) {
    game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    HiTech* home = HeroWithPortal({5, 0, 5});
    EXPECT_FALSE(home->CanStartGadget({}, false, nullptr, nullptr)) << "in the village";

    game.LoadLocation("loc\\c.trn", 0, 0, nullptr, false);
    ASSERT_TRUE(game.IsAwayFromVillage());
    HiTech* item = HeroWithPortal({30, 0, -20});
    ASSERT_TRUE(item->CanStartGadget({}, false, nullptr, nullptr));
    ASSERT_TRUE(item->StartGadget({}, false, nullptr, nullptr));
    const GameManager::PortalRecord* away = game.Travel().Portal(0);
    ASSERT_NE(away, nullptr);
    ASSERT_TRUE(away->pos.has_value());
    EXPECT_FLOAT_EQ(away->pos->x, 30) << "opened where the hero stands";
    EXPECT_FLOAT_EQ(away->pos->z, -20);
    EXPECT_EQ(away->dest, "LOC\\A.TRN");
    EXPECT_EQ(item->charges, 2);
    EXPECT_EQ(item->Gadget()->state, HiTechGadget::kEnding) << "the portal ends right after its run";
    auto* hero = dynamic_cast<::Hero*>(item->Owner());
    ASSERT_NE(hero, nullptr);
    EXPECT_NE(hero->state & Actor::kStateIdle, 0u) << "the hero stopped to open it";

    // A dead hero opens nothing.
    item->StopGadget(true);
    hero->Vitals().SetHp(0);
    EXPECT_FALSE(item->CanStartGadget({}, false, nullptr, nullptr));
}
