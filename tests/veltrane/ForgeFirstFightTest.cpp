// The path's first fight as a newcomer meets it, played by replayed input alone at both screen sizes: a new
// game, a click on far ground (a word says he cannot get there) and one near him (he walks), the hammer, the
// ward charm and the medkits picked up in the yard by clicks on them, the walk through the gate (the path
// chosen in its menu), and on the path the hound struck with the hammer by clicks on it until it lies still,
// the charm run once (1, then a right click) as the hound comes, no medkit used. The hound must leave him the
// time to look about where he arrives, and he must win with most of his life and the charm still up.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "MenuChoice.h"
#include "PlayerSteps.h"
#include "ProgramRun.h"
#include "TitlePicture.h"
#include "support/ScratchDirectory.h"

namespace {

// The newcomer: the yard's things, the gate, the fight. Each strike is a click where the hound shows; a click that
// the apprentice's own figure takes (the hound behind him) is a click a player makes too. Says how near the
// hound came while he looked about, his lowest life and energy while the hound lived, his medkits after.
constexpr const char* kNewcomer = R"(
limit = 240
errands = {{name = "hammer", at = {x = 120, y = 15, z = 260}}, {name = "charm", at = {x = 200, y = 3, z = 200}},
           {name = "medkit", at = {x = 160, y = 5, z = 120}}}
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
-- What the HUD's line says now ("" once it has gone).
function HudLine()
    return (yard.hud and currentTime < yard.hudUntil) and yard.hud or ""
end
-- A point of the ground about the apprentice, at that distance or a little nearer (down to the least), that
-- the screen shows clear of the key band and the HUD.
function GroundAt(distance, least)
    local p = Hero()
    for d = distance, least or distance, -20 do
        for k = 0, 15 do
            local q = {x = p.x + d * cos(k * 22.5), y = 0, z = p.z + d * sin(k * 22.5)}
            local s = Screen(q)
            if s.x > ScreenWidth() * 0.1 and s.x < ScreenWidth() * 0.8 and s.y > ScreenHeight() * 0.15 and
               s.y < ScreenHeight() * 0.7 then
                return q, s
            end
        end
    end
end
-- First a click on ground far beyond his way's reach, then one near him: a word for the first, a walk for the
-- second.
Step(function() return game and game.mode == "yard" end, Always)
Step(function() return currentTime >= at + 1.5 end, function()
    -- His way is searched within twelve squares (480 units) about him: farther ground is out of its reach.
    local q, s = GroundAt(700, 560)
    from = Hero()
    if s then
        Say(format("far ground at %d %d", s.x, s.y))
        Input(format("0 click left %d %d", s.x, s.y))
    end
end)
Step(function() return currentTime >= at + 1 end, function()
    local p = Hero()
    Say(format("step: a far click: moved %d, the HUD says [%s]", abs(p.x - from.x) + abs(p.z - from.z), HudLine()))
end)
Step(function() return currentTime >= at + 3.5 end, function()
    local q, s = GroundAt(200)
    from = Hero()
    Input(format("0 click left %d %d", s.x, s.y))
end)
Step(function() return currentTime >= at + 1 end, function()
    local p = Hero()
    Say(format("step: a near click: moved %d, the HUD says [%s]", abs(p.x - from.x) + abs(p.z - from.z), HudLine()))
end)
Step(Fetched, function()
    Say("step: the yard's things picked up")
    BeginGateWalk()
end)
Step(function() return GateLeg() end, function()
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

    // A click on far ground that sends him nowhere gets the game's word for it; a near one walks, unsaid.
    const std::string texts = ScratchDirectory::Read((title::GameData() / "local/strings.txt").string());
    const size_t key = texts.find("yard.noWay = \"");
    ASSERT_NE(key, std::string::npos);
    const size_t from = texts.find('"', key) + 1;
    const std::string word = texts.substr(from, texts.find('"', from) - from);
    EXPECT_NE(out.find("step: a far click: moved 0, the HUD says [" + word + "]"), std::string::npos) << out;
    const size_t near = out.find("step: a near click: moved ");
    ASSERT_NE(near, std::string::npos) << out;
    int moved = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + near, "step: a near click: moved %d", &moved), 1);
    EXPECT_GT(moved, 40) << out;
    EXPECT_EQ(out.find(word, near), std::string::npos) << out;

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
