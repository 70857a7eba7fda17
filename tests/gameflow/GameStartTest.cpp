// A game's start (the intro's turn, or the location at once in editor mode), the hero's death shown and
// taken away by the update, and the autosave two updates after an arrival that moved the hero.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Console.h"
#include "foundation/InputFrame.h"
#include "graphics/Background.h"
#include "location/LocationHooks.h"
#include "location/LocationLook.h"
#include "support/SoundManagerSetup.h"
#include "support/TravelFixture.h"

namespace {

using namespace travel;

std::vector<std::string> hudCalls;

// A hero whose death the test decides.
struct MortalHero : Object3D {
    bool dead = false;
    bool IsDead() const override { return dead; }
};

class GameStartTest : public ::testing::Test, protected TravelWorld {
protected:
    ScratchDirectory scratch;

    void SetUp() override {
        SetUpWorld(
            "function In(m, a) end\nfunction Out(m, a) end\n"
            "function Intro(name) introArg = name end\n");
        ASSERT_TRUE(game.Saves().SetSaveDir("save"));
        hudCalls.clear();
        locationHooks.hudText = [](const char* text, float time, uint32_t colour, bool, const char*) {
            hudCalls.push_back(text ? std::string(text) + "/" + std::to_string(static_cast<int>(time)) + "/" +
                                          std::to_string(colour)
                                    : "removed");
        };
    }
    void TearDown() override {
        locationHooks.hudText = nullptr;
        game.Session().SetEditorMode(false);
        game.Session().SetAutoSave(false);
        locationUpdateEnabled = 1;
        game.Session().SetHeroDead(false, 0);
        game.ClearConfig();
        TearDownWorld();
    }
    static std::string Global(const char* name) {
        lua4::GetGlobal(luaState, name);
        const char* text = lua4::ToString(luaState, -1);
        std::string value = text ? text : "nil";
        lua4::SetTop(luaState, -2);
        return value;
    }
};

TEST_F(GameStartTest, ANewGameLeavesItsLocationToTheIntroUnlessTheEditorIsOn) {
    game.LoadLocation("loc\\c.trn", 0, 0, nullptr, false);
    game.StartGame(InputFrame::Devices(), "loc\\a.trn");
    EXPECT_EQ(game.LoadedCount(), 0);
    EXPECT_EQ(game.Session().StartLocation(), "loc\\a.trn");
    EXPECT_EQ(Global("introArg"), "TerrainLoad");

    ASSERT_EQ(lua4::DoString(luaState, "introArg = nil\n"), 0);
    game.Session().SetEditorMode(true);
    game.StartGame(InputFrame::Devices(), "loc\\b.trn");
    EXPECT_EQ(game.Current(), game.FindLoaded("loc\\b.trn"));
    EXPECT_EQ(Global("introArg"), "nil");
}

// The intro of a new game and the menu after its end are called when their globals are set: missing, they are
// passed over; set to anything that is no function, the call fails and stops the game's scripts.
TEST_F(GameStartTest, TheIntroAndTheMenuAreCalledUnlessTheirGlobalsAreNil) {
    const struct {
        const char* globals;
        bool end;  // EndGame calls Menu; StartGame calls Intro
        int consoleState;
    } cases[] = {
        {"Intro = nil", false, Console::kClosed},
        {"Intro = 5", false, Console::kScriptError},
        {"Intro = 'TerrainLoad'", false, Console::kScriptError},
        {"Menu = nil", true, Console::kClosed},
        {"function Menu() menuCalled = 1 end", true, Console::kClosed},
        {"Menu = {}", true, Console::kScriptError},
    };
    Console* const shared = console;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.globals);
        Console caseConsole;
        caseConsole.Init(256, 16384);
        console = &caseConsole;
        ASSERT_EQ(lua4::DoString(luaState, c.globals), 0);
        if (c.end)
            game.EndGame(InputFrame::Devices());
        else
            game.StartGame(InputFrame::Devices(), "loc\\a.trn");
        EXPECT_EQ(console->GetState(), c.consoleState);
        console = shared;
        caseConsole.Free();
    }
    EXPECT_EQ(Global("menuCalled"), "1");
}

TEST_F(GameStartTest, TheHerosDeathIsShownAndTakenAwayAsTheUpdateSeesIt) {
    game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    auto* hero = new MortalHero;
    Hero({0, 0, 0}, hero);
    hudCalls.clear();  // the location's name on arrival
    // Dead and alive again before an update looks: nothing to show.
    hero->dead = true;
    hero->dead = false;
    game.Update(InputFrame::Devices());
    EXPECT_TRUE(hudCalls.empty());
    EXPECT_FALSE(game.Session().HeroDead());

    hero->dead = true;
    game.Update(InputFrame::Devices());
    EXPECT_TRUE(game.Session().HeroDead());
    EXPECT_EQ(background.FadeTarget(), 0x77773333u);
    ASSERT_EQ(hudCalls.size(), 1u);
    EXPECT_NE(hudCalls[0].find("/50000/" + std::to_string(0xFFF5E0AAu)), std::string::npos) << hudCalls[0];
    game.Update(InputFrame::Devices());
    EXPECT_EQ(hudCalls.size(), 1u);  // shown once

    hero->dead = false;
    game.Update(InputFrame::Devices());
    EXPECT_FALSE(game.Session().HeroDead());
    ASSERT_EQ(hudCalls.size(), 2u);
    EXPECT_EQ(hudCalls[1], "removed");
    EXPECT_EQ(background.FadeColor() & 0xFF000000u, 0u);
}

TEST_F(GameStartTest, TheAutosaveFollowsAnArrivalByTwoUpdatesThatPlay) {
    game.Session().SetAutoSave(true);
    game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    Hero({0, 0, 0});
    game.RequestTeleport("loc\\b.trn", "p", 0);
    game.Update(InputFrame::Devices());  // the arrival, which counts already
    ASSERT_EQ(game.Current(), game.FindLoaded("loc\\b.trn"));
    EXPECT_EQ(game.Session().AutoSaveCountdown(), 2);
    locationUpdateEnabled = 0;  // the scripts switch the location off: nothing counts
    game.Update(InputFrame::Devices());
    game.Update(InputFrame::Devices());
    EXPECT_EQ(game.Session().AutoSaveCountdown(), 2);
    locationUpdateEnabled = 1;
    game.Update(InputFrame::Devices());
    EXPECT_FALSE(std::filesystem::exists("save/auto_save.sav"));
    game.Update(InputFrame::Devices());
    EXPECT_TRUE(std::filesystem::exists("save/auto_save.sav"));
    EXPECT_TRUE(std::filesystem::exists("save/auto_save.inf"));
    EXPECT_EQ(game.Session().AutoSaveCountdown(), 0);

    // With the autosave switched off an arrival arms nothing.
    game.Session().SetAutoSave(false);
    game.RequestTeleport("loc\\a.trn", "p", 0);
    game.Update(InputFrame::Devices());
    EXPECT_EQ(game.Current(), game.FindLoaded("loc\\a.trn"));
    EXPECT_EQ(game.Session().AutoSaveCountdown(), 0);
}

}  // namespace

TEST_F(GameStartTest, AMovieSilencesEverySampleChannelEvenWhenItDoesNotPlay) {
    ASSERT_TRUE(soundfix::StartTestSoundManager());
    const int loop = PlaySample("loop.wav", true, 0, 0, 0, 0, 0);
    const int once = PlaySample("beep.wav", false, 0, 0, 0, 0, 0);
    ASSERT_TRUE(IsSamplePlaying(loop));
    ASSERT_TRUE(IsSamplePlaying(once));
    // No movie file: the sounds stop all the same, as before any movie.
    game.Session().PlayMovie(InputFrame::Devices(), nullptr, nullptr);
    EXPECT_FALSE(IsSamplePlaying(loop));
    EXPECT_FALSE(IsSamplePlaying(once));
    soundfix::StopTestSoundManager();
}
