// The sample game's options and the game's own time played headless through replayed input: the picture's
// brightness starts neutral, shows the value set and can be stepped back; the keys' list on its own tab
// scrolls by its bar's arrow and keeps its words clear of the bar; the options chosen are there in the
// next run (and a kept file that is damaged or out of range gives no error); a saved game loaded in a new run
// goes on with the time it had been played.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "PlayerSteps.h"
#include "ProgramRun.h"
#include "TitlePicture.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"

namespace {

// The player, over the game and its route (PlayerSteps.h). Show() writes what the options window shows and
// what the engine holds.
constexpr const char* kPlayer = R"(
function Render()
    gameRender()
end
function Update()
    gameUpdate()
    RunSteps(120)
end
function Show(what)
    local base = Gamma()
    Say(format("%s: brightness [%s] gamma %.2f music [%s] sound [%s] shadows [%s] %d", what,
               GUIObjText("options", "gammaValue") or "", base, GUIObjText("options", "musicValue") or "",
               GUIObjText("options", "soundValue") or "", GUIObjText("options", "shadows") or "", ShadowsType()))
end
)";

// Screen points of the options window's buttons (its file's points on the 1024 x 768 design screen).
constexpr const char* kOptionsButtons = R"(
function Options() Click(512, 540) end
function SoundTab() Click(362, 246) end
function PictureTab() Click(512, 246) end
function Less() Click(642, 313) end
function More() Click(692, 313) end
function LessBelow() Click(642, 363) end
function Shadows() Click(622, 363) end
function KeysTab() Click(662, 246) end
function ScrollDown() Click(714, 546) end
Step(function() return GUIVisible("menu") end, Options)
Step(function() return GUIVisible("options") end, function() Show("start") end)
)";

// The first run: brightness one step up, two down, one up (neutral again) and one up; music and sounds one
// step down each, shadows off.
constexpr const char* kChoose = R"(
Step(Always, PictureTab)
Step(Always, More)
Step(Always, function() Show("up") end)
Step(Always, Less)
Step(Always, Less)
Step(Always, function() Show("down twice") end)
Step(Always, More)
Step(Always, function() Show("back") end)
Step(Always, More)
Step(Always, Shadows)
Step(Always, SoundTab)
Step(Always, Less)
Step(Always, LessBelow)
Step(Always, function() Show("chosen") end)
Step(Always, KeysTab)
Step(Always, function() Input("0 move 4 4") end)
Step(Always, function() Shoot("keys_a.tga") end)
for i = 1, 10 do
    Step(Always, ScrollDown)
end
Step(Always, function() Input("0 move 4 4") end)
Step(Always, function() Shoot("keys_b.tga") end)
Step(Always, function() Exit() end)
)";

constexpr const char* kLook = R"(
Step(Always, function() Exit() end)
)";

struct GameRun {
    ProgramRun run;
    std::string Line(const char* what) const {
        const std::string mark = std::string(what) + ": ";
        const size_t at = run.output.find(mark);
        if (at == std::string::npos) return "";
        return run.output.substr(at + mark.size(), run.output.find('\n', at) - at - mark.size());
    }
};

// The pale ink of the options' words.
bool Lit(const Bitmap& shot, int x, int y) {
    const uint32_t c = fixtures::PixelAt(shot, uint32_t(x), uint32_t(y));
    return (c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF) > 3 * 150;
}

// The ink beside the keys' list's scroll bar (702..726 across), in the rows of the list (318..558 down): in
// the gap between the list and the bar, and between the bar and the window's right edge (762).
int LitBesideTheBar(const Bitmap& shot) {
    int n = 0;
    for (int y = 318; y < 558; ++y)
        for (int x = 694; x < 762; ++x) n += (x < 701 || x >= 728) && Lit(shot, x, y);
    return n;
}

// By how many rows the keys' list (292..692 x 318..558 on the screen) moved up between two shots: the shift
// of whole rows of 30 pixels under which the later shot's rows match the earlier's, text lit where it was lit;
// -1 when none does (the list did not scroll, or moved by something other than rows).
int RowsScrolled(const Bitmap& before, const Bitmap& after) {
    int litPixels = 0;
    for (int y = 318; y < 558; ++y)
        for (int x = 292; x < 692; ++x) litPixels += Lit(after, x, y);
    if (litPixels < 500) return -1;
    for (int rows = 0; rows <= 8; ++rows) {
        const int shift = rows * 30;
        int differ = 0, compared = 0;
        for (int y = 318; y + shift < 558; ++y)
            for (int x = 292; x < 692; ++x) {
                differ += Lit(after, x, y) != Lit(before, x, y + shift);
                ++compared;
            }
        if (differ * 100 < compared) return rows;
    }
    return -1;
}

// One run of the game in the test's folder (the save folder and the settings stay from run to run).
GameRun Play(const ScratchDirectory& game, const std::string& route) {
    player_steps::WriteGame(
        std::string(player_steps::kGame) + kPlayer + player_steps::kShots + player_steps::kLua + route,
        "2.5 key enter\n");
    const std::string samples = (game.Path() / "samples.raw").string();
    GameRun result;
    result.run =
        RunProgramIn(VeltraneProgram(), {}, player_steps::PlayArgs(), RecordedGameEnvironment(game.Path(), samples),
                     {SIGTERM}, player_steps::Never, std::chrono::seconds(170));
    EXPECT_EQ(result.run.exitStatus, 0) << result.run.output;
    EXPECT_EQ(FaultLines(result.run.output), std::vector<std::string>{}) << result.run.output;
    EXPECT_EQ(result.run.output.find("stopped at step"), std::string::npos) << result.run.output;
    return result;
}

TEST(ForgeOptionsTest, BrightnessStepsFromNeutralAndTheOptionsAreKeptForTheNextRun) {
    ScratchDirectory game;
    const GameRun first = Play(game, std::string(kOptionsButtons) + kChoose);
    EXPECT_EQ(first.Line("start"), "brightness [0.0] gamma 0.00 music [90%] sound [100%] shadows [On] 3");
    EXPECT_EQ(first.Line("up").substr(0, 26), "brightness [0.1] gamma 0.1");
    EXPECT_EQ(first.Line("down twice").substr(0, 28), "brightness [-0.1] gamma -0.1");
    EXPECT_EQ(first.Line("back").substr(0, 27), "brightness [0.0] gamma 0.00");
    EXPECT_EQ(first.Line("chosen"), "brightness [0.1] gamma 0.10 music [80%] sound [90%] shadows [Off] 0");

    // The keys' list on its tab, eight rows in view, scrolled by ten clicks on its bar's lower arrow:
    // the first selects the top row, nine more take the selection to the tenth row, two below the view's
    // last, and the rows stand two higher. Their words stay left of the bar.
    const title::BitmapPtr before = title::LoadRgb("keys_a.tga"), after = title::LoadRgb("keys_b.tga");
    ASSERT_TRUE(before && after) << first.run.output;
    EXPECT_EQ(RowsScrolled(*before, *after), 2);
    for (const Bitmap* shot : {before.get(), after.get()})
        EXPECT_EQ(LitBesideTheBar(*shot), 0) << "the keys' words over the scroll bar or out of the window";

    const GameRun second = Play(game, std::string(kOptionsButtons) + kLook);
    EXPECT_EQ(second.Line("start"), "brightness [0.1] gamma 0.10 music [80%] sound [90%] shadows [Off] 0");
}

// A kept file that is cut short, out of range or not the game's at all starts the game with what it can use.
TEST(ForgeOptionsTest, AKeptFileOutOfRangeOrDamagedGivesNoError) {
    struct Case {
        const char* what;
        const char* file;
        const char* shown;
    } const cases[] = {
        {"out of range", "music 400\nsound -20\ngamma 99\nshadows 12\n",
         "brightness [0.5] gamma 0.50 music [100%] sound [0%] shadows [On] 4"},
        {"cut short", "music 40\nsound", "brightness [0.0] gamma 0.00 music [40%] sound [100%] shadows [On] 3"},
        {"not the game's",
         "\x7f"
         "ELF\x02\x01 ][ music=x gamma\n",
         "brightness [0.0] gamma 0.00 music [90%] sound [100%] shadows [On] 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory game;
        ScratchDirectory::Write("save/options.txt", c.file);
        const GameRun run = Play(game, std::string(kOptionsButtons) + kLook);
        EXPECT_EQ(run.Line("start"), c.shown);
    }
}

// The game's time: saved eight seconds or more into a new game, loaded in a new run from the load menu.
constexpr const char* kSaveRoute = R"(
Step(function() return GUIVisible("menu") end, function() Click(512, 384) end)
Step(function() return game.mode == "intro" end, function() Input("0.3 key space") end)
Step(function() return game.mode == "yard" end, function() yardAt = currentTime end)
Step(function() return currentTime > yardAt + 8 end, function() Input("0 key f5") end)
Step(function() return GUIVisible("saves") end, function() Click(330, 306) end)
Step(function() return not GUIVisible("saves") end, function()
    Say(format("saved at: %d", PlayedSeconds()))
    Input("0 key esc")
end)
Step(function() return GUIVisible("quit") end, function() Input("0 key enter") end)
Step(function() return game.mode == "title" and GUIVisible("menu") end, function() Input("0 key esc") end)
Step(function() return GUIVisible("quit") end, function() Input("0 key enter") end)
)";
constexpr const char* kLoadRoute = R"(
Step(function() return GUIVisible("menu") end, function() Click(512, 488) end)
Step(function() return GUIVisible("saves") end, function() Click(330, 306) end)
Step(function() return game.mode == "yard" end, function()
    Say(format("loaded at: %d", PlayedSeconds()))
    Input("0 key esc")
end)
Step(function() return GUIVisible("quit") end, function() Input("0 key enter") end)
Step(function() return game.mode == "title" and GUIVisible("menu") end, function() Input("0 key esc") end)
Step(function() return GUIVisible("quit") end, function() Input("0 key enter") end)
)";

TEST(ForgeOptionsTest, ALoadedGameGoesOnWithTheTimeItWasPlayed) {
    ScratchDirectory game;
    const GameRun saved = Play(game, kSaveRoute);
    int savedAt = -1, loadedAt = -1;
    ASSERT_EQ(std::sscanf(saved.Line("saved at").c_str(), "%d", &savedAt), 1) << saved.run.output;
    EXPECT_GE(savedAt, 8);
    const GameRun loaded = Play(game, kLoadRoute);
    ASSERT_EQ(std::sscanf(loaded.Line("loaded at").c_str(), "%d", &loadedAt), 1) << loaded.run.output;
    EXPECT_GE(loadedAt + 1, savedAt) << "the time kept is the save's, a moment before it was said";
    EXPECT_LE(loadedAt, savedAt + 3);
}

}  // namespace
