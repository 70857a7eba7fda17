// The windows of the sample game as a newcomer meets them, played headless by replayed input alone: the smith's
// quest and talk lists open over his offers and close again (Esc, their own close button) with the game going on,
// a task clicked in the task list reads what to do, and the smith, in a shirt no villager wears, stays by his anvil;
// the hero's sheet opened over the task list hears the mouse over its "+" buttons; and the apron, taken from the
// yard, lifted out of the pack and dropped on the ground, is picked up again by a click on it. The test finds each
// target on the screen: a row or a button by its colour in a shot the player asks for.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <utility>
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

// The pixels of the rectangle (screen pixels, y down, right and bottom excluded) near the colour.
int PixelsNear(const Bitmap& shot, int left, int top, int right, int bottom, uint32_t rgb, int tolerance) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += menu_choice::Near(fixtures::PixelAt(shot, uint32_t(x), uint32_t(y)), rgb, tolerance);
    return count;
}

// The pixels that differ between two shots of one size within the rectangle.
int PixelsChanged(const Bitmap& a, const Bitmap& b, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += !menu_choice::Near(fixtures::PixelAt(a, uint32_t(x), uint32_t(y)),
                                        fixtures::PixelAt(b, uint32_t(x), uint32_t(y)), 8);
    return count;
}

// The game played: the player's Lua over the game, the world's points and the shots (PlayerSteps.h); the run's
// log, after the checks every run needs.
std::string Play(const char* player, int seconds, int width = 1024, int height = 768) {
    player_steps::WriteGame(
        std::string(player_steps::kLua) + player_steps::kGame + player_steps::kWorld + player_steps::kShots + player,
        "2.5 key enter\n0.5 key enter\n0.5 key enter\n", width, height);
    const ProgramRun run = RunProgramIn(VeltraneProgram(), {}, player_steps::PlayArgs({}, width, height),
                                        player_steps::SilentEnvironment(std::filesystem::current_path()), {SIGKILL},
                                        player_steps::Picking(), std::chrono::seconds(seconds));
    EXPECT_EQ(FaultLines(run.output), std::vector<std::string>{}) << run.output;
    EXPECT_FALSE(std::filesystem::exists("script_error.log")) << ScratchDirectory::Read("script_error.log");
    return run.output;
}

// The sample draws its windows itself, in the order of its list, and the GUI gives the mouse to the window of
// the highest render level: the list must run by render level (each window's file says it, 0 when it does
// not), or a window drawn over another would leave it the clicks.
TEST(ForgeWindowsTest, TheWindowsAreDrawnInTheOrderTheyHearTheMouse) {
    namespace fs = std::filesystem;
    std::map<std::string, int> levels;
    const std::regex named("\\(name ([A-Za-z_]+)\\)"), level("\\(renderLevel (-?[0-9]+)\\)");
    for (const auto& entry : fs::directory_iterator(title::GameData() / "gui")) {
        if (!entry.is_regular_file() || entry.path().extension() == ".tga") continue;
        const std::string text = ScratchDirectory::Read(entry.path().string());
        std::smatch name, found;
        if (!std::regex_search(text, name, named)) continue;
        levels[name[1]] = std::regex_search(text, found, level) ? std::stoi(found[1]) : 0;
    }
    // The hero's panels: each its name and level on one line.
    const std::string hero = ScratchDirectory::Read((title::GameData() / "objects" / "apprentice.hero").string());
    for (const char* panel : {"inv", "characteristics"}) {
        std::smatch line;
        ASSERT_TRUE(std::regex_search(hero, line, std::regex(std::string("\\(name ") + panel + "\\)[^\\n]*"))) << panel;
        std::smatch found;
        const std::string text = line.str();
        levels[panel] = std::regex_search(text, found, level) ? std::stoi(found[1]) : 0;
    }
    levels["hiTech"] = 0;  // the quick slots: no window of their own in the files

    const std::string menu = ScratchDirectory::Read((title::GameData() / "lua_scripts" / "menu.lua").string());
    std::smatch list;
    ASSERT_TRUE(std::regex_search(menu, list, std::regex("frameWindows = \\{([^}]*)\\}")));
    const std::string names = list[1];
    std::vector<std::string> order;
    const std::regex quoted("\"([A-Za-z_]+)\"");
    for (std::sregex_iterator it(names.begin(), names.end(), quoted), end; it != end; ++it) order.push_back((*it)[1]);
    ASSERT_GT(order.size(), 10u);
    for (size_t i = 0; i < order.size(); ++i) {
        ASSERT_TRUE(levels.count(order[i])) << order[i] << ": no such window";
        if (i == 0) continue;
        EXPECT_LE(levels[order[i - 1]], levels[order[i]])
            << order[i - 1] << " (" << levels[order[i - 1]] << ") drawn under " << order[i] << " (" << levels[order[i]]
            << ")";
    }
}

// The smith's offers read to his list of them (trade, rest, tasks, talk: a row of 40 pixels each below the
// caption); the tasks opened, their list closed by Esc; the talk opened (more topics than its rows show), paged
// by keys: End chooses the last topic, a first Page Up the topmost one in view, a second one turns the page; its
// list closed by its own button (its "X", light on dark, at the window's bottom right); his offers closed by Esc;
// then T opens the task list, and the task taken, clicked there (its title found in a shot), opens its text;
// closed by Esc, the smith is shot where he stands after the talk and the time it took.
constexpr const char* kSmithsLists = R"(
function Update()
    gameUpdate()
    RunSteps(150)
end
function AList()
    if GUIVisible("quests_list") then
        return "quests_list"
    elseif GUIVisible("dialogs_list") then
        return "dialogs_list"
    end
end
-- A rectangle of the 1024 x 768 design screen on this one.
function Rect(colour, left, top, right, bottom)
    local sx, sy = ScreenWidth() / 1024, ScreenHeight() / 768
    return format("%s %d %d %d %d", colour, left * sx, top * sy, right * sx, bottom * sy)
end
tasksRow = Rect("ffeac6", 312, 270, 712, 300)
talkRow = Rect("ffeac6", 312, 310, 712, 340)
closeX = Rect("f0d0a0", 582, 372, 694, 404)
taskRow = Rect("ffeac6", 60, 186, 340, 226)
Step(function() return game and game.mode == "yard" end, Always)
Step(TalkTo("smith", function() return GUIVisible("text_view") or GUIVisible("actor_list") end), Always)
Step(ToTheServiceList, function() Shoot("offers0.tga") end)
Step(Always, function() Shoot("offers.tga", tasksRow) end)
Step(PickUntil(AList, "offers.tga", tasksRow), function()
    first = AList()
    Say("step: opened " .. first)
    Shoot("first.tga")
end)
Step(Always, function() Input("0 key esc") end)
Step(function() return not AList() and GUIVisible("actor_list") end, function()
    Say("step: closed by esc")
    Shoot("offers2.tga", talkRow)
end)
Step(PickUntil(AList, "offers2.tga", talkRow), function()
    second = AList()
    Say("step: opened " .. second)
    Input("0 key end")
end)
Step(Always, function() Shoot("paged0.tga") end)
Step(Always, function() Input("0 key pageup") end)
Step(Always, function() Shoot("paged1.tga") end)
Step(Always, function() Input("0 key pageup") end)
Step(Always, function() Shoot("second.tga", closeX) end)
Step(PickUntil(function() return not AList() end, "second.tga", closeX), function()
    Say(format("step: closed by its button, offers %s", GUIVisible("actor_list") and "up" or "down"))
    Input("0 key esc")
end)
Step(function() return not GUIIsModal() end, function() Input("0 key t") end)
Step(Visible("tasks"), function()
    Say("step: the game goes on")
    Shoot("tasks.tga", taskRow)
end)
Step(PickUntil(Visible("text_view"), "tasks.tga", taskRow), function() Shoot("task_text.tga") end)
Step(Always, function()
    Say("step: the task's text read")
    Input("0 key esc")
end)
Step(function() return not GUIIsModal() end, function()
    local p = go("smith", "pos")
    local feet, head = Screen(p), Screen({x = p.x, y = p.y + 150, z = p.z})
    Say(format("step: the smith at %d %d, feet %d %d head %d %d", p.x, p.z, feet.x, feet.y, head.x, head.y))
    Shoot("smith.tga")
end)
Step(Always, function() Exit() end)
)";

class ForgeWindowsSizeTest : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(ForgeWindowsSizeTest, TheSmithsListsOpenOverHisOffersAndCloseATaskReadsWhatToDoAndHeStaysByHisAnvil) {
    const auto [width, height] = GetParam();
    ScratchDirectory game;
    const std::string out = Play(kSmithsLists, 240, width, height);
    ASSERT_NE(out.find("step: the game goes on"), std::string::npos) << out;
    EXPECT_NE(out.find("step: the task's text read"), std::string::npos) << out;
    EXPECT_NE(out.find("step: opened quests_list"), std::string::npos) << out;
    EXPECT_NE(out.find("step: opened dialogs_list"), std::string::npos) << out;
    EXPECT_NE(out.find("step: closed by esc"), std::string::npos) << out;
    EXPECT_NE(out.find("closed by its button, offers up"), std::string::npos) << out;

    // Each list stands where the offers stood, drawn over them: the rows' lines changed, the close button in
    // its corner.
    BitmapPtr offers = LoadRgb("offers0.tga"), first = LoadRgb("first.tga"), second = LoadRgb("second.tga");
    ASSERT_TRUE(offers && first && second) << out;
    const auto x = [width](int design) { return design * width / 1024; };
    const auto y = [height](int design) { return design * height / 768; };
    EXPECT_GT(PixelsNear(*offers, x(332), y(190), x(692), y(340), 0xFFEAC6, 40), 120) << "the offers' lines";
    for (const Bitmap* list : {first.get(), second.get()}) {
        EXPECT_GT(PixelsChanged(*offers, *list, x(332), y(190), x(692), y(340)), 120);
        EXPECT_GT(PixelsNear(*list, x(582), y(372), x(694), y(404), 0xF0D0A0, 24), 8) << "its close button";
    }

    // The talk's rows (right of their tags), paged up from the last topic: the first Page Up leaves the view
    // as it stands, having moved the choice to its top row, since only a choice at that row lets the second
    // Page Up turn the page.
    BitmapPtr end = LoadRgb("paged0.tga"), pagedOnce = LoadRgb("paged1.tga");
    ASSERT_TRUE(end && pagedOnce) << out;
    const menu_choice::Rect rows = menu_choice::Scaled({352, 160, 692, 340}, width, height);
    EXPECT_GT(PixelsNear(*end, rows.left, rows.top, rows.right, rows.bottom, 0xFFEAC6, 40), 120) << "the topics";
    EXPECT_LT(PixelsChanged(*end, *pagedOnce, rows.left, rows.top, rows.right, rows.bottom), 20)
        << "the first Page Up keeps the view";
    EXPECT_GT(PixelsChanged(*pagedOnce, *second, rows.left, rows.top, rows.right, rows.bottom), 120)
        << "the second Page Up turns the page";

    // A newcomer who opens the task list learns there that a task clicked tells what to do: the line at the
    // list's foot says so in its pale blue, inside the frame's inner edge (34 to 338 across) and none beside
    // it; the task's title clicked opens its text, lines of words in the text window below its caption.
    BitmapPtr tasks = LoadRgb("tasks.tga"), text = LoadRgb("task_text.tga");
    ASSERT_TRUE(tasks && text) << out;
    EXPECT_GT(PixelsNear(*tasks, x(36), y(364), x(336), y(388), 0xCCCCE6, 30), 60) << "the line at the foot";
    EXPECT_EQ(PixelsNear(*tasks, 0, y(364), x(30), y(388), 0xCCCCE6, 30) +
                  PixelsNear(*tasks, x(342), y(364), x(400), y(388), 0xCCCCE6, 30),
              0)
        << "the foot's line out of the frame";
    EXPECT_GT(PixelsNear(*text, x(204), y(210), x(820), y(400), 0xFFEAC6, 40), 600) << "the task's text";

    // The smith stands where the first hint and the map send the player, by his anvil (900, 300), after the
    // talk and the time it took (nothing in the yard moves him: he carries no weapon to answer a blow with and
    // has no rounds); and he is seen to be the smith: his rust-red shirt, which no villager wears, between his
    // head and his feet.
    int smithX = 0, smithZ = 0, feetX = 0, feetY = 0, headX = 0, headY = 0;
    const size_t at = out.find("step: the smith at ");
    ASSERT_NE(at, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "step: the smith at %d %d, feet %d %d head %d %d", &smithX, &smithZ, &feetX,
                          &feetY, &headX, &headY),
              6);
    EXPECT_LT(std::hypot(smithX - 900, smithZ - 300), 40.0) << out;
    BitmapPtr smith = LoadRgb("smith.tga");
    ASSERT_TRUE(smith) << out;
    int shirt = 0;
    for (int py = std::max(headY, 0); py < std::min(feetY, height); ++py)
        for (int px = std::max(feetX - 30, 0); px < std::min(feetX + 30, width); ++px) {
            const uint32_t c = fixtures::PixelAt(*smith, uint32_t(px), uint32_t(py));
            const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
            shirt += r > 80 && r > 2 * g && r > 2 * b;
        }
    EXPECT_GT(shirt, 40) << "the smith's red shirt at " << feetX << ' ' << feetY;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ForgeWindowsSizeTest, ::testing::Values(std::pair{1024, 768}, std::pair{800, 600}),
                         [](const auto& size) {
                             return std::to_string(size.param.first) + "x" + std::to_string(size.param.second);
                         });

// The task list (T), then the hero's sheet over it (C); the strength's "+" button found in a shot of the sheet
// (its light outline at the row's right) and the mouse put on it with a click; the sheet's hint for it is asked
// of the screen while the mouse rests there.
constexpr const char* kSheetOverTasks = R"(
function Update()
    gameUpdate()
    RunSteps(90)
end
plus = "ffeac6 290 292 342 324"
Step(function() return game and game.mode == "yard" end, function() enteredAt = currentTime end)
-- The first hint has gone from the hint line.
Step(function() return currentTime >= enteredAt + 12 end, function() Input("0 key t") end)
Step(Visible("tasks"), function() Input("0 key c") end)
Step(function() return HeroGUIVis("char") end, function() Shoot("sheet.tga", plus) end)
Step(function() return currentTime >= at + 2 end, function() Shoot("hover.tga") end)
Step(function() return currentTime >= at + 1 end, function()
    Say(format("step: hovered, tasks %s", GUIVisible("tasks") and "up" or "down"))
    Exit()
end)
)";

TEST(ForgeWindowsTest, TheSheetOpenedOverTheTaskListHearsTheMouse) {
    ScratchDirectory game;
    const std::string out = Play(kSheetOverTasks, 150);
    ASSERT_NE(out.find("step: hovered, tasks up"), std::string::npos) << out;
    BitmapPtr sheet = LoadRgb("sheet.tga"), hover = LoadRgb("hover.tga");
    ASSERT_TRUE(sheet && hover) << out;
    // The "+" button's hint on the hint line at the bottom, in its light blue.
    EXPECT_EQ(PixelsNear(*sheet, 212, 696, 812, 744, 0x8FE5F5, 24), 0) << "no hint before";
    EXPECT_GT(PixelsNear(*hover, 212, 696, 812, 744, 0x8FE5F5, 24), 40) << "the button's hint";
}

// The apron taken from the yard's ground; in the pack (I) it is picked up and put down on the ground beside
// the apprentice (the pack's picture found in a shot, then a click on the ground), the pack closed, and the
// apron clicked where it lies until he carries it again.
constexpr const char* kApronAgain = R"(
function Update()
    gameUpdate()
    RunSteps(120)
end
errands = {{name = "apron", at = {x = -60, y = -2, z = 320}}}
-- A point of the ground beside the apprentice, the leftmost on the screen (away from the pack).
function Beside()
    local h, best = Hero()
    for i, d in {{x = -110, z = 0}, {x = 0, z = -110}, {x = 0, z = 110}, {x = 110, z = 0}} do
        local s = Screen({x = h.x + d.x, y = h.y, z = h.z + d.z})
        if OnScreen(s) and (not best or s.x < best.x) then
            best = s
        end
    end
    return best
end
function Apron()
    local now = Objects()
    for id, i in now do
        if not before[id] then
            return id
        end
    end
end
Step(function() return game and game.mode == "yard" end, Always)
Step(Fetched, function()
    Say("step: the apron carried")
    Input("0 key i")
end)
Step(function() return HeroGUIVis("inv") end, function()
    before = Objects()
    local s = Beside()
    pack = format("7a4a22 722 320 978 448 %d %d", s.x, s.y)
    Shoot("pack.tga", pack)
end)
Step(PickUntil(function() return Apron() end, "pack.tga", pack), function()
    apron = Apron()
    Say("step: dropped")
    Input("0 key i")
end)
Step(function() return currentTime >= at + 2 end, Always)
Step(function()
    if go("apprentice", "isItem", "apron") then
        return 1
    end
    if currentTime >= (clickAt or 0) + 1.5 and not go("apprentice", "isMoving") then
        clickAt = currentTime
        local s = Screen(go(apron, "pos"))
        Input(format("0 click left %d %d", s.x, s.y))
    end
end, function()
    Say("step: taken again")
    Exit()
end)
)";

TEST(ForgeWindowsTest, AnItemDroppedOnTheGroundIsTakenAgainByAClick) {
    ScratchDirectory game;
    const std::string out = Play(kApronAgain, 180);
    ASSERT_NE(out.find("step: dropped"), std::string::npos) << out;
    EXPECT_NE(out.find("step: taken again"), std::string::npos) << out;
}

}  // namespace
