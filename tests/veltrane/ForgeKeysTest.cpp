// The sample game's keys played headless through replayed input: keys mashed while the intro and the yard's
// load screen run leave the game running, Esc while playing asks whether to leave (Esc answers stay, Enter
// leave), the location editor's key does nothing for a player, only with the developer switch, and Shift stops
// the apprentice walking where he stands. Every run's log must be free of files that could not be opened, fatal
// errors and script errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "PlayerSteps.h"
#include "ProgramRun.h"
#include "TitlePicture.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"

namespace {

using title::BitmapPtr;
using title::kHeight;
using title::kWidth;
using title::LoadRgb;

// The title's prompt shows two seconds in; enter brings the start menu.
constexpr const char* kReplayStart = "2.5 key enter\n";

// The player: the game's main script, a way to append input to the replay, a picture of each chosen frame,
// and the route (PlayerSteps.h). Mash() strikes the keys of a hand hitting the keyboard, all in one pass.
// CloseQuestions() answers every question up with Esc, one press at a time, and holds once none is up.
constexpr const char* kPlayer = R"(
function Update()
    gameUpdate()
    RunSteps(120)
end
function Mash(delay)
    Input(delay .. " key space")
    local keys = {"esc", "enter", "i", "t", "f5", "enter", "esc"}
    local i = 1
    while keys[i] do
        Input("0 key " .. keys[i])
        i = i + 1
    end
end
escAt = 0
function CloseQuestions()
    if not GUIIsModal() then
        return 1
    end
    if currentTime > escAt + 0.6 then
        escAt = currentTime
        Input("0 key esc")
    end
end
)";

// A new game; keys mashed as the intro begins (its skip takes the first of them, the rest come while the yard
// loads) and again in the yard, once no question is up; then Esc asks, Esc stays, F9 (the editor's key) is
// struck, Esc asks again and Enter leaves for the start menu, where Esc and Enter leave the program.
constexpr const char* kRoute = R"(
Step(function() return GUIVisible("menu") end, function() Click(512, 384) end)
Step(function() return game.mode == "intro" end, function()
    Mash("0.25")
    Mash("0.05")
end)
Step(function() return game.mode == "yard" end, function() Say("in the yard") end)
Step(CloseQuestions, function() Mash("0.3") end)
Step(CloseQuestions, function() Say("still running") end)
Step(Always, function() Shoot("before.tga") end)
Step(Always, function() Input("0 key esc") end)
Step(function() return GUIVisible("quit") end, function() Shoot("quit.tga") end)
Step(Always, function() Input("0 key esc") end)
Step(function() return not GUIVisible("quit") end, function() Say("stayed") end)
Step(Always, function() Input("0 key f9") end)
Step(Always, function() Say("editor " .. (TerrainEnableEditor() and "on" or "off")) end)
Step(Always, function() Input("0 key esc") end)
Step(function() return GUIVisible("quit") end, function()
    Say("leaving")
    Input("0 key enter")
end)
Step(function() return game.mode == "title" and GUIVisible("menu") end, function()
    Say("at the start menu")
    Input("0 key esc")
end)
Step(function() return GUIVisible("quit") end, function() Input("0 key enter") end)
)";

ProgramRun Play(const ScratchDirectory& game, const std::string& route) {
    player_steps::WriteGame(
        std::string(player_steps::kGame) + player_steps::kShots + kPlayer + player_steps::kLua + route, kReplayStart);
    const std::string samples = (game.Path() / "samples.raw").string();
    return RunProgramIn(VeltraneProgram(), {}, player_steps::PlayArgs(), RecordedGameEnvironment(game.Path(), samples),
                        {SIGTERM}, player_steps::Never, std::chrono::seconds(170));
}

uint32_t PixelAt(const Bitmap& shot, int x, int y) {
    return fixtures::PixelAt(shot, uint32_t(x), uint32_t(y)) & 0xFFFFFF;
}

TEST(ForgeKeysTest, MashedKeysLeaveTheGameRunningAndEscAsksBeforeLeaving) {
    ScratchDirectory game;
    const ProgramRun run = Play(game, kRoute);
    const std::string& out = run.output;
    EXPECT_EQ(run.exitStatus, 0) << out;
    EXPECT_EQ(FaultLines(out), std::vector<std::string>{}) << out;
    EXPECT_EQ(out.find("stopped at step"), std::string::npos) << out;
    // The program ended by the question's answer, after each step in its turn.
    size_t at = 0;
    for (const char* line : {"in the yard\n", "still running\n", "shot quit.tga\n", "stayed\n", "editor off\n",
                             "leaving\n", "at the start menu\n"}) {
        at = out.find(line, at);
        ASSERT_NE(at, std::string::npos) << "no \"" << line << "\" in its turn:\n" << out;
    }

    // The question over the yard: its panel where its file puts it, the scene round it as before.
    BitmapPtr before = LoadRgb("before.tga"), quit = LoadRgb("quit.tga");
    ASSERT_TRUE(before && quit);
    int changed = 0, panel = 0;
    for (int y = 320; y < 450; y += 2)
        for (int x = 364; x < 660; x += 2) {
            const uint32_t a = PixelAt(*before, x, y), b = PixelAt(*quit, x, y);
            changed += a != b;
            panel += 1;
        }
    EXPECT_GT(changed, panel * 3 / 4) << "the question's window";
}

// With the developer switch on, as a developer's config_local.lua sets it, F9 switches the editor on.
constexpr const char* kDeveloperRoute = R"(
locationEditor = 1
Step(function() return GUIVisible("menu") end, function() Click(512, 384) end)
Step(function() return game.mode == "intro" end, function() Input("0.3 key space") end)
Step(function() return game.mode == "yard" end, function() Input("0 key f9") end)
Step(Always, function()
    Say("editor " .. (TerrainEnableEditor() and "on" or "off"))
    Exit()
end)
)";

TEST(ForgeKeysTest, TheEditorsKeyNeedsTheDeveloperSwitch) {
    ScratchDirectory game;
    const ProgramRun run = Play(game, kDeveloperRoute);
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(FaultLines(run.output), std::vector<std::string>{}) << run.output;
    EXPECT_NE(run.output.find("editor on\n"), std::string::npos) << run.output;
}

// A new game; once the yard stands still a click on the ground well ahead walks the apprentice, and Shift,
// struck while he walks, stops him where he stands. His place is said every frame after that, and once the
// view has settled four shots a quarter of a second apart show his legs (a quarter of the walk's cycle apart).
constexpr const char* kShiftRoute = R"(
function Update()
    gameUpdate()
    RunSteps(120)
    if stopAt then
        local p = Hero()
        Say(format("after %.2f at %.1f %.1f %s", currentTime - stopAt, p.x, p.z, go("apprentice", "movingState")))
    end
end
function Render()
    gameRender()
    if shotsFrom and shotsTaken < 4 and currentTime >= shotsFrom + shotsTaken * 0.25 then
        shotsTaken = shotsTaken + 1
        local name = "legs" .. shotsTaken .. ".tga"
        SaveBitmap(name, GetScreenBitmap())
        local p = Hero()
        local feet, knees = Screen(p), Screen({x = p.x, y = p.y + 40, z = p.z})
        Say(format("shot %s feet %d %d knees %d %d", name, feet.x, feet.y, knees.x, knees.y))
        if shotsTaken == 4 then
            Exit()
        end
    end
end
Step(Visible("menu"), function() Click(512, 384) end)
Step(function() return game.mode ~= "title" end, function() Input("0.5 key space") end)
Step(function() return game.mode == "yard" and not GUIIsModal() and CameraStill() end, function()
    -- Away over the open ground south of the yard's middle; the camera keeps behind him.
    from = Hero()
    target = {x = from.x - 100, z = from.z - 300}
    Say(format("from %.1f %.1f to %.1f %.1f", from.x, from.z, target.x, target.z))
    ClickToward(target)
end)
Step(function()
    local p = Hero()
    return go("apprentice", "isMoving") and abs(p.x - from.x) + abs(p.z - from.z) > 60
end, function()
    Input("0 keydown shift")
    Input("0.2 keyup shift")
    stopAt = currentTime
end)
Step(function() return currentTime >= stopAt + 1 and CameraStill() end, function()
    shotsTaken = 0
    shotsFrom = currentTime
end)
)";

// The apprentice's trousers: dark brown, red above green and blue (the yard's grass is greener).
bool Trousers(uint32_t c) {
    const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
    return r < 80 && g < 60 && b < 60 && r > g;
}

// The "after T at X Z STATE" lines: the apprentice's place every frame after Shift.
struct After {
    float time, x, z;
    std::string state;
};
std::vector<After> AfterLines(const std::string& output) {
    std::vector<After> found;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        After a;
        char state[16] = {};
        if (std::sscanf(line.c_str(), "after %f at %f %f %15s", &a.time, &a.x, &a.z, state) == 4) {
            a.state = state;
            found.push_back(a);
        }
    }
    return found;
}

// Shift stops a walking apprentice for good: he walks no farther, his walk is over (idle), and his legs stand
// still (the walk's strides would swing them from shot to shot while the idle's breathing leaves them be).
TEST(ForgeKeysTest, ShiftStopsTheWalkingApprenticeWhereHeStands) {
    ScratchDirectory game;
    const ProgramRun run = Play(game, std::string(player_steps::kWorld) + player_steps::kCamera + kShiftRoute);
    const std::string& out = run.output;
    EXPECT_EQ(run.exitStatus, 0) << out;
    EXPECT_EQ(FaultLines(out), std::vector<std::string>{}) << out;
    ASSERT_EQ(out.find("stopped at step"), std::string::npos) << out;
    float fromX = 0, fromZ = 0, toX = 0, toZ = 0;
    const size_t from = out.find("from ");
    ASSERT_NE(from, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + from, "from %f %f to %f %f", &fromX, &fromZ, &toX, &toZ), 4) << out;

    // Where he stood a moment after the key, he stands to the end, well short of the clicked ground.
    const std::vector<After> after = AfterLines(out);
    ASSERT_FALSE(after.empty()) << out;
    const After* settled = nullptr;
    for (const After& a : after) {
        if (a.time < 0.3f) continue;
        if (!settled) settled = &a;
        EXPECT_NEAR(a.x, settled->x, 0.5f) << a.time;
        EXPECT_NEAR(a.z, settled->z, 0.5f) << a.time;
        EXPECT_EQ(a.state, "idle") << a.time;
    }
    ASSERT_TRUE(settled) << out;
    EXPECT_GT(after.back().time, 1.5f);
    EXPECT_GT(std::hypot(settled->x - fromX, settled->z - fromZ), 40.0f) << "he had set off";
    EXPECT_GT(std::hypot(settled->x - toX, settled->z - toZ), 120.0f) << "he stopped short of the click";

    // His legs, seen from behind in four shots a quarter of the walk's cycle apart: each foot ends on the same
    // row in all of them, where strides in place would lift one foot and then the other.
    std::vector<int> lefts, rights;
    for (size_t at = 0; (at = out.find("shot legs", at)) != std::string::npos; ++at) {
        int shot = 0, feetX = 0, feetY = 0, kneesX = 0, kneesY = 0;
        ASSERT_EQ(std::sscanf(out.c_str() + at, "shot legs%d.tga feet %d %d knees %d %d", &shot, &feetX, &feetY,
                              &kneesX, &kneesY),
                  5);
        const std::string name = "legs" + std::to_string(shot) + ".tga";
        BitmapPtr picture = LoadRgb(name.c_str());
        ASSERT_TRUE(picture) << name;
        const int shin = feetY - kneesY;
        ASSERT_GT(shin, 8) << name;
        // Where each leg ends: the trousers followed down from the knees, row by row, left of his middle and
        // right of it.
        const auto bottom = [&](int first, int end) {
            int y = kneesY;
            for (; y < std::min(feetY + shin, kHeight); ++y) {
                bool found = false;
                for (int x = std::max(first, 0); x < std::min(end, kWidth) && !found; ++x)
                    found = Trousers(PixelAt(*picture, x, y));
                if (!found) break;
            }
            return y - 1;
        };
        lefts.push_back(bottom(feetX - shin, feetX));
        rights.push_back(bottom(feetX, feetX + shin));
        EXPECT_GT(lefts.back(), kneesY + shin / 2) << name << ": no left leg";
        EXPECT_GT(rights.back(), kneesY + shin / 2) << name << ": no right leg";
    }
    ASSERT_EQ(lefts.size(), 4u) << out;
    for (const std::vector<int>* feet : {&lefts, &rights}) {
        const auto [low, high] = std::minmax_element(feet->begin(), feet->end());
        EXPECT_LE(*high - *low, 2) << (feet == &lefts ? "left" : "right") << " foot from " << *low << " to " << *high;
    }
}

}  // namespace
