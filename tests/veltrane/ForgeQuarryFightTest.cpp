// The quarry's fighting played by replayed input alone: a new game, the smith's quest, the gate's menu (its
// quarry row found in a shot and clicked); in the quarry the glass decoy and the flare powder picked up, the
// decoy set down by its key and a right click beside the blasting charge, which the likeness sets off; the
// running gadget in its panel; the flare powder used by its key beside the stone thrower (smouldering in the
// panel first) and scorching him; the thrower beaten while his stones fly; the way-stone he guarded picked up
// and used by its key: the town portal takes the apprentice home to the yard, and its arch there, walked
// into again, back to where he opened it. The player script reads the game to know when to act and where to
// look; it changes nothing. Each step says in the log what it saw; the test checks those lines in order and
// the shots taken there.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MenuChoice.h"
#include "PlayerSteps.h"
#include "ProgramRun.h"
#include "TitlePicture.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"

namespace {

using title::BitmapPtr;
using title::LoadRgb;

using menu_choice::Near;

uint32_t Pixel(const Bitmap& shot, int x, int y) { return fixtures::PixelAt(shot, uint32_t(x), uint32_t(y)); }
// A shot's own size: the game may run at 800 x 600 as well as 1024 x 768.
int Width(const Bitmap& shot) { return int(shot.sx); }
int Height(const Bitmap& shot) { return int(shot.sy); }

// Reads the log as it grows: "last row FILE" gets a click on the lowest destination row of a teleport's menu
// in that shot.
struct Eye {
    std::string replay;
    size_t rowRead = 0;
    int rowsChosen = 0;
    bool operator()(const std::string& output) {
        menu_choice::ForNewLines(output, "\nlast row ", rowRead, [&](const std::string& file) {
            const BitmapPtr shot = LoadRgb(file.c_str());
            int x = 0, y = 0;
            if (!shot || !menu_choice::FindLastRow(*shot, menu_choice::kDestinationRow, &x, &y)) return;
            std::ofstream(replay, std::ios::app) << "0.1 move " << x << ' ' << y << "\n0.1 down left\n0.1 up left\n";
            ++rowsChosen;
        });
        return false;
    }
};

// The player: the game under it and its journey (PlayerSteps.h), legs walked one after another.
constexpr const char* kPlayer = R"(
limit = 360
-- A thing on the ground picked up: a click on it once near, else a walk toward it.
function PickUp(name, at)
    return Until(function() return go("apprentice", "isItem", %name) end, function()
        local p = %at()
        if Near(Hero(), p, 200) and OnScreen(Screen(p)) then ClickOn(p) else WalkStep(p) end
    end)
end
function Hud()
    return yard.hud or ""
end
-- Where a point of the world shows, for the test to look at in a shot.
function SayAt(what, p)
    local s = Screen(p)
    Say(format("%s %d %d", what, s.x, s.y))
end

decoy = {x = -120, y = 5, z = -430}
flare = {x = -170, y = 5, z = -380}
wayStone = {x = 480, y = 5, z = 120}
likeness = {x = 160, y = 0, z = -330}
charge = {x = 200, y = 30, z = -320}
-- Up the track past the way home, out of the charge's hearing, where the charge shows on the screen.
lookout = {{x = 0, z = -320}}
thrower = function() local p = go("stone_thrower", "pos") return {x = p.x, y = 60, z = p.z} end

Step(function() return GUIVisible("menu") end, Always)
Step(Until(function() return game.mode == "yard" end, function() Input("0 key enter") end), function()
    Say("step: a new game")
    ClickOn(hammer)
end)
ToTheQuarry()
Step(function() return TrnName() == "forge_quarry" and not GUIIsModal() end, Always)
Step(PickUp("glass_decoy", function() return decoy end), function()
    Say("step: the decoy carried, hud [" .. Hud() .. "]")
end)
Step(PickUp("flare_powder", function() return flare end), function()
    Say("step: the flare powder carried, hud [" .. Hud() .. "]")
    Shoot("decoy_carried.tga")
end)
Step(function() return Walk(lookout, 40)() and CameraStill() end, function()
    SayAt("charge", charge)
    Shoot("charge_before.tga")
end)
-- Its key, then a right click beside the charge: the likeness stands there and the charge hears it.
Step(Until(function() return not go("blasting_charge", "isAlive") end, function()
    Input("0 key 1")
    local s = Screen(likeness)
    Input(format("0.2 click right %d %d", s.x, s.y))
    againEvery = 3
end), function()
    againEvery = nil
    Say("step: the charge blew, hud [" .. Hud() .. "]")
end)
Step(Always, function()
    SayAt("blast at", charge)
    Shoot("blast.tga")
end)
Step(function() return currentTime > at + 1 end, function() Shoot("running.tga") end)
-- To the thrower north of the ground about the arrival, which would send the apprentice home.
Step(function() return Near(Hero(), thrower(), 420) or Walk({{x = -140, z = -300}, {x = 300, z = -300}}, 80)() end,
     function()
    lifeBefore = go("apprentice", "hp")
    throwerBefore = go("stone_thrower", "hp")
end)
-- The first stone seen in flight, from the thrower's reach on, is said and shot.
function WatchStones()
    if not stoneSeen and not shot and CountGameObjects("MISSILE") > 0 then
        stoneSeen = 1
        Say("step: a stone flies")
        Shoot("stones.tga")
    end
end
-- The flare powder by its key (the second charm place) and a right click beside the apprentice: it smoulders
-- in the panel for a second and a half, then scorches the thrower. A shot a second after each try. The thrower
-- walks his round, out of the powder's reach at times: the apprentice first goes after him, to a stride short.
flash = Until(function() return go("stone_thrower", "hp") < throwerBefore end, function()
    local p, t = Hero(), thrower()
    local dx, dz = t.x - p.x, t.z - p.z
    local d = sqrt(dx * dx + dz * dz)
    if d > 300 then
        local k = (d - 200) / d
        WalkStep({x = p.x + dx * k, y = 0, z = p.z + dz * k})
        againEvery = 2
        return
    end
    Input("0 key 2")
    local s = Screen({x = p.x + 60, z = p.z + 60})
    Input(format("0.2 click right %d %d", s.x, s.y))
    smoulderShotAt = currentTime + 1
    againEvery = 4
end)
Step(function()
    WatchStones()
    if smoulderShotAt and currentTime >= smoulderShotAt then
        smoulderShotAt = nil
        Shoot("smouldering.tga")
    end
    return flash()
end, function()
    againEvery = nil
    Say(format("step: the flare scorched the thrower, life %d of %d", go("stone_thrower", "hp"), throwerBefore))
end)
-- Struck with the hammer until he falls.
beat = Until(function() return not go("stone_thrower", "isAlive") end, function()
    local p = thrower()
    if GUIIsModal() then
        -- Drawn back onto the ground that sends him home: its menu closed.
        Input("0 key esc")
    elseif Near(Hero(), p, 260) and OnScreen(Screen(p)) then
        ClickOn(p)
    else
        WalkStep(p)
    end
end)
Step(function()
    WatchStones()
    return beat()
end, function()
    Say(format("step: the thrower beaten, life %d of %d", go("apprentice", "hp"), lifeBefore))
end)
Step(PickUp("way_stone", function() return wayStone end), function()
    Say("step: the way-stone carried, hud [" .. Hud() .. "]")
end)
-- The way-stone by its key (the third charm place) and a right click beside the apprentice: the portal opens
-- where he stands and takes him home.
Step(Until(function() return TrnName() == "forge_yard" end, function()
    Input("0 key 3")
    local p = Hero()
    opened = p
    local s = Screen({x = p.x + 60, z = p.z + 60})
    Input(format("0.2 click right %d %d", s.x, s.y))
    againEvery = 3
end), function()
    againEvery = nil
end)
Step(function() return currentTime > at + 1.5 end, function()
    local p = Hero()
    Say(format("step: home through the portal at %d %d, hud [%s]", p.x, p.z, Hud()))
    SayAt("arch at", {x = p.x, y = 120, z = p.z})
    Shoot("home.tga")
    door = Hero()
end)
-- A few steps away from the arch and back into it: the way back to the quarry.
Step(Walk({{x = -380, z = 200}}, 60), Always)
Step(Until(function() return TrnName() == "forge_quarry" end, function()
    local s = Screen(door)
    if OnScreen(s) then Input(format("0 click left %d %d", s.x, s.y)) end
    againEvery = 2
end), function()
    againEvery = nil
end)
Step(function() return currentTime > at + 1 end, function()
    local p = Hero()
    Say(format("step: back through the portal at %d %d, opened at %d %d", p.x, p.z, opened.x, opened.z))
end)
Step(Always, function() Exit() end)
)";

// Pixels of a colour (within the tolerance) in a box of the shot.
int CountIn(const Bitmap& shot, int left, int top, int right, int bottom, uint32_t rgb, int tolerance) {
    int count = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, Height(shot)); ++y)
        for (int x = std::max(left, 0); x < std::min(right, Width(shot)); ++x)
            count += Near(Pixel(shot, x, y), rgb, tolerance);
    return count;
}

// Where the log's line "WHAT X Y" says a point of the world showed on the screen.
bool SaidAt(const std::string& output, const std::string& what, int* x, int* y) {
    const size_t at = output.find("\n" + what + " ");
    if (at == std::string::npos) return false;
    std::istringstream in(output.substr(at + what.size() + 2));
    return bool(in >> *x >> *y);
}

// Pixels of the box about (x, y) that the later shot shows lit up by fire or a flash (a bright warm or white)
// where the earlier shot of the same view was darker.
int LitUp(const Bitmap& before, const Bitmap& after, int x, int y, int reach) {
    int count = 0;
    for (int v = std::max(y - reach, 0); v < std::min({y + reach, Height(before), Height(after)}); ++v)
        for (int u = std::max(x - reach, 0); u < std::min({x + reach, Width(before), Width(after)}); ++u) {
            const uint32_t now = Pixel(after, u, v), then = Pixel(before, u, v);
            const int r = int(now >> 16 & 255), g = int(now >> 8 & 255);
            const int was = int(then >> 16 & 255) + int(then >> 8 & 255);
            count += r >= 230 && g >= 170 && r + g - was >= 120;
        }
    return count;
}

TEST(ForgeQuarryFightTest, APlayerSetsOffTheChargeWithTheDecoyAndBeatsTheStoneThrowerByKeysAndClicks) {
    ScratchDirectory game;
    player_steps::WriteGame(std::string(player_steps::kLua) + player_steps::kGame + player_steps::kWorld +
                                player_steps::kShots + player_steps::kJourney + player_steps::kQuarryJourney +
                                player_steps::kCamera + kPlayer,
                            "2.5 key enter\n");
    Eye eye{"input.txt"};
    const ProgramRun run = RunProgramIn(
        VeltraneProgram(), {}, player_steps::PlayArgs(),
        player_steps::SilentEnvironment(std::filesystem::current_path()), {SIGKILL},
        [&eye](const std::string& output, std::chrono::duration<double>) { return eye(output); },
        std::chrono::seconds(600));
    const std::string& out = run.output;
    EXPECT_EQ(FaultLines(out), std::vector<std::string>{}) << out;
    EXPECT_FALSE(std::filesystem::exists("script_error.log")) << ScratchDirectory::Read("script_error.log");
    EXPECT_EQ(out.find("stopped at step"), std::string::npos) << out;

    size_t at = 0;
    for (
        const char* line : {
            "step: a new game",
            "arrived in forge_quarry",
            "step: the decoy carried, hud [Glass decoy: the number of its charm place, then right click where it should stand]",
            "step: the flare powder carried, hud [Flare powder: the number of its charm place, then right click with foes about you]",
            "step: the charge blew, hud [The blasting charge goes off!]",
            "step: the flare scorched the thrower",
            "step: the thrower beaten",
            "step: the way-stone carried, hud [Way-stone: the number of its charm place, then right click to open the way home]",
            "step: home through the portal at ",
            "step: back through the portal at ",
        }) {
        const size_t found = out.find(std::string("\n") + line, at);
        ASSERT_NE(found, std::string::npos) << "missing after the steps before: " << line << "\n" << out.substr(at);
        at = found + 1;
    }
    EXPECT_GE(eye.rowsChosen, 1);

    // A stone flew before the thrower was beaten.
    const size_t stone = out.find("\nstep: a stone flies");
    EXPECT_NE(stone, std::string::npos) << out;
    EXPECT_LT(stone, out.find("\nstep: the thrower beaten")) << out;

    const BitmapPtr before = LoadRgb("decoy_carried.tga");
    ASSERT_TRUE(before);

    // The charge's blast, shot the frame it went off: the ground about the charge lit up by its flash and fire,
    // against the shot before it (the same view, the apprentice standing still; the torches flicker in both).
    int chargeX = -1, chargeY = -1, blastX = -1, blastY = -1;
    ASSERT_TRUE(SaidAt(out, "charge", &chargeX, &chargeY)) << out;
    ASSERT_TRUE(SaidAt(out, "blast at", &blastX, &blastY)) << out;
    const BitmapPtr quiet = LoadRgb("charge_before.tga"), blast = LoadRgb("blast.tga");
    ASSERT_TRUE(quiet && blast);
    EXPECT_TRUE(blastX >= 0 && blastX < Width(*blast) && blastY >= 0 && blastY < Height(*blast))
        << "the charge off the screen at " << blastX << " " << blastY;
    EXPECT_NEAR(chargeX, blastX, 8);
    EXPECT_NEAR(chargeY, blastY, 8);
    EXPECT_GT(LitUp(*quiet, *blast, blastX, blastY, 110), 4000) << "the blast's light about the charge";

    // The decoy's picture in the running gadgets' panel down the left side: its pale glass pane, absent
    // before it was used.
    const BitmapPtr running = LoadRgb("running.tga");
    ASSERT_TRUE(running);
    const auto pane = [](const Bitmap& shot) { return CountIn(shot, 0, 0, 120, Height(shot), 0xA8E0FF, 24); };
    EXPECT_GT(pane(*running), 150) << "the running gadget's picture";
    EXPECT_LT(pane(*before), 20);

    // The flare powder smouldering in the panel: its tin's green lid, absent before.
    const BitmapPtr smouldering = LoadRgb("smouldering.tga");
    ASSERT_TRUE(smouldering);
    const auto lid = [](const Bitmap& shot) { return CountIn(shot, 0, 0, 120, Height(shot), 0x38D048, 24); };
    EXPECT_GT(lid(*smouldering), 150) << "the smouldering gadget's picture";
    EXPECT_LT(lid(*before), 20);

    // Home: the portal set the apprentice down in the yard at the way back's place (before the first
    // villager's cottage), and the game said how he came.
    int homeX = 0, homeZ = 0;
    const size_t home = out.find("\nstep: home through the portal at ");
    ASSERT_EQ(std::sscanf(out.c_str() + home, "\nstep: home through the portal at %d %d", &homeX, &homeZ), 2);
    EXPECT_NEAR(homeX, -520, 80);
    EXPECT_NEAR(homeZ, 320, 80);
    EXPECT_NE(out.find("hud [Through the way-stone's door: home in the yard.]", home), std::string::npos) << out;
    // Back through the arch: in the quarry where the portal was opened.
    int backX = 0, backZ = 0, openedX = 0, openedZ = 0;
    const size_t back = out.find("\nstep: back through the portal at ");
    ASSERT_EQ(std::sscanf(out.c_str() + back, "\nstep: back through the portal at %d %d, opened at %d %d", &backX,
                          &backZ, &openedX, &openedZ),
              4);
    EXPECT_NEAR(backX, openedX, 80);
    EXPECT_NEAR(backZ, openedZ, 80);
    // And the screen shows the yard: its grass fills much of the lower half, where the snowy quarry shows
    // little green.
    const BitmapPtr yard = LoadRgb("home.tga");
    ASSERT_TRUE(yard);
    const auto grass = [](const Bitmap& shot) {
        int green = 0, all = 0;
        for (int y = Height(shot) / 2; y < Height(shot); y += 2)
            for (int x = 0; x < Width(shot); x += 2, ++all) {
                const uint32_t p = Pixel(shot, x, y);
                const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
                green += g > r + 20 && g > b + 20;
            }
        return double(green) / all;
    };
    EXPECT_GT(grass(*yard), 0.25);
    EXPECT_LT(grass(*smouldering), 0.15);
}

}  // namespace
