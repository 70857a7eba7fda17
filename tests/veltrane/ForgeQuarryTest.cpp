// The flooded quarry played by replayed input alone: a new game, the smith's quest, the gate's menu (its
// quarry row found in a shot and clicked), the glass decoy by the arrival taken, the snow, the plank bridge over
// the sluice's race walked on its deck, the smith's tool chest on the far bank broken with the hammer, the tongs
// it held picked up by a click where they lie and seen in the pack; on the way back, standing on the bridge's
// deck, the tongs put down from the pack (their icon clicked, then the planks), seen lying on the planks and
// taken again by a click on them where the shot shows them, and seen in the pack again; a save by the lever,
// the lever named beside the mouse on a dark ground and clicked, the pool gone brown, a second save, the way
// home's menu. Both saves are then loaded by the menus in new runs of the program, each after the other. And on
// arrival, at both screen sizes, the HUD's buttons leave the stone thrower in sight.
// The player script reads the game to know when to act and where to look; it changes nothing. Each step says
// in the log what it saw; the test checks those lines in order and the shots taken there.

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

// A window's button by its outline (dark brown, or pale gold under the mouse): the outline's top edge and its
// bottom edge of the same span 20 to 80 pixels below, inside the window's brass frame. The window is the
// smallest framed one: a question stands over a larger window.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct Run {
    int y, left, right;
};

std::vector<Run> RunsOf(const Bitmap& shot, Box box, bool (*colour)(uint32_t), int least, int bridge) {
    std::vector<Run> runs;
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, Height(shot)); ++y) {
        int start = -1, last = -1;
        const int right = std::min(box.right, Width(shot));
        for (int x = std::max(box.left, 0); x <= right; ++x) {
            const bool in = x < right && colour(Pixel(shot, x, y));
            if (in) {
                if (start < 0) start = x;
                last = x;
            } else if (start >= 0 && (x - last > bridge || x == right)) {
                if (last + 1 - start >= least) runs.push_back({y, start, last + 1});
                start = -1;
            }
        }
    }
    return runs;
}

bool FrameColour(uint32_t c) { return Near(c, 0xAC7639, 22); }
bool ButtonEdge(uint32_t c) { return Near(c, 0x684D2E, 10) || Near(c, 0xFBD38B, 16); }
// On a screen smaller than the 1024 x 768 the windows are laid out for, a button's picture is drawn smaller
// and its one-texel outline comes out blended with the dark face beside it: the dark outline is taken loosely
// there (the face's own shades stay further off), and a box must be a little taller to be a button (a text
// field's outline, as dark, is lower). The mouse is kept off the buttons for a look.
bool SmallButtonEdge(uint32_t c) { return Near(c, 0x684D2E, 26) || Near(c, 0xFBD38B, 16); }
bool SameSpan(const Run& a, const Run& b, int slack) {
    return std::abs(a.left - b.left) <= slack && std::abs(a.right - b.right) <= slack;
}

bool TopWindow(const Bitmap& shot, Box* window) {
    const std::vector<Run> runs = RunsOf(shot, {0, 0, Width(shot), Height(shot)}, FrameColour, 200, 16);
    bool found = false;
    for (const Run& top : runs)
        for (const Run& bottom : runs) {
            if (bottom.y < top.y + 100 || !SameSpan(top, bottom, 3)) continue;
            const Box box{top.left, top.y, top.right, bottom.y + 1};
            if (FrameColour(Pixel(shot, (box.left + box.right) / 2, (box.top + box.bottom) / 2))) continue;
            const auto area = [](const Box& b) { return (b.right - b.left) * (b.bottom - b.top); };
            if (!found || area(box) < area(*window)) *window = box;
            found = true;
        }
    return found;
}

std::vector<Box> TopButtons(const Bitmap& shot) {
    Box window;
    if (!TopWindow(shot, &window)) return {};
    const bool small = Width(shot) < 1024;
    std::vector<Run> edges;
    for (const Run& run : RunsOf(shot, {window.left + 12, window.top + 12, window.right - 12, window.bottom - 4},
                                 small ? SmallButtonEdge : ButtonEdge, 50, 2))
        if (std::none_of(edges.begin(), edges.end(),
                         [&](const Run& e) { return SameSpan(e, run, 2) && run.y - e.y <= 3; }))
            edges.push_back(run);
    std::vector<Box> buttons;
    std::vector<bool> used(edges.size(), false);
    for (size_t i = 0; i < edges.size(); ++i)
        for (size_t j = i + 1; j < edges.size() && !used[i]; ++j) {
            const int gap = edges[j].y - edges[i].y;
            if (used[j] || gap < (small ? 24 : 20) || gap > 80 || !SameSpan(edges[i], edges[j], 3)) continue;
            used[i] = used[j] = true;
            buttons.push_back({edges[i].left, edges[i].y, edges[i].right, edges[j].y + 1});
        }
    std::sort(buttons.begin(), buttons.end(), [](const Box& a, const Box& b) {
        return a.top + 8 < b.top || (std::abs(a.top - b.top) <= 8 && a.left < b.left);
    });
    return buttons;
}

int Channel(uint32_t c, int shift) { return int(c >> shift & 0xFF); }

// Pixels of the tongs' gold rivet with the grey of their jaws close above it on both sides, in the pack's cells
// of its window: the icon as the pack shows it; where they lie on the screen (their middle) when asked.
int TongsIcons(const Bitmap& shot, int* atX = nullptr, int* atY = nullptr) {
    Box window;
    if (!TopWindow(shot, &window)) return 0;
    const auto near = [&](int x, int y, uint32_t rgb, int tolerance) {
        return x >= 0 && y >= 0 && x < Width(shot) && y < Height(shot) && Near(Pixel(shot, x, y), rgb, tolerance);
    };
    const auto jaw = [&](int x0, int x1, int y0, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (near(x, y, 0x5A5E66, 14) || near(x, y, 0x8A8E96, 14)) return true;
        return false;
    };
    // The pack's own cells fill the window's lower half; the hand above holds the hammer, whose wooden handle
    // is of the rivet's colour.
    int count = 0;
    long sumX = 0, sumY = 0;
    for (int y = (window.top + window.bottom) / 2; y < window.bottom; ++y)
        for (int x = window.left; x < window.right; ++x)
            if (near(x, y, 0xC0A060, 20) && jaw(x - 16, x - 2, y - 20, y - 6) && jaw(x + 2, x + 16, y - 20, y - 6)) {
                ++count;
                sumX += x;
                sumY += y;
            }
    if (count > 0 && atX && atY) {
        *atX = int(sumX / count);
        *atY = int(sumY / count);
    }
    return count;
}

// The tongs put down in the box of the screen: pixels the earlier shot shows brown (the planks, red over blue)
// and the later one iron grey, as blue as red or bluer, darker in red and not pale (a snowflake in either shot
// is left out); their middle, where there are any.
int PutDownTongs(const Bitmap& before, const Bitmap& after, Box box, int* atX, int* atY) {
    int count = 0;
    long sumX = 0, sumY = 0;
    for (int y = std::max(box.top, 0); y < std::min({box.bottom, Height(before), Height(after)}); ++y)
        for (int x = std::max(box.left, 0); x < std::min({box.right, Width(before), Width(after)}); ++x) {
            const uint32_t was = Pixel(before, x, y), now = Pixel(after, x, y);
            const bool planks = Channel(was, 16) > Channel(was, 0) + 8 && Channel(was, 16) < 170;
            const bool iron = Channel(now, 0) >= Channel(now, 16) && Channel(now, 16) + 8 < Channel(was, 16) &&
                              std::max({Channel(now, 16), Channel(now, 8), Channel(now, 0)}) < 150;
            if (!planks || !iron) continue;
            ++count;
            sumX += x;
            sumY += y;
        }
    if (count > 0) {
        *atX = int(sumX / count);
        *atY = int(sumY / count);
    }
    return count;
}

// Reads the log as it grows: "look FILE N" gets a click on the Nth button of the window on top in that shot;
// "put down FILE X Y" a click on the tongs' icon in the pack and one at the point; "take up BEFORE AFTER LEFT
// TOP RIGHT BOTTOM" a click on the tongs put down in that box between the two shots; "last row FILE" a click on
// the lowest destination row of a teleport's menu; "menu shot FILE" a click on its first row (MenuChoice.h). A
// look that finds nothing is kept in misses, and the player looks again.
struct Eye {
    std::string replay;
    size_t lookRead = 0, rowRead = 0, putRead = 0, takeRead = 0;
    menu_choice::Chooser chooser{"input.txt"};
    std::vector<std::string> misses;
    int rowsChosen = 0, tongsClicks = 0, tongsPixels = 0;
    bool operator()(const std::string& output) {
        chooser(output);
        const auto click = [this](int x, int y) {
            std::ofstream(replay, std::ios::app) << "0.1 move " << x << ' ' << y << "\n0.1 down left\n0.1 up left\n";
        };
        menu_choice::ForNewLines(output, "\nlook ", lookRead, [&](const std::string& request) {
            std::istringstream line(request);
            std::string file;
            int n = 0;
            line >> file >> n;
            const BitmapPtr shot = LoadRgb(file.c_str());
            const std::vector<Box> buttons = shot ? TopButtons(*shot) : std::vector<Box>{};
            if (n < 1 || n > int(buttons.size())) {
                misses.push_back(request + ": " + std::to_string(buttons.size()) + " buttons");
                return;
            }
            const Box& b = buttons[size_t(n - 1)];
            click((b.left + b.right) / 2, (b.top + b.bottom) / 2);
        });
        // "put down FILE X Y": the tongs' icon clicked in the pack, then the point.
        menu_choice::ForNewLines(output, "\nput down ", putRead, [&](const std::string& request) {
            std::istringstream line(request);
            std::string file;
            int x = 0, y = 0, iconX = 0, iconY = 0;
            line >> file >> x >> y;
            const BitmapPtr shot = LoadRgb(file.c_str());
            if (!shot || TongsIcons(*shot, &iconX, &iconY) < 10) {
                misses.push_back(request + ": no tongs in the pack");
                return;
            }
            click(iconX, iconY);
            click(x, y);
        });
        // "take up BEFORE AFTER LEFT TOP RIGHT BOTTOM": a click on the tongs put down in the box between the shots.
        menu_choice::ForNewLines(output, "\ntake up ", takeRead, [&](const std::string& request) {
            std::istringstream line(request);
            std::string first, second;
            Box box;
            line >> first >> second >> box.left >> box.top >> box.right >> box.bottom;
            const BitmapPtr before = LoadRgb(first.c_str()), after = LoadRgb(second.c_str());
            int x = 0, y = 0;
            const int found = before && after ? PutDownTongs(*before, *after, box, &x, &y) : 0;
            tongsPixels = std::max(tongsPixels, found);
            if (found < 8) {
                misses.push_back(request + ": " + std::to_string(found) + " pixels of the tongs");
                return;
            }
            click(x, y);
            ++tongsClicks;
        });
        menu_choice::ForNewLines(output, "\nlast row ", rowRead, [&](const std::string& file) {
            const BitmapPtr shot = LoadRgb(file.c_str());
            int x = 0, y = 0;
            if (!shot || !menu_choice::FindLastRow(*shot, menu_choice::kDestinationRow, &x, &y)) return;
            click(x, y);
            ++rowsChosen;
        });
        return false;
    }
};

// The quarry's places: points across the pool and SayPool(file) saying where they show, the chest, the lever,
// the arrival, and the legs walked to the chest and to the lever.
constexpr const char* kQuarryPlaces = R"(
-- Points across the pool, where the screen shows them: the test looks at their colour in a shot. The thrower
-- may wade in after the apprentice and stand over one of them.
poolPoints = {{x = 0, z = -40}, {x = -100, z = -40}, {x = 100, z = -40}, {x = 0, z = -140}, {x = 0, z = 60}}
function SayPool(file)
    local line = "pool " .. file
    for i = 1, getn(poolPoints) do
        local w = Screen({x = poolPoints[i].x, y = -8, z = poolPoints[i].z})
        line = line .. format(" %d %d", w.x, w.y)
    end
    Say(line)
end

chest = {x = 120, y = 30, z = 360}
lever = {x = -320, y = 110, z = 40}
arrival = {x = 0, y = 0, z = -480}
-- Round the pool's west shore to the bridge, over the race, along the far bank to the chest; and back.
chestLegs = {{x = -150, z = -330}, {x = -260, z = -100}, {x = -240, z = 40}, {x = -240, z = 430}, {x = 40, z = 380}}
-- Back from the chest onto the bridge's deck: what he puts down there, toward the race's middle (z 240), lies over
-- the race. From there the walk to the lever goes on at its second leg.
deckLegs = {{x = -160, z = 360}, {x = -240, y = 2, z = 240}}
function OnDeck()
    local a = Hero()
    return abs(a.x + 240) < 60 and a.z > 150 and a.z < 330 and a.y > -5
end
-- Off the bridge and south to stand east of the lever: the camera looks south over the apprentice, so a walk's
-- click on ground beyond the lever (south of it, as seen) would land on the lever and pull it.
leverLegs = {{x = -160, z = 360}, {x = -240, z = 40}, {x = -230, z = -70}}
-- Where the apprentice stands over the race, and how high: on the deck, not down in the water.
function OnBridge()
    local a = Hero()
    return abs(a.x + 240) < 40 and a.z > 215 and a.z < 265 and a
end
)";

// The player: the game under it and its journey (PlayerSteps.h), legs walked one after another, the teleport's
// menu shot with the line that asks for its row. Ask(file, line) shoots the next frame and then says the line:
// a request the test answers with clicks found in that shot.
constexpr const char* kPlayer = R"(
limit = 600

shotSaver = SaveShot
function SaveShot()
    local asked = shot and shotAsks
    shotSaver()
    if asked then
        shotAsks = nil
        Say(asked)
    end
end
function Ask(file, line)
    Shoot(file)
    shotAsks = line
end

Step(function() return GUIVisible("menu") end, function()
    Input("0 move 1000 60")
    Shoot("start.tga")
    lookFor = 1
end)
Step(LookUntil(function() return game.mode == "yard" end, "start.tga", 1), function()
    Say("step: a new game")
    ClickOn(hammer)
end)
ToTheQuarry()
Step(function() return TrnName() == "forge_quarry" and not GUIIsModal() end, function()
    Shoot("quarry.tga")
end)
-- The glass decoy by the arrival picked up: its keys are told, once a game.
Step(Until(function() return go("apprentice", "isItem", "glass_decoy") end, function()
    if Near(Hero(), decoy, 200) and OnScreen(Screen(decoy)) then ClickOn(decoy) else WalkStep(decoy) end
end), function() Say("step: the decoy carried") end)
Step(function()
    local a = OnBridge()
    if a and not overRace then
        overRace = 1
        Say(format("step: over the race, %s, height %d", a.y > -5 and "on the deck" or "down in the race", a.y))
        Shoot("bridge.tga")
    end
    return Walk(chestLegs, 80)()
end, function() Say("step: at the chest") end)
Step(Until(function() return not go("tool_chest", "isAlive") end, function()
    ClickOn(chest)
end), function()
    Say("step: the chest broken, hud [" .. (yard.hud or "") .. "]")
    Shoot("chest_open.tga")
end)
-- The pack opened by its key, shot, and closed again.
function PackShot(file)
    Step(Until(function() return HeroGUIVis("inv") end, function() Input("0 key i") end), function()
        Shoot(%file)
    end)
    Step(Until(function() return not HeroGUIVis("inv") end, function() Input("0 key i") end), Always)
end
PackShot("pack_before.tga")
-- The tongs fly out of the chest and land on the bank: a click where the screen shows them picks them up.
-- Tongs that never come are told in a while.
Step(Until(function() return go("apprentice", "isItem", "tongs") or currentTime > at + 30 end, function()
    if not Object("tongs") then
        return
    end
    local t = go("tongs", "pos")
    if not tongsSeen then
        tongsSeen = 1
        local dx, dz = t.x - chest.x, t.z - chest.z
        Say(format("step: the tongs lie on the bank, %d from the chest", sqrt(dx * dx + dz * dz)))
    end
    t.y = t.y + 4
    if OnScreen(Screen(t)) then ClickOn(t) else WalkStep(t) end
end), function()
    Say(go("apprentice", "isItem", "tongs") and "step: the tongs in the pack" or "step: no tongs to take")
end)
-- On the way back, standing on the bridge's deck, the tongs put down from the pack: the pack opened by its key
-- and shot, and the test clicks the tongs' icon in it and then the planks in front of the apprentice ("put down
-- FILE X Y"); a click that left them hanging at the mouse is made on the planks again. Once they lie still
-- their height is said and the pack shot again, then closed.
Step(function()
    if not Walk(deckLegs, 80)() or go("apprentice", "isMoving") then
        return
    end
    if OnDeck() then
        return 1
    end
    if currentTime >= (walkAt or 0) + 1 then
        walkAt = currentTime
        local a = Hero()
        Say(format("deck: the apprentice at %d %d %d", a.x, a.y, a.z))
        ClickOn(deckLegs[2])
    end
end, function()
    local a = Hero()
    Say(format("deck: the apprentice at %d %d %d", a.x, a.y, a.z))
    leverLegs.at = 2
end)
Step(function()
    if Object("tongs") then
        return 1
    end
    if currentTime < (dropAt or 0) + 4 then
        return
    end
    dropAt = currentTime
    local a = Hero()
    dropToward = a.z < 240 and 1 or -1
    local planks = Screen({x = a.x, y = a.y, z = a.z + 50 * dropToward})
    if not go("apprentice", "isItem", "tongs") then
        Input(format("0.1 move %d %d", planks.x, planks.y))
        Input("0.1 down left")
        Input("0.1 up left")
    elseif not HeroGUIVis("inv") then
        Input("0 key i")
    else
        Ask("pack_drop.tga", format("put down pack_drop.tga %d %d", planks.x, planks.y))
    end
end, Always)
Step(function()
    local t = go("tongs", "pos")
    local still = lastTongs and abs(t.x - lastTongs.x) + abs(t.y - lastTongs.y) + abs(t.z - lastTongs.z) < 0.01
    lastTongs = t
    stillFor = still and (stillFor or 0) + 1 or 0
    return stillFor >= 10
end, function()
    local t = go("tongs", "pos")
    Say(format("step: the tongs put down, %s, height %d", t.y > -5 and "on the deck" or "down in the race", t.y))
    Shoot("pack_dropped.tga")
end)
Step(Until(function() return not HeroGUIVis("inv") end, function() Input("0 key i") end), Always)
-- Taken again by a click on them: the test looks on the planks in front of the apprentice, where they were put
-- down (the deck's width, a square and a half toward the click), for what darkened there since the pack's shot
-- before the drop ("take up BEFORE AFTER LEFT TOP RIGHT BOTTOM").
Step(function()
    if go("apprentice", "isItem", "tongs") then
        return 1
    end
    if currentTime < (takeAt or 0) + 4 or go("apprentice", "isMoving") then
        return
    end
    takeAt = currentTime
    local a = Hero()
    local left, top, right, bottom = ScreenWidth(), ScreenHeight(), 0, 0
    for _, x in {-280, -200} do
        for _, k in {10, 70} do
            local s = Screen({x = x, y = a.y, z = a.z + k * dropToward})
            left, right = min(left, s.x), max(right, s.x)
            top, bottom = min(top, s.y), max(bottom, s.y)
        end
    end
    Ask("tongs_deck.tga", format("take up pack_drop.tga tongs_deck.tga %d %d %d %d", left, top, right, bottom))
end, function() Say("step: the tongs taken back from the deck") end)
PackShot("pack_after.tga")
Step(Walk(leverLegs, 80), function()
    Say("step: by the lever, the sluice " .. (quarry.sluiceOpen and "open" or "shut"))
    SayPool("pool_before.tga")
    Shoot("pool_before.tga")
end)
-- Standing a while in the snow; saved there (A), the lever still shut.
Step(function() return currentTime > at + 2 end, function() Shoot("snow.tga") end)
SaveSlot(1, "save_a.tga")
-- The mouse over the lever: its name beside the mouse.
Step(Always, function()
    local s = Screen(lever)
    Input(format("0 move %d %d", s.x, s.y))
end)
Step(Always, function()
    local s = Screen(lever)
    Say(format("lever named at %d %d", s.x, s.y))
    Shoot("lever_name.tga")
end)
Step(Until(function() return quarry.sluiceOpen end, function() ClickOn(lever) end), function()
    Say("step: the lever pulled, hud [" .. (yard.hud or "") .. "]")
end)
Step(function() return currentTime > at + 1 end, function()
    SayPool("pool_after.tga")
    Shoot("pool_after.tga")
end)
-- Saved again (B), the lever pulled, and home by the teleport's menu.
SaveSlot(2, "save_b.tga")
Step(Always, function() Choose("forge_quarry", "menu shot") end)
Step(Until(function() return TrnName() == "forge_yard" end, function()
    if not go("apprentice", "isMoving") and not GUIIsModal() then
        if Near(Hero(), arrival, 140) then ClickOn(arrival) else WalkStep(arrival) end
    end
end), function()
    Say("step: home in the yard")
    Shoot("home.tga")
end)
-- The arrival's autosave, made two updates after it.
Step(function() return currentTime > at + 3 end, Always)
Step(Always, function() Input("0 key esc") end)
Step(Until(function() return GUIVisible("quit") end, function() Input("0 key esc") end), function()
    Input("0 move 4 300")
    Shoot("leave.tga")
    lookFor = 1
end)
-- Leave brings the start menu, where Esc asks again and Enter leaves the program.
Step(LookUntil(function() return game.mode == "title" and GUIVisible("menu") end, "leave.tga", 1),
     function() Input("0 key esc") end)
Step(function() return GUIVisible("quit") end, function() Input("0 key enter") end)
)";

// The colour of the pool in a shot, where the log's line "pool FILE X Y X Y ..." says its points show: the
// average of a small square about each point on the screen, and of those the middle one in each channel, so
// that a figure standing over one point does not colour the pool.
struct Pool {
    uint32_t water = 0;
    int points = 0;
};

Pool PoolIn(const std::string& output, const std::string& file) {
    const size_t at = output.find("pool " + file + " ");
    if (at == std::string::npos) return {};
    const size_t end = output.find('\n', at);
    std::istringstream line(
        output.substr(at + 6 + file.size(), end == std::string::npos ? end : end - at - 6 - file.size()));
    const BitmapPtr shot = LoadRgb(file.c_str());
    if (!shot) return {};
    std::vector<int> channels[3];
    int wx = 0, wy = 0;
    while (line >> wx >> wy) {
        if (wx < 4 || wy < 4 || wx >= Width(*shot) - 4 || wy >= Height(*shot) - 4) continue;
        int sum[3] = {0, 0, 0};
        for (int y = wy - 4; y <= wy + 4; ++y)
            for (int x = wx - 4; x <= wx + 4; ++x)
                for (int k = 0; k < 3; ++k) sum[k] += Channel(Pixel(*shot, x, y), 16 - 8 * k);
        for (int k = 0; k < 3; ++k) channels[k].push_back(sum[k] / 81);
    }
    Pool pool;
    pool.points = int(channels[0].size());
    if (pool.points == 0) return pool;
    for (int k = 0; k < 3; ++k) {
        std::vector<int>& c = channels[k];
        std::nth_element(c.begin(), c.begin() + c.size() / 2, c.end());
        pool.water |= uint32_t(c[c.size() / 2]) << (16 - 8 * k);
    }
    return pool;
}

// Snowflakes, in the band of the screen between the keys' line and the panels.
int Flakes(const Bitmap& shot) { return menu_choice::PalePoints(shot, {0, 180, Width(shot), Height(shot) - 180}, 200); }

// The quarry saved before and after the sluice's lever, and each save loaded by the menus in new runs of the
// program and after the other. The player's steps: a save into slot n from the save menu (F5, its nth row
// found in a shot); the save in slot n loaded from the load menu (F8) or, at the title, from the start menu's
// Load; what the quarry shows a while after a load (the sluice, the flume's fall and foam, the jet, the water,
// said and shot with the pool's points); the lever clicked for a while and whether its words came.
constexpr const char* kSaveSteps = R"(
function SaveSlot(n, file)
    Step(Until(Visible("saves"), function() Input("0 key f5") end), function()
        Input("0 move 1000 60")
        Look(%file, %n)
    end)
    Step(LookUntil(function() return GetGameInfo(SlotFile(%n)).time and not GUIVisible("saves") end, file, n),
         function() Say("step: saved into slot " .. %n) end)
end
function LoadFromTitle(n, file)
    Step(Visible("menu"), function()
        Input("0 move 1000 60")
        Look("start.tga", 3)
    end)
    Step(LookUntil(Visible("saves"), "start.tga", 3), function()
        Input("0 move 1000 60")
        Look(%file, %n)
    end)
    Step(LookUntil(function() return game.mode == "yard" end, file, n), Always)
end
function LoadInPlay(n, file)
    Step(Until(Visible("saves"), function() Input("0 key f8") end), function()
        Input("0 move 1000 60")
        Look(%file, %n)
    end)
    Step(LookUntil(Hidden("saves"), file, n), Always)
end
function SaySights(what)
    local jets = 0
    for id = 1, 200 do
        if DevFxPointEnabled(id) then
            jets = jets + 1
        end
    end
    Say(format("sights %s: in %s, sluice %s, fall %s, foam %s, jets %d", what, TrnName() or "?",
               quarry.sluiceOpen and "open" or "shut", PlacedId("flume_fall") and "running" or "gone",
               PlacedId("fall_foam") and "foaming" or "gone", jets))
    Say(format("hud %s: [%s]", what, yard.hud or ""))
end
function Settled(what, file)
    Step(function()
        return game.mode == "yard" and TrnName() and not GUIIsModal() and not GUIVisible("saves")
    end, Always)
    Step(function() return currentTime > at + 2 end, function()
        SaySights(%what)
        SayPool(%file)
        Shoot(%file)
    end)
end
function LeverTried(what)
    Step(Until(function()
        if yard.hud == Text("quarry.sluice") then
            leverSaid = 1
        end
        return currentTime > at + 3.5
    end, function() ClickOn(lever) end), function()
        Say(format("lever %s: sluice %s, said %s", %what, quarry.sluiceOpen and "open" or "shut",
                   leverSaid and "yes" or "no"))
        leverSaid = nil
    end)
end
decoy = {x = -120, y = 5, z = -430}
)";

// A new run: B from the start menu, the lever tried; then A from the load menu, the lever pulled.
constexpr const char* kLoaderBA = R"(
limit = 200
LoadFromTitle(2, "load_b.tga")
Settled("B, a new run", "pool_b.tga")
LeverTried("B")
LoadInPlay(1, "load_a.tga")
Settled("A after B", "pool_a_after_b.tga")
LeverTried("A after B")
Step(function() return currentTime > at + 1 end, function()
    SaySights("A pulled")
    SayPool("pool_a_pulled.tga")
    Shoot("pool_a_pulled.tga")
end)
Step(Always, function() Exit() end)
)";

// Another new run, on a screen of 800 x 600: A from the start menu; then B, and the autosave made at home.
constexpr const char* kLoaderAB = R"(
limit = 200
LoadFromTitle(1, "load_a.tga")
Settled("A, a new run", "pool_a.tga")
LoadInPlay(2, "load_b.tga")
Settled("B after A", "pool_b_after_a.tga")
LoadInPlay(5, "load_auto.tga")
Step(function() return TrnName() == "forge_yard" and not GUIVisible("saves") end, function()
    SaySights("the autosave")
end)
Step(Always, function() Exit() end)
)";

struct QuarryRun {
    ProgramRun run;
    std::string out;
    int rowsChosen = 0, menuClicks = 0, tongsClicks = 0, tongsPixels = 0;
};

QuarryRun PlayQuarry(const std::string& route, int width, int height) {
    player_steps::WriteGame(std::string(player_steps::kLua) + player_steps::kGame + player_steps::kWorld +
                                player_steps::kShots + player_steps::kJourney + player_steps::kQuarryJourney +
                                kQuarryPlaces + kSaveSteps + route,
                            "2.5 key enter\n", width, height);
    Eye eye{"input.txt"};
    QuarryRun played{RunProgramIn(
                         VeltraneProgram(), {}, player_steps::PlayArgs({}, width, height),
                         player_steps::SilentEnvironment(std::filesystem::current_path()), {SIGKILL},
                         [&eye](const std::string& output, std::chrono::duration<double>) { return eye(output); },
                         std::chrono::seconds(720)),
                     {}};
    played.out = played.run.output;
    played.rowsChosen = eye.rowsChosen;
    played.menuClicks = eye.chooser.clicks;
    played.tongsClicks = eye.tongsClicks;
    played.tongsPixels = eye.tongsPixels;
    for (const std::string& miss : eye.misses) played.out += "missed: " + miss + "\n";
    EXPECT_EQ(FaultLines(played.out), std::vector<std::string>{}) << played.out;
    EXPECT_FALSE(std::filesystem::exists("script_error.log")) << ScratchDirectory::Read("script_error.log");
    EXPECT_EQ(played.out.find("stopped at step"), std::string::npos) << played.out;
    return played;
}

// The lines a run said, in this order.
void ExpectInOrder(const std::string& out, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = out.find("\n" + line, at);
        ASSERT_NE(found, std::string::npos) << "missing after the lines before: " << line << "\n" << out.substr(at);
        at = found + 1;
    }
}

// The file a save keeps beside it, found in the save folder wherever the profile put it.
std::string SideFile(const std::string& name) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator("."))
        if (entry.path().filename() == name) return ScratchDirectory::Read(entry.path().string());
    return {};
}

bool Blue(uint32_t water) { return Channel(water, 0) > Channel(water, 16); }
bool Brown(uint32_t water) { return Channel(water, 16) > Channel(water, 0) + 20; }

TEST(ForgeQuarryTest, APlayerBreaksTheChestPullsTheLeverAndHisSavesComeBackAsSavedInNewRunsAndAfterAnotherLoad) {
    ScratchDirectory game;
    const QuarryRun played = PlayQuarry(kPlayer, 1024, 768);
    const std::string& out = played.out;
    ASSERT_NO_FATAL_FAILURE(ExpectInOrder(
        out,
        {"step: a new game", "step: the smith's quest taken", "arrived in forge_quarry", "step: the decoy carried",
         "step: over the race, on the deck", "step: at the chest",
         "step: the chest broken, hud [The chest bursts open: the smith's tongs!]", "step: the tongs lie on the bank",
         "step: the tongs in the pack", "step: the tongs put down, on the deck",
         "step: the tongs taken back from the deck", "step: by the lever, the sluice shut", "step: saved into slot 1",
         "step: the lever pulled, hud [The sluice gate grinds open: the pool churns brown.]", "step: saved into slot 2",
         "arrived in forge_yard", "step: home in the yard"}));
    EXPECT_EQ(played.run.exitStatus, 0) << "left by its own question: " << out;
    // The quarry's row was found in the gate's menu (the menu is shot each second until the journey starts, so
    // a loaded machine that is slow to take the first click sees the row chosen again), and the way home's row
    // in its own.
    EXPECT_GE(played.rowsChosen, 1);
    EXPECT_GE(played.menuClicks, 1);

    // Snow falls over the quarry once the apprentice is there a while, and not over the yard. A flake falls a
    // step each frame and stays where it began, so on a loaded machine, slow in frames, the flakes of a walk
    // lie spread along it and the screen holds fewer: every shot of the quarry shows more than the yard's
    // stray pale pixels, and at least one a flurry.
    int most = 0;
    for (const char* file : {"chest_open.tga", "snow.tga", "pool_after.tga", "home.tga"}) {
        const BitmapPtr shot = LoadRgb(file);
        ASSERT_TRUE(shot) << file;
        const int flakes = Flakes(*shot);
        if (std::string(file) == "home.tga") {
            EXPECT_LT(flakes, 20) << file;
        } else {
            EXPECT_GT(flakes, 20) << file;
            most = std::max(most, flakes);
        }
    }
    EXPECT_GT(most, 60);
    // The tongs' icon in the pack once they are taken, and not before: its gold rivet between grey jaws, some
    // forty pixels of it. The snow falls over the pack, and a flake's soft edge can pass for a jaw beside a
    // pixel of the rivet's colour: the hammer's handle in the hand above is left out of the look.
    // Put down on the bridge's deck they leave the pack, and lie on the planks where the test found them on
    // the screen and clicked them: they are in the pack again.
    const BitmapPtr packBefore = LoadRgb("pack_before.tga"), packDrop = LoadRgb("pack_drop.tga"),
                    packDropped = LoadRgb("pack_dropped.tga"), packAfter = LoadRgb("pack_after.tga");
    ASSERT_TRUE(packBefore && packDrop && packDropped && packAfter);
    EXPECT_LT(TongsIcons(*packBefore), 10);
    EXPECT_GE(TongsIcons(*packDrop), 30);
    EXPECT_LT(TongsIcons(*packDropped), 10);
    EXPECT_GE(TongsIcons(*packAfter), 30);
    EXPECT_GE(played.tongsClicks, 1);
    // They lie flat on the planks, not on end: two iron arms a third of a figure's height long (the apprentice
    // stands about a hundred pixels tall on the deck) and their jaws, seen from above at the camera's slant,
    // show forty pixels or more where the planks were; stood on end through the deck only the arms' two ends
    // showed, some twenty.
    EXPECT_GE(played.tongsPixels, 32);
    // The lever's name beside the mouse over it, white on a dark ground of its own over the grey stone and the
    // snow: the rows just above and below its letters, across them, dark.
    const size_t named = out.find("lever named at ");
    ASSERT_NE(named, std::string::npos) << out;
    int mouseX = 0, mouseY = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + named, "lever named at %d %d", &mouseX, &mouseY), 2);
    const BitmapPtr leverName = LoadRgb("lever_name.tga");
    ASSERT_TRUE(leverName);
    const menu_choice::Ink letters =
        menu_choice::InkIn(*leverName, 0xFFFFFF, {mouseX + 8, mouseY - 8, mouseX + 260, mouseY + 40}, 10);
    ASSERT_GT(letters.count, 60) << "the lever's name";
    int dark = 0, all = 0;
    for (const int y : {letters.box.top - 2, letters.box.bottom + 1})
        for (int x = letters.box.left; x < letters.box.right; ++x, ++all) {
            const uint32_t c = Pixel(*leverName, x, y);
            dark += std::max({c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF}) <= 0x50;
        }
    EXPECT_GT(dark, all * 9 / 10) << "the name's dark ground";
    // The pool: blue before the lever, plainly brown after it.
    const Pool before = PoolIn(out, "pool_before.tga"), after = PoolIn(out, "pool_after.tga");
    ASSERT_GE(before.points, 3) << out;
    ASSERT_GE(after.points, 3) << out;
    EXPECT_GT(Channel(before.water, 0), Channel(before.water, 16)) << std::hex << before.water;
    EXPECT_GT(Channel(after.water, 16), Channel(after.water, 0) + 20) << std::hex << after.water;

    // The saves' own files: A's kept the lever unpulled, B's and the autosave made at home kept it pulled.
    const std::string a = SideFile("save_0000.time"), b = SideFile("save_0001.time"),
                      autosave = SideFile("auto_save.time");
    ASSERT_NE(a.find("saved "), std::string::npos) << a;
    EXPECT_EQ(a.find("sluiceOpen"), std::string::npos) << a;
    EXPECT_NE(a.find("\ntold_glass_decoy 1\n"), std::string::npos) << a;
    EXPECT_NE(b.find("\nsluiceOpen 1\n"), std::string::npos) << b;
    EXPECT_NE(autosave.find("\nsluiceOpen 1\n"), std::string::npos) << autosave;

    const std::string open = "sluice open, fall gone, foam gone, jets 0";
    const std::string shut = "sluice shut, fall running, foam foaming, jets 1";
    const QuarryRun ba = PlayQuarry(kLoaderBA, 1024, 768);
    ASSERT_NO_FATAL_FAILURE(
        ExpectInOrder(ba.out, {"sights B, a new run: in forge_quarry, " + open, "lever B: sluice open, said no",
                               "sights A after B: in forge_quarry, " + shut, "lever A after B: sluice open, said yes",
                               "sights A pulled: in forge_quarry, " + open}));
    // The decoy's keys were told in the game saved: a new run's load does not tell them again.
    EXPECT_EQ(ba.out.find("\nhud B, a new run: [Glass decoy"), std::string::npos) << ba.out;
    EXPECT_NE(ba.out.find("\nhud B, a new run: ["), std::string::npos) << ba.out;
    const Pool bNew = PoolIn(ba.out, "pool_b.tga"), aAfterB = PoolIn(ba.out, "pool_a_after_b.tga"),
               aPulled = PoolIn(ba.out, "pool_a_pulled.tga");
    ASSERT_GE(bNew.points, 3) << ba.out;
    ASSERT_GE(aAfterB.points, 3) << ba.out;
    ASSERT_GE(aPulled.points, 3) << ba.out;
    EXPECT_TRUE(Brown(bNew.water)) << std::hex << bNew.water;
    EXPECT_TRUE(Blue(aAfterB.water)) << std::hex << aAfterB.water;
    EXPECT_TRUE(Brown(aPulled.water)) << std::hex << aPulled.water;

    const QuarryRun ab = PlayQuarry(kLoaderAB, 800, 600);
    ASSERT_NO_FATAL_FAILURE(ExpectInOrder(
        ab.out, {"sights A, a new run: in forge_quarry, " + shut, "sights B after A: in forge_quarry, " + open,
                 "sights the autosave: in forge_yard, sluice open"}));
    const Pool aNew = PoolIn(ab.out, "pool_a.tga"), bAfterA = PoolIn(ab.out, "pool_b_after_a.tga");
    ASSERT_GE(aNew.points, 3) << ab.out;
    ASSERT_GE(bAfterA.points, 3) << ab.out;
    EXPECT_TRUE(Blue(aNew.water)) << std::hex << aNew.water;
    EXPECT_TRUE(Brown(bAfterA.water)) << std::hex << bAfterA.water;
}

// ---- the arrival ----

// A new game to the quarry as above; on arrival, once no window waits, where the stone thrower stands on the
// screen (the box from his feet to his head), said, with a shot.
constexpr const char* kArrival = R"(
limit = 300
Step(function() return GUIVisible("menu") end, function()
    Input("0 move 1000 60")
    Shoot("start.tga")
    lookFor = 1
end)
Step(LookUntil(function() return game.mode == "yard" end, "start.tga", 1), function() ClickOn(hammer) end)
ToTheQuarry()
Step(function() return TrnName() == "forge_quarry" and not GUIIsModal() end, Always)
Step(Always, function()
    local p = go("stone_thrower", "pos")
    local feet, head = Screen(p), Screen({x = p.x, y = p.y + 170, z = p.z})
    Say(format("thrower at %d %d to %d %d", feet.x, feet.y, head.x, head.y))
    Input("0 move 4 300")
    Shoot("arrival.tga")
end)
-- Off the ground of the way home to the west, then a click on the ground as far east of it: the walk crosses
-- that ground on its way and goes on to the click, with no menu of the way home.
westOfHome, eastOfHome = {x = -190, z = -560}, {x = 190, z = -560}
function Reach(target)
    if Near(Hero(), target, 40) and not go("apprentice", "isMoving") then
        return 1
    end
    if GUIIsModal() then
        Say("crossing: the way home's menu opened")
        Input("0 key esc")
        return 1
    end
    if currentTime >= (walkAt or 0) + 1.5 and not go("apprentice", "isMoving") then
        walkAt = currentTime
        WalkStep(target)
    end
end
Step(function() return Reach(westOfHome) end, function()
    walkAt = currentTime
    WalkStep(eastOfHome)
end)
Step(function() return Reach(eastOfHome) end, function()
    local p = Hero()
    Say(format("crossing: stopped at %d %d", p.x, p.z))
end)
Step(Always, function() Exit() end)
)";

struct ScreenSize {
    int width, height;
};

class ForgeQuarryArrivalTest : public ::testing::TestWithParam<ScreenSize> {};

// The HUD's buttons at the bottom right (the save, load, options and hero buttons: 874..1014 x 558..696 of the
// 1024 x 768 design screen) must leave the thrower free to be seen and clicked as the apprentice arrives.
TEST_P(ForgeQuarryArrivalTest, TheHudsButtonsLeaveTheStoneThrowerInSightOnArrival) {
    const ScreenSize size = GetParam();
    ScratchDirectory game;
    player_steps::WriteGame(std::string(player_steps::kLua) + player_steps::kGame + player_steps::kWorld +
                                player_steps::kShots + player_steps::kJourney + player_steps::kQuarryJourney + kArrival,
                            "2.5 key enter\n", size.width, size.height);
    Eye eye{"input.txt"};
    const ProgramRun run = RunProgramIn(
        VeltraneProgram(), {}, player_steps::PlayArgs({}, size.width, size.height),
        player_steps::SilentEnvironment(std::filesystem::current_path()), {SIGKILL},
        [&eye](const std::string& output, std::chrono::duration<double>) { return eye(output); },
        std::chrono::seconds(400));
    const std::string& out = run.output;
    EXPECT_EQ(FaultLines(out), std::vector<std::string>{}) << out;
    ASSERT_EQ(out.find("stopped at step"), std::string::npos) << out;
    const size_t at = out.find("thrower at ");
    ASSERT_NE(at, std::string::npos) << out;
    int feetX = 0, feetY = 0, headX = 0, headY = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "thrower at %d %d to %d %d", &feetX, &feetY, &headX, &headY), 4) << out;
    // His box on the screen (rows from the top, as clicks take them), about a third as wide as high.
    const int top = std::min(feetY, headY), bottom = std::max(feetY, headY);
    const int half = std::max(8, (bottom - top) / 6);
    const int left = std::min(feetX, headX) - half, right = std::max(feetX, headX) + half;
    EXPECT_TRUE(left >= 0 && right <= size.width && top >= 0 && bottom <= size.height)
        << "on the screen: " << left << " " << top << " " << right << " " << bottom;
    const int hudLeft = 874 * size.width / 1024, hudTop = 558 * size.height / 768;
    const int hudRight = 1014 * size.width / 1024, hudBottom = 696 * size.height / 768;
    EXPECT_TRUE(right <= hudLeft || left >= hudRight || bottom <= hudTop || top >= hudBottom)
        << "under the HUD's buttons: " << left << " " << top << " " << right << " " << bottom;
    EXPECT_TRUE(LoadRgb("arrival.tga")) << out;

    // A click beyond the ground of the way home takes him across it to the click; only stopping on it opens
    // its menu.
    EXPECT_EQ(out.find("crossing: the way home's menu opened"), std::string::npos) << out;
    const size_t crossed = out.find("crossing: stopped at ");
    ASSERT_NE(crossed, std::string::npos) << out;
    int x = 0, z = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + crossed, "crossing: stopped at %d %d", &x, &z), 2) << out;
    EXPECT_LT(std::abs(x - 190) + std::abs(z + 560), 80) << out;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ForgeQuarryArrivalTest, ::testing::Values(ScreenSize{1024, 768}, ScreenSize{800, 600}),
                         [](const ::testing::TestParamInfo<ScreenSize>& size) {
                             return std::to_string(size.param.width) + "x" + std::to_string(size.param.height);
                         });

}  // namespace
