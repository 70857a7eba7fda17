// The path's first fight as a newcomer meets it, played by replayed input alone at both screen sizes: a new
// game, the hammer, the ward charm and the medkits picked up in the yard by clicks on them, the walk through the
// gate (the path chosen in its menu), and on the path the hound struck with the hammer by clicks on it until it
// lies still, the charm run once (1, then a right click) as the hound comes, no medkit used. The hound must leave
// him the time to look about where he arrives, and he must win with most of his life and the charm still up.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "MenuChoice.h"
#include "PlayerSteps.h"
#include "ProgramRun.h"
#include "support/ScratchDirectory.h"

namespace {

// The newcomer: the yard's things, the gate, the fight. Each strike is a click where the hound shows; a click that
// the apprentice's own figure takes (the hound behind him) is a click a player makes too. Says how near the
// hound came while he looked about, his lowest life and energy while the hound lived, his medkits after.
constexpr const char* kNewcomer = R"(
limit = 240
errands = {{name = "hammer", at = {x = 120, y = 15, z = 260}}, {name = "charm", at = {x = 200, y = 3, z = 200}},
           {name = "medkit", at = {x = 160, y = 5, z = 120}}}
gateLegs = {{x = -100, z = -140}, {x = -450, z = -40}, {x = -800, z = 0}, {x = -1160, z = 0}}
function Life()
    return go("apprentice", "hp"), go("apprentice", "actHpMax")
end
coal = {x = 40, z = 120}
-- On the path he looks about for five seconds (the place's name, the rain), then makes for the coal, his
-- errand, a step at a time, and picks it up; he runs the charm as the hound comes (the smith's word), and the
-- hound, once it is close (or has bitten), gets a click on it: one act every second and a half, the pace of a
-- hand that is new to the game.
function Fight()
    local life, full = Life()
    lowest = min(lowest or life, life)
    if charmed then
        -- A new level fills his energy again as the hound dies: the charm's reserve is its least before.
        reserve = min(reserve or 1e9, go("apprentice", "energy"))
    end
    if go("hound", "hp") <= 0 then
        return 1
    end
    if life <= 0 then
        Say(format("step: the apprentice fell, the hound's life %d", go("hound", "hp")))
        Exit()
        return
    end
    local h = go("hound", "pos")
    arrivedAt = arrivedAt or currentTime
    if currentTime < arrivedAt + 5 then
        local a = Hero()
        closest = min(closest or 1e9, sqrt((h.x - a.x) * (h.x - a.x) + (h.z - a.z) * (h.z - a.z)))
        return
    elseif not lookedAbout then
        lookedAbout = 1
        Say(format("step: looked about, the hound came within %d, life %d of %d", closest, life, full))
    end
    if currentTime < (actAt or 0) + 1.5 then
        return
    end
    actAt = currentTime
    if not charmed and (Near(Hero(), h, 300) or life < full) then
        -- The smith's word: the charm at hand. The key 1 chooses it, a right click runs it.
        charmed = 1
        local s = Screen({x = h.x, y = h.y + 25, z = h.z})
        Say(format("charm at %.1f, life %d, energy %d", currentTime, life, go("apprentice", "energy")))
        Input("0 key 1")
        Input(format("0.05 click right %d %d", s.x, s.y))
    elseif not go("apprentice", "isItem", "coal") then
        -- The errand first: the coal, clicked where it shows (walked toward while it is far).
        if Near(Hero(), coal, 200) then ClickOn({x = coal.x, y = 5, z = coal.z}) else WalkStep(coal) end
    elseif Near(Hero(), h, 150) or life < full then
        local s = Screen({x = h.x, y = h.y + 25, z = h.z})
        Say(format("strike at %.1f: hound %d %d on the screen, life %d, energy %d", currentTime, s.x, s.y, life,
                   go("apprentice", "energy")))
        ClickOn({x = h.x, y = h.y + 25, z = h.z})
    elseif not go("apprentice", "isMoving") then
        WalkStep(coal)
    end
end
Step(function() return game and game.mode == "yard" end, Always)
Step(Fetched, function()
    Say("step: the yard's things picked up")
    choosing = "forge_yard"
    leg = 1
    WalkStep(gateLegs[1])
end)
Step(function()
    if TrnName() == "forge_path" then
        return 1
    end
    if GUIIsModal() then
        return
    elseif leg < getn(gateLegs) and Near(Hero(), gateLegs[leg], 60) then
        leg = leg + 1
        WalkStep(gateLegs[leg])
    elseif currentTime >= (clickedAt or 0) + 1 and not go("apprentice", "isMoving") then
        clickedAt = currentTime
        WalkStep(gateLegs[leg])
    end
end, function()
    local life, full = Life()
    Say(format("step: on the path, life %d of %d, medkits %s", life, full, GUIObjText("hud", "medkits") or "?"))
end)
Step(Fight, function()
    local life, full = Life()
    Say(format("step: the hound is dead, lowest life %d of %d, least energy %d, medkits %s", lowest, full,
               reserve or -1, GUIObjText("hud", "medkits") or "?"))
    Exit()
end)
)";

struct ScreenSize {
    int width, height;
};

class ForgeFirstFightTest : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(ForgeFirstFightTest, ANewcomerWinsThePathsFightWithTheYardsThingsAndMostOfHisLife) {
    const ScreenSize size = GetParam();
    ScratchDirectory game;
    player_steps::WriteGame(std::string(player_steps::kLua) + player_steps::kGame + player_steps::kWorld +
                                player_steps::kShots + player_steps::kJourney + kNewcomer,
                            "2.5 key enter\n0.5 key enter\n0.5 key enter\n", size.width, size.height);
    const ProgramRun run = RunProgramIn(VeltraneProgram(), {}, player_steps::PlayArgs({}, size.width, size.height),
                                        player_steps::SilentEnvironment(std::filesystem::current_path()), {SIGKILL},
                                        player_steps::Choosing(), std::chrono::seconds(400));
    const std::string& out = run.output;
    EXPECT_EQ(FaultLines(out), std::vector<std::string>{}) << out;
    const size_t path = out.find("step: on the path, life ");
    ASSERT_NE(path, std::string::npos) << out;
    ASSERT_EQ(out.find("the apprentice fell"), std::string::npos) << out;
    int medkits = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + path, "step: on the path, life %*d of %*d, medkits %d", &medkits), 1) << out;

    // The hound waits on its round about the coal: the newcomer who stands and looks about where he arrived is
    // neither heard nor bitten.
    const size_t looked = out.find("step: looked about, the hound came within ");
    ASSERT_NE(looked, std::string::npos) << out;
    int closest = 0, life = 0, full = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + looked, "step: looked about, the hound came within %d, life %d of %d", &closest,
                          &life, &full),
              3);
    EXPECT_GT(closest, 300) << out;
    EXPECT_EQ(life, full) << out;

    // He wins with most of his life, no medkit used, and the charm run as the hound came still stands at the
    // end: his energy was never spent.
    const size_t dead = out.find("step: the hound is dead, lowest life ");
    ASSERT_NE(dead, std::string::npos) << out;
    int lowest = 0, energy = 0, left = 0;
    ASSERT_EQ(
        std::sscanf(out.c_str() + dead, "step: the hound is dead, lowest life %d of %d, least energy %d, medkits %d",
                    &lowest, &full, &energy, &left),
        4)
        << out;
    EXPECT_GT(lowest, full / 2) << "a fair first fight leaves the newcomer most of his life: " << out;
    EXPECT_EQ(left, medkits) << out;
    EXPECT_GT(energy, 5) << "the charm ran dry during the fight: " << out;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ForgeFirstFightTest, ::testing::Values(ScreenSize{1024, 768}, ScreenSize{800, 600}),
                         [](const ::testing::TestParamInfo<ScreenSize>& size) {
                             return std::to_string(size.param.width) + "x" + std::to_string(size.param.height);
                         });

}  // namespace
