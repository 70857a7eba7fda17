// The start menu's Continue with the newest save damaged: a first run saves the game into the first slot of
// the save menu, walks the apprentice on and saves again into the second; the test cuts the second save's file
// in half; a new run's Continue goes on from the first save, the apprentice where it left him. Every key and
// click is replayed input; the player's script reports what the game shows.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "PlayerSteps.h"
#include "ProgramRun.h"
#include "support/ScratchDirectory.h"

namespace {

// The title's prompt shows two seconds in; enter brings the start menu.
constexpr const char* kReplayStart = "2.5 key enter\n";

constexpr const char* kUpdate = R"(
function Update()
    gameUpdate()
    RunSteps(150)
end
function Where(what)
    local p = Hero()
    Say(format("%s in %s at %.0f %.0f", what, TrnName() or "?", p.x, p.z))
end
)";

// A new game from the start menu, the intro skipped; a save from the save menu into the first slot; a walk of
// a few steps; two seconds on (the saves' times differ), a save into the second slot.
constexpr const char* kSaver = R"(
Step(Visible("menu"), function() Click(512, 384) end)
Step(function() return game.mode == "intro" end, function() Input("0.3 key space") end)
Step(function() return game.mode == "yard" end, function() Input("0 key f5") end)
Step(Visible("saves"), function() Click(330, 306) end)
Step(Hidden("saves"), function()
    Where("first save")
    firstAt = currentTime
    local p = Hero()
    from = p
    ClickToward({x = p.x - 250, z = p.z + 100})
end)
Step(function()
    local p = Hero()
    return not go("apprentice", "isMoving") and abs(p.x - from.x) + abs(p.z - from.z) > 100 and
               currentTime > firstAt + 2
end, function() Input("0 key f5") end)
Step(Visible("saves"), function() Click(330, 372) end)
Step(Hidden("saves"), function()
    Where("second save")
    Exit()
end)
)";

// Continue from the start menu; what shows once the game is up, or the menu's note.
constexpr const char* kContinuer = R"(
Step(Visible("menu"), function() Click(512, 436) end)
Step(function() return game.mode == "yard" or GUIVisible("note") end, Always)
Step(Always, function()
    if GUIVisible("note") then
        Say("a note: " .. (GUIObjText("note", "text") or "?"))
    else
        Where("continued")
    end
    Exit()
end)
)";

ProgramRun PlayRoute(const ScratchDirectory& game, const char* route) {
    player_steps::WriteGame(
        std::string(player_steps::kGame) + player_steps::kWorld + player_steps::kLua + kUpdate + route, kReplayStart);
    return RunProgramIn(VeltraneProgram(), {}, player_steps::PlayArgs(), player_steps::SilentEnvironment(game.Path()),
                        {SIGTERM}, player_steps::Never, std::chrono::seconds(170));
}

struct Place {
    std::string location;
    float x = 0, z = 0;
};

// The place a "what in LOCATION at X Z" line of the log names.
bool Find(const std::string& output, const std::string& what, Place* place) {
    const size_t at = output.find(what + " in ");
    if (at == std::string::npos) return false;
    char location[64] = {};
    if (std::sscanf(output.c_str() + at + what.size(), " in %63s at %f %f", location, &place->x, &place->z) != 3)
        return false;
    place->location = location;
    return true;
}

TEST(ForgeContinueTest, ContinueGoesOnFromTheNewestSaveThatLoads) {
    ScratchDirectory game;
    const ProgramRun first = PlayRoute(game, kSaver);
    ASSERT_EQ(first.exitStatus, 0) << first.output;
    Place older, newer;
    ASSERT_TRUE(Find(first.output, "first save", &older)) << first.output;
    ASSERT_TRUE(Find(first.output, "second save", &newer)) << first.output;
    ASSERT_GT(std::fabs(older.x - newer.x) + std::fabs(older.z - newer.z), 100) << first.output;

    // The second slot's save, cut in half: damaged.
    const std::string damaged = "save/user_0/save_0001.sav";
    ASSERT_TRUE(std::filesystem::exists("save/user_0/save_0000.sav"));
    ASSERT_TRUE(std::filesystem::exists(damaged));
    std::filesystem::resize_file(damaged, std::filesystem::file_size(damaged) / 2);

    const ProgramRun second = PlayRoute(game, kContinuer);
    ASSERT_EQ(second.exitStatus, 0) << second.output;
    Place continued;
    ASSERT_TRUE(Find(second.output, "continued", &continued)) << "the game did not go on" << second.output;
    EXPECT_EQ(continued.location, older.location);
    EXPECT_NEAR(continued.x, older.x, 2) << second.output;
    EXPECT_NEAR(continued.z, older.z, 2) << second.output;
    EXPECT_FALSE(std::filesystem::exists("script_error.log")) << ScratchDirectory::Read("script_error.log");
}

}  // namespace
