// The sample game's screens at 1024 x 768 and at 800 x 600, where the windows shrink with the screen and the
// letters keep their size, played by replayed input alone: the note that there is no save to continue, closed
// by Esc; the start menu with a button's hint, the options and their keys' list, the HUD in the yard and its
// count of the medkits picked up, the smith's offers under the keys' band, the new game's first hint, said while
// the smith talked, once his talk is over, then the save menu, the map, the task list and the apprentice's
// sheet. From each shot: the hint apart from the title's key line, the options' caption inside its frame and
// the title's line not cut by it, the keys' list naming every key of the README's table within the window, the
// HUD's words inside their buttons, the offers' frame below the keys, the first hint shown above the
// apprentice's head on a dark ground and not cut by the save menu, the Close buttons clear of their frames,
// the windows' captions below their frames' band, the task list's quest clear of its frame and the first hint
// beside the task list.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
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

constexpr const char* kPlayer = R"(
function Update()
    gameUpdate()
    RunSteps(150)
end
-- A point of the 1024 x 768 design screen on this one.
function D(x, y)
    return floor(x * ScreenWidth() / 1024), floor(y * ScreenHeight() / 768)
end
function MoveTo(x, y)
    local sx, sy = D(x, y)
    Input(format("0 move %d %d", sx, sy))
end
function ClickAt(x, y)
    local sx, sy = D(x, y)
    Click(sx, sy)
end
-- Continue with no save: the note says so, and Esc closes it (and asks nothing more).
Step(function() return GUIVisible("menu") end, function() ClickAt(512, 436) end)
Step(function() return GUIVisible("note") end, function() Input("0 key esc") end)
Step(function() return currentTime >= at + 1 end, function()
    Say(format("step: after esc the note %s, the quit question %s", GUIVisible("note") and "up" or "down",
               GUIVisible("quit") and "up" or "down"))
    MoveTo(512, 540)
end)
Step(Always, function() Shoot("menu.tga") end)
Step(Always, function() ClickAt(512, 540) end)
Step(function() return GUIVisible("options") end, function() Shoot("options.tga") end)
-- The keys' tab: every line of its list said, the list shot at its top and again scrolled to its end by its
-- down button.
Step(Always, function() ClickAt(662, 246) end)
Step(Always, function()
    local i = 1
    while keyLines[i] do
        Say("key line [" .. (GUIObjText("options", keyLines[i]) or "") .. "]")
        i = i + 1
    end
    Shoot("keys.tga")
end)
Step(Always, function()
    local i = 1
    while i <= 2 * getn(keyLines) do
        ClickAt(714, 546)
        i = i + 1
    end
end)
Step(function() return currentTime >= at + 0.4 * getn(keyLines) + 1 end, function() Shoot("keys_end.tga") end)
Step(Always, function() Input("0 key esc") end)
Step(function() return not GUIVisible("options") end, function() ClickAt(512, 384) end)
Step(function() return game.mode == "intro" end, function() Input("0 key space") end)
Step(function() return game.mode == "yard" end, function()
    enteredAt = currentTime
    MoveTo(4, 300)
end)
Step(Always, function() Shoot("hud.tga") end)
-- One medkit picked up from the ground on the way: the HUD's word beside its count.
errands = {{name = "medkit", at = {x = 160, y = 5, z = 120}}}
Step(Fetched, Always)
Step(function() return currentTime >= at + 1 end, function()
    Say(format("step: the HUD says %s %s", GUIObjText("hud", "medkits") or "?", GUIObjText("hud", "medkitsLabel") or "?"))
end)
-- Straight to the smith, whose talk stays up past the first hint's ten seconds (it comes four seconds in),
-- then read to his offers.
Step(TalkTo("smith", function() return GUIVisible("text_view") or GUIVisible("actor_list") end), Always)
Step(function() return currentTime >= enteredAt + 16 end, Always)
Step(ToTheServiceList, function() Shoot("offers.tga") end)
Step(Always, function() Input("0 key esc") end)
-- The talk over: the first hint, kept while the talk covered it, and where the top of the apprentice's
-- head stands on the screen then.
Step(function() return not GUIVisible("actor_list") and not GUIVisible("text_view") end, function()
    local h = Hero()
    local s = Screen({x = h.x, y = h.y + 180, z = h.z})
    Say(format("head at %d %d", s.x, s.y))
    Shoot("first.tga")
end)
-- The save menu (F5) and the map (M), each with its Close button.
Step(Always, function() Input("0 key f5") end)
Step(Visible("saves"), function() Shoot("saves.tga") end)
Step(Always, function() Input("0 key esc") end)
Step(Hidden("saves"), function() Input("0 key m") end)
Step(Visible("map"), function() Shoot("map.tga") end)
-- The task list (T) and the apprentice's sheet (C), each under its caption.
Step(Always, function() Input("0 key m") end)
Step(Hidden("map"), function() Input("0 key t") end)
Step(Visible("tasks"), function() Shoot("tasks.tga") end)
Step(Always, function() Input("0 key t") end)
Step(Hidden("tasks"), function() Input("0 key c") end)
Step(Visible("characteristics"), function() Shoot("hero.tga") end)
Step(Always, function()
    Say("step: all shot")
    Exit()
end)
)";

using menu_choice::Ink;
using menu_choice::InkIn;
using menu_choice::Rect;
using menu_choice::Scaled;

// The labels of the options' key list, as the game's window file names them, for the player to read out.
std::string KeyLinesTable() {
    const std::string file = ScratchDirectory::Read((title::GameData() / "gui" / "options.txt").string());
    std::string table = "keyLines = {";
    const std::regex label(R"(\(field LABEL \(name (key_[a-z_]+)\))");
    for (auto it = std::sregex_iterator(file.begin(), file.end(), label); it != std::sregex_iterator(); ++it)
        table += "\"" + (*it)[1].str() + "\", ";
    return table + "}\n";
}

// The keys and mouse moves of the README's table of keys: its first column, split at commas and "and".
std::vector<std::string> ReadmeKeys() {
    std::istringstream readme(ScratchDirectory::Read((title::GameData().parent_path() / "README.md").string()));
    std::vector<std::string> keys;
    bool inTable = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("| key or mouse |", 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable || line.rfind("|---", 0) == 0) continue;
        if (line.empty() || line[0] != '|') break;
        std::string cell = line.substr(1, line.find('|', 1) - 1);
        // A key written as code (`,`) is that character.
        const std::regex code("`([^`]+)`");
        for (auto it = std::sregex_iterator(cell.begin(), cell.end(), code); it != std::sregex_iterator(); ++it)
            keys.push_back((*it)[1].str());
        cell = std::regex_replace(std::regex_replace(cell, code, ","), std::regex(R"(\(held\)| and )"), ",");
        std::istringstream parts(cell);
        for (std::string part; std::getline(parts, part, ',');) {
            part = std::regex_replace(part, std::regex(R"(^ +| +$)"), "");
            if (!part.empty()) keys.push_back(part);
        }
    }
    return keys;
}

// The line names the key: as a word of its own, letters compared without case ("," and "." between blanks).
bool Names(const std::string& line, const std::string& key) {
    auto lower = [](std::string t) {
        std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return t;
    };
    const std::string text = " " + lower(line) + " ", name = lower(key);
    const bool word = std::isalnum(static_cast<unsigned char>(name[0])) != 0;
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const char before = text[at - 1], after = text[at + name.size()];
        if (word ? !std::isalnum(static_cast<unsigned char>(before)) && !std::isalnum(static_cast<unsigned char>(after))
                 : before == ' ' && after == ' ')
            return true;
    }
    return false;
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The colours: the hint line's, the title's key line's and the line under its name, the windows' text, the
// start menu's panel's brass, the HUD's buttons, the words of the moment, the keys' band, the talk windows'
// frame.
constexpr uint32_t kHintInk = 0x8FE5F5;
constexpr uint32_t kTitleKeysInk = 0x9999B2;
constexpr uint32_t kTaglineInk = 0xD9D9FF;
constexpr uint32_t kWindowInk = 0xFFE6BF;
constexpr uint32_t kPanelBrass = 0xB47D39;
constexpr uint32_t kButton = 0x463729;
constexpr uint32_t kHudWords = 0xFFD980;
constexpr uint32_t kKeyInk = 0xF2EBD9;
constexpr uint32_t kTalkFrame = 0xB08040;
// The talk windows' close button: its mark and its ground.
constexpr uint32_t kCloseMark = 0xF0D0A0;
constexpr uint32_t kCloseGround = 0x5A3A20;

struct ScreenSize {
    int width, height;
};

class ForgeScreensTest : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(ForgeScreensTest, EveryScreenKeepsItsTextWholeAndApart) {
    const ScreenSize size = GetParam();
    const int w = size.width, h = size.height;
    ScratchDirectory game;
    player_steps::WriteGame(std::string(player_steps::kLua) + player_steps::kGame + player_steps::kWorld +
                                player_steps::kShots + KeyLinesTable() + kPlayer,
                            "2.5 key enter\n", w, h);
    const ProgramRun run = RunProgramIn(VeltraneProgram(), {}, player_steps::PlayArgs({}, w, h),
                                        player_steps::SilentEnvironment(game.Path()), {SIGKILL}, player_steps::Never,
                                        std::chrono::seconds(200));
    EXPECT_EQ(FaultLines(run.output), std::vector<std::string>{}) << run.output;
    ASSERT_NE(run.output.find("step: all shot"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("step: after esc the note down, the quit question down"), std::string::npos)
        << run.output;
    // The medkit lying in the yard is a stack of two: the HUD counts both, as H uses one at a time.
    EXPECT_NE(run.output.find("step: the HUD says 2 Medkits\n"), std::string::npos) << run.output;

    // The start menu: the hint of the button under the mouse at the foot, the key line of the title apart.
    const BitmapPtr menu = LoadRgb("menu.tga");
    ASSERT_TRUE(menu);
    const Ink hint = InkIn(*menu, kHintInk, {0, h / 2, w, h});
    const Ink keys = InkIn(*menu, kTitleKeysInk, {w / 2, 0, w, h}, 10);
    ASSERT_GT(hint.count, 40) << "the button's hint";
    ASSERT_GT(keys.count, 40) << "the title's keys";
    EXPECT_FALSE(Overlap(hint.box, keys.box)) << "the hint runs over the keys' line";

    // The options: the caption below the frame's brass (read down a column clear of the caption), and none of
    // the title's line left showing cut just above the window.
    const BitmapPtr options = LoadRgb("options.tga");
    ASSERT_TRUE(options);
    const Rect window = Scaled({262, 178, 762, 642}, w, h);
    const Ink brass =
        InkIn(*options, kPanelBrass, {window.left + 60, window.top - 4, window.left + 61, window.top + 40});
    const Ink caption = InkIn(*options, kWindowInk,
                              {window.left + 120, window.top - 10, window.right - 120, window.top + 60 * h / 768});
    ASSERT_GT(brass.count, 2) << "the frame's brass";
    ASSERT_GT(caption.count, 30) << "the caption";
    EXPECT_GE(caption.box.top, brass.box.bottom + 1) << "the caption on the frame";
    EXPECT_EQ(InkIn(*options, kTaglineInk, {0, window.top - 16, w, window.top + 4}, 8).count, 0)
        << "the title's line cut by the window";

    // The HUD's buttons at the bottom right: each word within its button's picture (the row of OPTIONS, the
    // longest).
    const BitmapPtr hud = LoadRgb("hud.tga");
    ASSERT_TRUE(hud);
    const Rect optionsRow = Scaled({560, 628, 1024, 650}, w, h);
    const Ink button = InkIn(*hud, kButton, optionsRow, 8);
    const Ink word = InkIn(*hud, kWindowInk, optionsRow);
    ASSERT_GT(button.count, 100) << "the button";
    ASSERT_GT(word.count, 30) << "its word";
    EXPECT_GE(word.box.left, button.box.left) << "the word out of its button at the left";
    EXPECT_LE(word.box.right, button.box.right) << "the word out of its button at the right";

    // The keys' list names every key and mouse move the README's table of keys does, and its lines stand
    // inside the window, left of the list's scroll bar, at its top and scrolled to its end.
    std::vector<std::string> lines;
    for (size_t at = run.output.find("key line ["); at != std::string::npos; at = run.output.find("key line [", at + 1))
        lines.push_back(run.output.substr(at + 10, run.output.find("]\n", at) - at - 10));
    ASSERT_GE(lines.size(), 10u) << run.output;
    const std::vector<std::string> readmeKeys = ReadmeKeys();
    ASSERT_GE(readmeKeys.size(), 15u);
    for (const std::string& key : readmeKeys)
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return Names(line, key); }))
            << "the key list leaves out " << key;
    const Rect scrollBar = Scaled({702, 318, 726, 558}, w, h);
    for (const char* file : {"keys.tga", "keys_end.tga"}) {
        const BitmapPtr keysShot = LoadRgb(file);
        ASSERT_TRUE(keysShot) << file;
        const Ink keyInk = InkIn(*keysShot, kWindowInk, {window.left, scrollBar.top, w, scrollBar.bottom});
        ASSERT_GT(keyInk.count, 300) << file;
        EXPECT_LT(keyInk.box.right, scrollBar.left) << file << ": a key's line runs under the scroll bar";
    }

    // The smith's offers: their frame wholly below the keys' band.
    const BitmapPtr offers = LoadRgb("offers.tga");
    ASSERT_TRUE(offers);
    const Ink keyLines = InkIn(*offers, kKeyInk, {0, 0, w, h / 4}, 12);
    const Ink frame = InkIn(*offers, kTalkFrame, Scaled({312, 0, 712, 400}, w, h), 16);
    ASSERT_GT(keyLines.count, 200) << "the keys";
    ASSERT_GT(frame.count, 500) << "the offers' frame";
    EXPECT_GT(frame.box.top, keyLines.box.bottom + 4) << "the offers over the keys";

    // The Close buttons of the options, the save menu and the map stand inside their window, clear of the
    // frame's brass below them: down the middle of the button's word, the button's ground ends some rows
    // before the brass begins.
    const struct {
        const char* shot;
        Rect around;                   // the button and the frame below it, on the design screen
        uint32_t word, ground, frame;  // the colours of the button's word (or mark), its ground, the frame
    } closeButtons[] = {{"options.tga", {452, 560, 572, 660}, kWindowInk, kButton, kPanelBrass},
                        {"saves.tga", {270, 600, 390, 700}, kWindowInk, kButton, kPanelBrass},
                        {"map.tga", {602, 600, 722, 700}, kWindowInk, kButton, kPanelBrass},
                        {"offers.tga", {582, 362, 692, 442}, kCloseMark, kCloseGround, kTalkFrame}};
    for (const auto& close : closeButtons) {
        const BitmapPtr shot = LoadRgb(close.shot);
        ASSERT_TRUE(shot) << close.shot;
        const Rect around = Scaled(close.around, w, h);
        const Ink closeWord = InkIn(*shot, close.word, around);
        ASSERT_GT(closeWord.count, 20) << close.shot << ": the Close button's word";
        // Down the word's middle from its foot: the button's ground, its border, then rows of the window's dark
        // inside, then the frame.
        const int middle = (closeWord.box.left + closeWord.box.right) / 2;
        auto at = [&](int y) { return fixtures::PixelAt(*shot, uint32_t(middle), uint32_t(y)); };
        auto dark = [&](int y) {
            const uint32_t c = at(y);
            return std::max({c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF}) <= 0x30;
        };
        // (The ground begins where two rows of it follow each other: a word's edge drawn between pixels may
        // leave a row of its own near the ground's colour above the shadow.)
        int y = closeWord.box.bottom;
        for (int shadow = 0;
             shadow < 6 && y + 1 < around.bottom &&
             !(menu_choice::Near(at(y), close.ground, 24) && menu_choice::Near(at(y + 1), close.ground, 24));
             ++shadow)
            ++y;
        int ground = 0;
        for (; y < around.bottom && menu_choice::Near(at(y), close.ground, 24); ++y) ++ground;
        ASSERT_GT(ground, 0) << close.shot << ": the button's ground below its word";
        // The word in the middle of its button: the ground's row below the word, across the button.
        const Ink row = InkIn(*shot, close.ground, {around.left, y - 1, around.right, y}, 24);
        EXPECT_LE(std::abs((row.box.left + row.box.right) - (closeWord.box.left + closeWord.box.right)), 8)
            << close.shot << ": the word out of its button's middle";
        for (int border = 0; border < 3 && y < around.bottom && !dark(y); ++border) ++y;
        int inside = 0;
        for (; y < around.bottom && dark(y); ++y) ++inside;
        EXPECT_GT(InkIn(*shot, close.frame, {middle, y, middle + 1, y + 8}).count, 0)
            << close.shot << ": the frame right below the window's inside";
        EXPECT_GE(inside, 3) << close.shot << ": the Close button on the frame";
    }

    // The task list: the quest's title on its first line ends rows of the window's dark inside before the
    // frame at its right (read along the line's middle from the title's last letter); and the first hint,
    // still said, drawn beside the list, not beneath it, and within the screen.
    const BitmapPtr tasks = LoadRgb("tasks.tga");
    ASSERT_TRUE(tasks);
    const Rect taskList = Scaled({16, 136, 416, 376}, w, h);
    const Rect firstLine = Scaled({16, 186, 456, 226}, w, h);
    const Ink questTitle = InkIn(*tasks, kWindowInk, firstLine);
    ASSERT_GT(questTitle.count, 60) << "the quest's title";
    {
        const int y = (questTitle.box.top + questTitle.box.bottom) / 2;
        int x = questTitle.box.right, inside = 0;
        for (; x < firstLine.right &&
               !menu_choice::Near(fixtures::PixelAt(*tasks, uint32_t(x), uint32_t(y)), kTalkFrame, 24);
             ++x) {
            const uint32_t c = fixtures::PixelAt(*tasks, uint32_t(x), uint32_t(y));
            inside += std::max({c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF}) <= 0x30;
        }
        EXPECT_LT(x, firstLine.right) << "no frame right of the quest's title";
        EXPECT_GE(inside, 4) << "the quest's title on the task list's frame";
    }
    const Ink taskHint = InkIn(*tasks, kHudWords, {0, 0, w, h * 2 / 3}, 16);
    ASSERT_GT(taskHint.count, 200) << "the first hint beside the task list";
    EXPECT_FALSE(Overlap(taskHint.box, taskList)) << "the first hint beneath the task list";
    EXPECT_GT(taskHint.box.left, 0);
    EXPECT_LT(taskHint.box.right, w - 1);

    // The captions of the task list, the apprentice's sheet and the smith's offers stand below their frame's
    // band (read down a column clear of the caption).
    const struct {
        const char* shot;
        Rect window;  // on the design screen
    } captions[] = {
        {"tasks.tga", {16, 136, 416, 408}}, {"hero.tga", {16, 128, 376, 548}}, {"offers.tga", {312, 112, 712, 432}}};
    for (const auto& titled : captions) {
        const BitmapPtr shot = LoadRgb(titled.shot);
        ASSERT_TRUE(shot) << titled.shot;
        const Rect panel = Scaled(titled.window, w, h);
        const int edge = 20 * w / 1024;
        const Ink band = InkIn(*shot, kTalkFrame,
                               {panel.right - 2 * edge, panel.top - 4, panel.right - 2 * edge + 1, panel.top + 40}, 16);
        const Ink words =
            InkIn(*shot, kWindowInk,
                  {panel.left + 4 * edge, panel.top - 4, panel.right - 4 * edge, panel.top + 46 * h / 768});
        ASSERT_GT(band.count, 2) << titled.shot << ": the frame's band";
        ASSERT_GT(words.count, 20) << titled.shot << ": the caption";
        EXPECT_GE(words.box.top, band.box.bottom + 2) << titled.shot << ": the caption on the frame";
    }

    // The save menu opened while the first hint is still said: none of the hint's words cut by the window's
    // edges, round its caption (as the death's words ran into the load menu's caption).
    const BitmapPtr saves = LoadRgb("saves.tga");
    ASSERT_TRUE(saves);
    const Rect savesWindow = Scaled({120, 198, 540, 684}, w, h);
    const Rect roundCaption{savesWindow.left - 24, savesWindow.top - 24, savesWindow.right + 24,
                            (2 * savesWindow.top + savesWindow.bottom) / 3};
    EXPECT_EQ(
        InkIn(*saves, kHudWords, roundCaption, 16).count -
            InkIn(*saves, kHudWords, {savesWindow.left, savesWindow.top, savesWindow.right, roundCaption.bottom}, 16)
                .count,
        0)
        << "the words of the moment cut by the save menu";

    // The first hint, said while the smith's talk covered it, shown once the talk is over: its lines above the
    // apprentice's head.
    int headX = 0, headY = 0;
    const size_t head = run.output.find("head at ");
    ASSERT_NE(head, std::string::npos);
    ASSERT_EQ(std::sscanf(run.output.c_str() + head, "head at %d %d", &headX, &headY), 2);
    const BitmapPtr first = LoadRgb("first.tga");
    ASSERT_TRUE(first);
    const Ink words = InkIn(*first, kHudWords, {0, 0, w, h * 2 / 3}, 16);
    ASSERT_GT(words.count, 200) << "the first hint";
    EXPECT_LT(words.box.bottom, headY) << "the first hint over the apprentice at " << headX << ' ' << headY;
    // On a dark ground of their own, whatever lies behind: the rows just above the words, across them, dark.
    int dark = 0, all = 0;
    for (int y = std::max(words.box.top - 4, 0); y < words.box.top - 1; ++y)
        for (int x = words.box.left; x < words.box.right; ++x, ++all) {
            const uint32_t c = fixtures::PixelAt(*first, uint32_t(x), uint32_t(y));
            dark += std::max({c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF}) <= 0x40;
        }
    EXPECT_GT(dark, all * 9 / 10) << "the words' dark ground";
}

INSTANTIATE_TEST_SUITE_P(SampleGame, ForgeScreensTest, ::testing::Values(ScreenSize{1024, 768}, ScreenSize{800, 600}),
                         [](const ::testing::TestParamInfo<ScreenSize>& p) {
                             return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

}  // namespace
