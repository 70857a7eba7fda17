// The game's progress as locations are entered: the visited game locations with the worth of their enemies,
// the share of the game visited, the enemies of a location first entered scaled at the level the locations
// before could give.

#include <gtest/gtest.h>

#include <string>

#include "actors/Actors.h"
#include "actors/Hero.h"
#include "gameflow/EnemyScaling.h"
#include "gameflow/WorldState.h"
#include "support/TravelFixture.h"

namespace {

using namespace travel;

class ProgressTest : public ::testing::Test, protected TravelWorld {
protected:
    ScratchDirectory scratch;

    void SetUp() override { SetUpWorld(); }
    void TearDown() override {
        game.Progress().ClearVisited();
        game.ClearConfig();
        TearDownWorld();
    }
    static void Config(const std::string& text) {
        ScratchDirectory::Write("data/config/config.txt", text);
        game.ReadConfig("data\\config\\config.txt");
    }
};

TEST_F(ProgressTest, TheVisitedShareCountsGameLocationsOnce) {
    // With n game locations, visiting n - 1 of them is the whole game; fewer than two count nothing.
    const struct {
        int games, visits;
        float fraction;
    } cases[] = {{11, 5, 0.5f}, {1, 1, 0}, {0, 3, 0}, {3, 1, 0.5f}, {3, 3, 1}, {2, 1, 1}};
    for (const auto& c : cases) {
        game.ClearConfig();
        game.Progress().ClearVisited();
        std::string names = "(gameLocations";
        for (int i = 0; i < c.games; ++i) names += " l" + std::to_string(i) + ".trn";
        Config(names + ")");
        for (int i = 0; i < c.visits; ++i) {
            const std::string file = "data\\locations\\L" + std::to_string(i) + ".TRN";
            game.Progress().AddVisited(("place" + std::to_string(i)).c_str(), file.c_str(), 10 * (i + 1));
            game.Progress().AddVisited(("place" + std::to_string(i)).c_str(), file.c_str(), 1000);  // a second visit
        }
        EXPECT_FLOAT_EQ(game.Progress().VisitedFraction(), c.fraction)
            << c.games << " games, " << c.visits << " visits";
        const int counted = std::min(c.games, c.visits);
        EXPECT_EQ(game.Progress().VisitedValueSum(), 5 * counted * (counted + 1)) << "each at its first visit's worth";
    }
    // A location that is no game location, or no name, adds nothing.
    game.Progress().ClearVisited();
    game.Progress().AddVisited("elsewhere", "data\\locations\\other.trn", 50);
    game.Progress().AddVisited(nullptr, "data\\locations\\l0.trn", 50);
    EXPECT_TRUE(game.Progress().Visited().empty());
    EXPECT_EQ(game.Progress().VisitedValueSum(), 0);
}

// A loaded game's visited places are the save's, as they stand: one the configuration no longer counts as a
// game location stays visited too (only a visit in play is weighed against that list); a name given twice is
// taken once, at its first entry; the share counts them all.
TEST_F(ProgressTest, ALoadedGameTakesTheVisitedPlacesOfItsSaveAsTheyStand) {
    Config("(gameLocations a.trn b.trn c.trn d.trn e.trn)");
    game.Progress().AddVisited("gone", "data\\locations\\c.trn", 5);
    SaveSections saved;
    saved.Stage<std::vector<Progress::VisitedEntry>>("trnsVis") = {{"Yard", "data\\locations\\a.trn", 10},
                                                                   {"Old mine", "data\\locations\\retired.trn", 30},
                                                                   {"yard", "data\\locations\\b.trn", 99}};
    game.RestoreSections(saved);
    ASSERT_EQ(game.Progress().Visited().size(), 2u);
    EXPECT_EQ(game.Progress().Visited()[0].name, "Old mine");
    EXPECT_EQ(game.Progress().Visited()[1].name, "Yard");
    EXPECT_EQ(game.Progress().Visited()[1].value, 10);
    EXPECT_EQ(game.Progress().VisitedValueSum(), 40);
    EXPECT_FLOAT_EQ(game.Progress().VisitedFraction(), 0.5f);
    game.RestoreSections(SaveSections());
}

TEST_F(ProgressTest, AnEnemyFirstMetIsScaledByWhatTheLocationsBeforeWereWorth) {
    Config("(gameLocations a.trn b.trn c.trn) (enemyCharIncr 0.5 1.0)");
    Location* a = game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    game.LoadLocation("loc\\b.trn", 0, 0, nullptr, false);
    ASSERT_EQ(game.Progress().Visited().size(), 2u);
    EXPECT_EQ(game.Progress().Visited()[0].name, "a");
    EXPECT_FLOAT_EQ(game.Progress().VisitedFraction(), 1.0f);

    // A new game with a's enemy waiting and c worth 5000 already: a is entered as if for the first time.
    game.Progress().ClearVisited();
    EXPECT_FLOAT_EQ(game.Progress().VisitedFraction(), 0);
    auto* wolf = new Enemy();
    wolf->SetClassFile("data\\wolf.enemy");
    a->Objects()->Add(wolf, -1);
    game.Progress().AddVisited("c", "loc\\c.trn", 5000);
    ASSERT_FLOAT_EQ(game.Progress().VisitedFraction(), 0.5f);
    ASSERT_EQ(game.SwitchTo("loc\\a.trn", nullptr, false), a);

    // 5000 reaches level 3; with half the game visited 2 x 1.75 + 1 gives level 4: endurance 24, life 21.8.
    EXPECT_TRUE(wolf->scaled);
    EXPECT_NEAR(wolf->Vitals().MaxHp(), 21.8f, 1e-4);
    ASSERT_EQ(game.Progress().Visited().size(), 2u);
    EXPECT_EQ(game.Progress().Visited()[0].name, "a");
    EXPECT_EQ(game.Progress().Visited()[0].value, WholeExperience(wolf->GetExperienceValue())) << "a is worth its wolf";
    EXPECT_GT(game.Progress().Visited()[0].value, 0);
    EXPECT_EQ(game.Progress().VisitedValueSum(), 5000 + game.Progress().Visited()[0].value);
    EXPECT_FLOAT_EQ(game.Progress().VisitedFraction(), 1.0f);

    // Freeing the locations forgets the visits.
    game.FreeLocations();
    EXPECT_TRUE(game.Progress().Visited().empty());
    EXPECT_FLOAT_EQ(game.Progress().VisitedFraction(), 0);
}

}  // namespace
