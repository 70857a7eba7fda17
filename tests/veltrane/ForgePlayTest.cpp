// The Quiet Forge played from the start menu to its end by replayed input alone, in two runs of the program:
// keys, and clicks on what the test finds in a shot of the screen (a window by its brass frame, its buttons
// by their outlines, a teleport menu's rows by their colour), or on a place of the world the player script
// looks up. The player script reads the game to know when to act and where to look; it changes nothing.
// Each step says in the log what it saw, and the test checks those lines in order and the shots taken there.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MenuChoice.h"
#include "PlayerSteps.h"
#include "ProgramRun.h"
#include "TitlePicture.h"
#include "graphics/BitmapOps.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"

namespace {

using title::BitmapPtr;
using title::kHeight;
using title::kWidth;
using title::LoadRgb;

// ---- the test's eye -----------------------------------------------------------------------------------

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;  // screen pixels, y down; right and bottom excluded
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

using menu_choice::Near;

// The windows' brass frame, and the outline of a button: dark brown, or pale gold while the mouse is on it.
bool FrameColour(uint32_t c) { return Near(c, 0xAC7639, 22); }
bool ButtonEdge(uint32_t c) { return Near(c, 0x684D2E, 10) || Near(c, 0xFBD38B, 16); }

struct Run {
    int y, left, right;
};

// The horizontal runs, at least `least` pixels long, of the colour within the box; gaps of up to `bridge`
// pixels (something small drawn over an edge) are passed over.
std::vector<Run> RunsOf(const Bitmap& shot, Box box, bool (*colour)(uint32_t), int least, int bridge) {
    std::vector<Run> runs;
    const int right = std::min(box.right, kWidth);
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, kHeight); ++y) {
        int start = -1, last = -1;
        for (int x = std::max(box.left, 0); x <= right; ++x) {
            const bool in = x < right && colour(fixtures::PixelAt(shot, uint32_t(x), uint32_t(y)));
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

bool SameSpan(const Run& a, const Run& b, int slack) {
    return std::abs(a.left - b.left) <= slack && std::abs(a.right - b.right) <= slack;
}

// The framed windows whole on the screen: a run of brass along the top and one of the same span along the
// bottom, at least 100 pixels apart, with the window's dark inside between them. A window partly covered by
// another has no whole edge. The runs are read twice: passing over small gaps (something drawn across an
// edge), and whole, for two windows a few pixels apart (the task list beside the question to leave), whose
// edges the first reading joins into one.
std::vector<Box> Windows(const Bitmap& shot) {
    std::vector<Run> runs = RunsOf(shot, {0, 0, kWidth, kHeight}, FrameColour, 200, 16);
    const std::vector<Run> whole = RunsOf(shot, {0, 0, kWidth, kHeight}, FrameColour, 200, 1);
    runs.insert(runs.end(), whole.begin(), whole.end());
    std::vector<Box> windows;
    for (const Run& top : runs) {
        const Run* bottom = nullptr;
        for (const Run& other : runs)
            if (other.y >= top.y + 100 && SameSpan(top, other, 3)) bottom = &other;
        if (!bottom) continue;
        const Box box{top.left, top.y, top.right, bottom->y + 1};
        const int midX = (box.left + box.right) / 2, midY = (box.top + box.bottom) / 2;
        if (FrameColour(fixtures::PixelAt(shot, uint32_t(midX), uint32_t(midY)))) continue;
        const bool known = std::any_of(windows.begin(), windows.end(), [&](const Box& w) {
            return std::abs(w.left - box.left) <= 3 && std::abs(w.right - box.right) <= 3 &&
                   std::abs(w.bottom - box.bottom) <= 12 && std::abs(w.top - box.top) <= 12;
        });
        if (!known) windows.push_back(box);
    }
    return windows;
}

// The window a player reads first: the smallest of them (a question or a note stands over a larger one).
bool TopWindow(const Bitmap& shot, Box* window) {
    const std::vector<Box> windows = Windows(shot);
    if (windows.empty()) return false;
    *window = *std::min_element(windows.begin(), windows.end(), [](const Box& a, const Box& b) {
        return a.Width() * a.Height() < b.Width() * b.Height();
    });
    return true;
}

// The buttons inside a window, in reading order: an outline's top edge and its bottom edge of the same span
// 20 to 80 pixels below it.
std::vector<Box> Buttons(const Bitmap& shot, const Box& window) {
    const Box inside{window.left + 12, window.top + 12, window.right - 12, window.bottom - 4};
    std::vector<Run> edges;
    for (const Run& run : RunsOf(shot, inside, ButtonEdge, 50, 2)) {
        // Rows of one edge together: the first stands for them.
        const bool continues = std::any_of(edges.begin(), edges.end(),
                                           [&](const Run& e) { return SameSpan(e, run, 2) && run.y - e.y <= 3; });
        if (!continues) edges.push_back(run);
    }
    std::vector<Box> buttons;
    std::vector<bool> used(edges.size(), false);
    for (size_t i = 0; i < edges.size(); ++i) {
        if (used[i]) continue;
        for (size_t j = i + 1; j < edges.size(); ++j) {
            const int gap = edges[j].y - edges[i].y;
            if (used[j] || gap < 20 || gap > 80 || !SameSpan(edges[i], edges[j], 3)) continue;
            used[i] = used[j] = true;
            buttons.push_back({edges[i].left, edges[i].y, edges[i].right, edges[j].y + 1});
            break;
        }
    }
    std::sort(buttons.begin(), buttons.end(), [](const Box& a, const Box& b) {
        return a.top + 8 < b.top || (std::abs(a.top - b.top) <= 8 && a.left < b.left);
    });
    return buttons;
}

std::vector<Box> TopButtons(const Bitmap& shot) {
    Box window;
    return TopWindow(shot, &window) ? Buttons(shot, window) : std::vector<Box>{};
}

// The buttons of the leftmost framed window (a shop, left of the pack it opened with).
std::vector<Box> LeftButtons(const Bitmap& shot) {
    const std::vector<Box> windows = Windows(shot);
    if (windows.empty()) return {};
    return Buttons(shot, *std::min_element(windows.begin(), windows.end(),
                                           [](const Box& a, const Box& b) { return a.left < b.left; }));
}

// The lowest of the HUD's buttons at the bottom right, which stand in no frame: its outline's bottom edge,
// the lowest edge there, and the top edge of the same span 20 to 80 pixels above it. (A button above it may have
// lost an edge to its picture's scaling: the lowest is found from the bottom up.)
std::vector<Box> HudButtons(const Bitmap& shot) {
    const std::vector<Run> edges =
        RunsOf(shot, {kWidth - 188, kHeight - 248, kWidth - 12, kHeight - 4}, ButtonEdge, 50, 2);
    if (edges.empty()) return {};
    const Run bottom =
        *std::max_element(edges.begin(), edges.end(), [](const Run& a, const Run& b) { return a.y < b.y; });
    const Run* top = nullptr;
    for (const Run& run : edges)
        if (bottom.y - run.y >= 20 && bottom.y - run.y <= 80 && SameSpan(run, bottom, 3) && (!top || run.y > top->y))
            top = &run;
    if (!top) return {};
    return {{bottom.left, top->y, bottom.right, bottom.y + 1}};
}

// The "+" signs at the right of the window on top, from the top: a box round each glyph's ink.
bool Ink(uint32_t c) { return Near(c, 0xFFE6BF, 30); }
std::vector<Box> PlusSigns(const Bitmap& shot) {
    Box window;
    if (!TopWindow(shot, &window)) return {};
    std::vector<Box> signs;
    for (const Run& run :
         RunsOf(shot, {window.left + window.Width() * 3 / 4, window.top + 12, window.right - 12, window.bottom - 12},
                Ink, 1, 0)) {
        if (!signs.empty() && run.y <= signs.back().bottom + 2) {
            signs.back().bottom = run.y + 1;
            signs.back().left = std::min(signs.back().left, run.left);
            signs.back().right = std::max(signs.back().right, run.right);
            continue;
        }
        signs.push_back({run.left, run.y, run.right, run.y + 1});
    }
    return signs;
}

// The rows of a list in the window on top, by their round bullets: a box over each row's words, right of its
// bullet.
bool TagColour(uint32_t c) { return Near(c, 0xE0A040, 16); }
std::vector<Box> TaggedRows(const Bitmap& shot) {
    Box window;
    if (!TopWindow(shot, &window)) return {};
    std::vector<Box> rows;
    for (const Run& run :
         RunsOf(shot, {window.left + 12, window.top + 12, window.left + 80, window.bottom - 12}, TagColour, 4, 0)) {
        if (run.right - run.left > 14) continue;  // an outline, not a bullet
        if (!rows.empty() && run.y <= rows.back().bottom + 8) {
            rows.back().bottom = run.y;
            continue;
        }
        rows.push_back({run.right + 10, run.y, run.right + 110, run.y});
    }
    return rows;
}

// Keys struck one after another while a game loads, as an impatient hand strikes them.
constexpr const char* kMash = "0.05 key space\n0.05 key enter\n0.05 key i\n0.05 key t\n0.05 key f5\n0.05 key esc\n";

// Reads the log as it grows: a line "look FILE button N [mash]" gets a click on the Nth button (from 1; from
// the last, -1, when negative) of the window over the others in that shot (and, with mash, keys struck right
// after); "left" in place of "button" looks in the leftmost window, "hud" at the HUD's lowest button, "row" at the
// Nth bulleted row of the window on top, "plus" at its Nth "+" sign; a line "menu shot FILE"
// a click on a teleport menu's destination row. A look that finds nothing is kept in misses, and the player
// script looks again. Answers false, so that it stands as a run's signal condition.
struct Eye {
    std::string replay;
    size_t read = 0;
    menu_choice::Chooser chooser{"input.txt"};
    std::vector<std::string> misses;
    bool operator()(const std::string& output) {
        chooser(output);
        menu_choice::ForNewLines(output, "\nlook ", read, [this](const std::string& request) {
            std::istringstream line(request);
            std::string file, kind, extra;
            int n = 0;
            line >> file >> kind >> n >> extra;
            const BitmapPtr shot = LoadRgb(file.c_str());
            std::vector<Box> buttons;
            if (shot && kind == "button") buttons = TopButtons(*shot);
            if (shot && kind == "left") buttons = LeftButtons(*shot);
            if (shot && kind == "hud") buttons = HudButtons(*shot);
            if (shot && kind == "row") buttons = TaggedRows(*shot);
            if (shot && kind == "plus") buttons = PlusSigns(*shot);
            const int index = n < 0 ? int(buttons.size()) + n : n - 1;
            if (index < 0 || index >= int(buttons.size())) {
                misses.push_back(request + ": " + std::to_string(buttons.size()) + " buttons");
                return;
            }
            const Box& b = buttons[size_t(index)];
            std::ofstream out(replay, std::ios::app);
            out << "0.1 move " << (b.left + b.right) / 2 << ' ' << (b.top + b.bottom) / 2
                << "\n0.1 down left\n0.1 up left\n";
            if (extra == "mash") out << kMash;
        });
        return false;
    }
};

// ---- the player -------------------------------------------------------------------------------------

// What both runs start with: the game under the player and its journey (PlayerSteps.h), and what the HUD and
// the location show.
constexpr const char* kBase = R"(
-- The medkits and the batteries the HUD says the apprentice carries.
function HudCounts()
    return (GUIObjText("hud", "medkits") or "") .. " " .. (GUIObjText("hud", "batteries") or "")
end
-- Toward the smith until he shows well inside the screen, then a click on him: the apprentice walks up and
-- talks; done once his words are up.
TalkToSmith = TalkTo("smith", function() return GUIVisible("text_view") end)
-- The smith's windows read and closed by Enter, a second apart, until none is up; his shop, should the list
-- open it, and the pack beside it closed by the key I.
function HearTheSmith()
    if currentTime < (enterAt or 0) + 1 then
        return
    end
    enterAt = currentTime
    if GUIVisible("text_view") or GUIVisible("actor_list") then
        if GUIVisible("text_view") then
            Say("the smith speaks, quest " .. QuestWord())
        end
        Input("0 key enter")
    elseif GUIVisible("shop") or HeroGUIVis("inv") then
        Input("0 key i")
    else
        return 1
    end
end
-- The smith's list of services, his texts before it read and closed by Enter.
function SmithsServices()
    if GUIVisible("actor_list") then
        return 1
    end
    if GUIVisible("text_view") then
        if currentTime >= (enterAt or 0) + 1 then
            enterAt = currentTime
            Input("0 key enter")
        end
        return
    end
    TalkToSmith()
end
-- Two clicks on the ground, the second as soon as the first has the apprentice walking; done once he stands
-- where the second sent him.
function TwoClicks()
    local p = Hero()
    firstAt = {x = p.x - 100, z = p.z}
    secondAt = {x = p.x - 100, z = p.z + 100}
    clicks = 1
    ClickToward(firstAt)
end
function TwoClicksWalked()
    if clicks == 1 and go("apprentice", "isMoving") then
        clicks = 2
        ClickToward(secondAt)
        return
    end
    return clicks == 2 and not go("apprentice", "isMoving") and Near(Hero(), secondAt, 60)
end
function QuestWord()
    local state = QuestState("data\\quests\\relight_forge.txt") or {}
    if state.complete then
        return "complete"
    elseif state.glory then
        return "in glory"
    elseif state.taken then
        return "taken"
    end
    return "offered"
end
function Saved(n)
    return yard.hud == format(Text("saves.saved"), n)
end
)";

// The first run: the menu's messages (Continue with no save, a free slot in the load menu), a new game, Esc
// in play, the hammer and the medkits, the quest from the smith, a save into the first slot, the gate, the
// hound killed and what it left taken, the coal, the way home from the path, the slot saved over (its question
// answered), and Esc again to leave.
constexpr const char* kFirstRun = R"(
limit = 420
hammer = {x = 120, y = 15, z = 260}
medkits = {x = 160, y = 5, z = 120}
coal = {x = 40, y = 0, z = 120}
arrival = {x = 0, y = 0, z = -360}

Step(Visible("menu"), function()
    Say("step: the start menu")
    Input("0 move 1000 60")
end)
Step(Always, function() Look("start.tga", "button -4") end)
Step(LookUntil(Visible("note"), "start.tga", "button -4"), function()
    Say("note: " .. (GUIObjText("note", "text") or ""))
    Look("no_save.tga", "button 1")
end)
Step(LookUntil(Hidden("note"), "no_save.tga", "button 1"), function()
    Input("0 move 1000 60")
    Look("menu2.tga", "button -3")
end)
Step(LookUntil(Visible("saves"), "menu2.tga", "button -3"), function()
    Input("0 move 1000 60")
    Look("load_free.tga", "button 1")
end)
Step(LookUntil(Visible("note"), "load_free.tga", "button 1"), function()
    Say("note: " .. (GUIObjText("note", "text") or ""))
    Look("free_slot.tga", "button 1")
end)
Step(LookUntil(Hidden("note"), "free_slot.tga", "button 1"), function()
    Input("0 move 1000 60")
    -- The saves window's last button: Close.
    Look("load_close.tga", "button 6")
end)
Step(LookUntil(Hidden("saves"), "load_close.tga", "button 6"), function()
    Input("0 move 1000 60")
    Look("menu3.tga", "button -5")
end)
Step(LookUntil(function() return game.mode ~= "title" end, "menu3.tga", "button -5"), function()
    Input("0.5 key space")
end)
Step(function() return game.mode == "yard" end, function()
    Say("step: in the yard")
    Input("0 key esc")
end)
Step(Until(Visible("quit"), function() Input("0 key esc") end), function()
    Say("step: asked whether to leave")
    Look("esc.tga", "button 2")
end)
Step(LookUntil(Hidden("quit"), "esc.tga", "button 2"), function()
    Say("step: stayed")
    Shoot("stayed.tga")
    ClickOn(hammer)
end)
Step(Until(function() return go("apprentice", "isItem", "hammer") end, function() ClickOn(hammer) end), function()
    ClickOn(medkits)
end)
Step(Until(function() return go("apprentice", "isItem", "medkit") end, function()
    if Near(Hero(), medkits, 200) then ClickOn(medkits) else WalkStep(medkits) end
end), function() Say("step: the hammer and the medkits taken") end)
Step(TalkToSmith, Always)
Step(HearTheSmith, function() Say("step: heard the smith, quest " .. QuestWord()) end)
-- His shop, the first of his services: closed by its button, then by Esc; two clicks on the ground right after
-- each walk the apprentice.
Step(SmithsServices, function()
    Input("0 move 1000 60")
    Look("services.tga", "row 1")
end)
Step(LookUntil(Visible("shop"), "services.tga", "row 1"), function()
    Say("step: the shop is open")
    Input("0 move 1000 60")
    Look("shop.tga", "left 1")
end)
Step(LookUntil(Hidden("shop"), "shop.tga", "left 1"), function()
    Say("step: the shop closed by its button, the pack " .. (HeroGUIVis("inv") and "open" or "closed"))
    TwoClicks()
end)
Step(TwoClicksWalked, function() Say("step: both clicks walked") end)
Step(SmithsServices, function()
    Input("0 move 1000 60")
    Look("services2.tga", "row 1")
end)
Step(LookUntil(Visible("shop"), "services2.tga", "row 1"), function() Input("0 key esc") end)
Step(Hidden("shop"), function()
    Say("step: the shop closed by Esc, the pack " .. (HeroGUIVis("inv") and "open" or "closed") ..
        (GUIVisible("quit") and ", asked to leave" or ""))
    TwoClicks()
end)
Step(TwoClicksWalked, function() Say("step: both clicks walked") end)
Step(Always, function() Input("0 key f5") end)
Step(Until(Visible("saves"), function() Input("0 key f5") end), function()
    Input("0 move 1000 60")
    Look("save_free.tga", "button 1")
end)
Step(LookUntil(function() return Saved(1) end, "save_free.tga", "button 1"), function()
    Say("step: saved into slot 1")
    BeginGateWalk()
end)
-- To the gate, round the fence's south end: a click a leg, each when the apprentice has stopped. The gate's
-- ground sends him through it; the test chooses the path in its menu, and no click goes to the ground while
-- he waits there.
Step(function()
    return GateLeg(function()
        if currentTime >= (saidAt or 0) + 5 then
            saidAt = currentTime
            Say(format("at the gate's menu, %.0f %.0f", Hero().x, Hero().z))
        end
    end)
end, function()
    Say("step: on the path")
    Shoot("path.tga")
    againEvery = 0.5
    onPath = Objects()
end)
-- The hound: walked up to and struck until it lies still.
Step(HoundStruckDown, function()
    Say("step: the hound is dead")
    againEvery = 1
end)
-- What the hound left: a thing on the path that was not there before, seen on the screen and clicked until
-- the apprentice has taken it.
Step(function() return currentTime > at + 1.5 end, function()
    local now = Objects()
    for id, _ in now do
        if not onPath[id] and id ~= CodeName("hound") then
            drop = id
        end
    end
    if drop then
        local p, s = go(drop, "pos"), Screen(go(drop, "pos"))
        Say(format("step: the hound's drop lies at %d %d %d", p.x, p.y, p.z))
        Say(format("drop on the screen %d %d", s.x, s.y))
    end
end)
Step(Until(function() return drop and not Objects()[drop] end, function()
    if drop and Objects()[drop] then
        ClickOn(go(drop, "pos"))
    end
end), Always)
-- The HUD counts what the pack holds once the frame's GUI has run.
Step(function() return currentTime > at + 1 end, function()
    Say("step: the hound's drop taken, " .. (go("apprentice", "isItem", "tongs") and "the tongs" or "no tongs") ..
        " in the pack")
end)
-- The level the kill brought: the characteristics by the key C, a point spent on strength by its button, and
-- the window again by the HUD's button.
Step(function() return FreePoints() end, function()
    pointsWere = FreePoints()
    Say(format("step: points to spend after the kill: %d", pointsWere))
    Input("0 key c")
end)
Step(function() return HeroGUIVis("char") end, function()
    strengthWas = GUIObjText("characteristics", "strength")
    Input("0 move 1000 60")
    Look("char.tga", "plus 1")
end)
Step(LookUntil(function() return GUIObjText("characteristics", "strength") ~= strengthWas end, "char.tga",
               "plus 1"), function()
    local spent = tonumber(GUIObjText("characteristics", "strength")) == tonumber(strengthWas) + 1 and
                      (FreePoints() or 0) == pointsWere - 1
    Say(format("step: %s - strength %s to %s, %d points left", spent and "one point spent on strength" or "no point spent",
               strengthWas, GUIObjText("characteristics", "strength"), FreePoints() or 0))
    Input("0 key c")
end)
Step(function() return not HeroGUIVis("char") end, function()
    Input("0 move 1000 60")
    Look("hud.tga", "hud 1")
end)
Step(LookUntil(function() return HeroGUIVis("char") end, "hud.tga", "hud 1"), function()
    Say("step: the characteristics from the HUD")
    Shoot("char_hud.tga")
    Input("0 key c")
end)
Step(function() return not HeroGUIVis("char") end, Always)
Step(Until(function() return go("apprentice", "isItem", "coal") end, function()
    if Near(Hero(), coal, 140) then ClickOn(coal) elseif not go("apprentice", "isMoving") then WalkStep(coal) end
end), function()
    Say("step: the coal taken, quest " .. QuestWord())
    choosing = "forge_path"
end)
-- Back onto the ground he arrived on: the way home's menu, where the test chooses the yard.
Step(Until(function() return TrnName() == "forge_yard" end, function()
    StepBackOnto(arrival)
end), function()
    Say("step: home in the yard")
    Shoot("home.tga")
end)
Step(Always, function() Input("0 key f5") end)
Step(Until(Visible("saves"), function() Input("0 key f5") end), function()
    Input("0 move 1000 60")
    Look("save_over.tga", "button 1")
end)
Step(LookUntil(Visible("overwrite"), "save_over.tga", "button 1"), function()
    Say("asked: " .. (GUIObjText("overwrite", "question") or ""))
    Look("overwrite.tga", "button 1")
end)
Step(LookUntil(function() return Saved(1) end, "overwrite.tga", "button 1"), function()
    Say("step: saved over slot 1")
    Input("0 key esc")
end)
Step(Until(Visible("quit"), function() Input("0 key esc") end), function()
    Say("step: leaving")
    Look("leave.tga", "button 1")
end)
-- Leave brings the start menu, where Esc asks again and Enter leaves the program.
Step(LookUntil(function() return game.mode == "title" and GUIVisible("menu") end, "leave.tga", "button 1"),
     function() Input("0 key esc") end)
Step(function() return GUIVisible("quit") end, function() Input("0 key enter") end)
)";

// The second run: the slot loaded from the start menu, keys struck all through the load, whatever they opened
// closed again; the coal handed in to the smith, the forge lit, the end, the menu with the best times; Esc
// there, and Leave.
constexpr const char* kSecondRun = R"(
limit = 330
Step(Visible("menu"), function()
    Say("step: the start menu again")
    Input("0 move 1000 60")
    Look("menu_b.tga", "button -3")
end)
Step(LookUntil(Visible("saves"), "menu_b.tga", "button -3"), function()
    Say("autosave row [" .. (GUIObjText("saves", "auto") or "") .. "]")
    Look("load_list.tga", "button 1 mash")
end)
Step(function() return game.mode == "yard" end, function()
    loadedAt = currentTime
end)
Step(function() return currentTime >= loadedAt + 1.5 end, function()
    Say(format("step: the game runs after the load, in %s, quest %s", TrnName() or "?", QuestWord()))
    Shoot("mashed.tga")
end)
-- Whatever the keys opened, closed as a player closes it; the question to leave by Esc, its Stay (the windows
-- the keys opened may stand close beside it, where the test's eye would take their frames for one).
Step(function()
    if currentTime < (closeAt or 0) + 1.5 then
        return
    end
    closeAt = currentTime
    if GUIVisible("quit") then
        Input("0 key esc")
    elseif GUIVisible("saves") then
        Look("mashed_saves.tga", "button 6")
    elseif HeroGUIVis("inv") then
        Input("0 key i")
    elseif GUIVisible("tasks") then
        Input("0 key t")
    else
        return 1
    end
end, function() Say("step: the windows closed") end)
-- From the gate round the fence's south end toward the smith, a leg at a time.
homeLegs = {{x = -800, z = 0}, {x = -450, z = -40}, {x = -100, z = -140}, {x = 400, z = 200}}
leg = 1
Step(function()
    if leg == getn(homeLegs) and Near(Hero(), homeLegs[leg], 100) then
        return 1
    end
    if leg < getn(homeLegs) and Near(Hero(), homeLegs[leg], 60) then
        leg = leg + 1
        WalkStep(homeLegs[leg])
    elseif currentTime >= (clickedAt or 0) + 1 and not go("apprentice", "isMoving") then
        clickedAt = currentTime
        WalkStep(homeLegs[leg])
    end
end, Always)
Step(TalkToSmith, Always)
Step(HearTheSmith, function() Say("step: handed in, quest " .. QuestWord()) end)
Step(function() return yard.forgeLit end, function() Say("step: the forge is lit") end)
-- Asked whether to end the tale: not yet, and a save first; asked again, and ended.
Step(Visible("quit"), function()
    Say("step: asked to end the tale")
    Look("end_ask.tga", "button 2")
end)
Step(LookUntil(Hidden("quit"), "end_ask.tga", "button 2"), function()
    Say("step: not yet")
    Input("0 key f5")
end)
Step(Visible("saves"), function()
    Say("step: the save menu, the game going on in " .. (TrnName() or "?"))
    Input("0 key esc")
end)
Step(Visible("quit"), function()
    Say("step: asked again")
    Look("end_ask_again.tga", "button 1")
end)
Step(LookUntil(function() return game.mode ~= "yard" end, "end_ask_again.tga", "button 1"), Always)
Step(function() return menu.ending and currentTime > menu.ending.from + 1.5 end, function()
    Say("step: the end's words")
    Shoot("end.tga")
end)
Step(Always, function() Input("0 key enter") end)
Step(function() return game.mode == "title" and GUIVisible("menu") end, function()
    Say("menu best [" .. (GUIObjText("menu", "best") or "") .. "]")
    Input("0 move 1000 60")
    Shoot("again.tga")
end)
Step(Always, function() Input("0 key esc") end)
Step(Until(Visible("quit"), function() Input("0 key esc") end), function()
    Say("step: leaving")
    Look("leave_b.tga", "button 1")
end)
Step(LookUntil(function() return nil end, "leave_b.tga", "button 1"), Always)
)";

struct Played {
    ProgramRun run;
    std::vector<std::string> misses;
    int rowsChosen = 0;  // teleport menus' rows found in a shot and clicked
};

Played Play(const std::string& route, const std::string& replay) {
    ScratchDirectory::Write("play.lua", std::string(player_steps::kLua) + player_steps::kGame + player_steps::kWorld +
                                            player_steps::kShots + player_steps::kJourney + kBase + route);
    ScratchDirectory::Write("input.txt", replay);
    Played played;
    Eye eye{"input.txt"};
    played.run = RunProgramIn(
        VeltraneProgram(), {}, player_steps::PlayArgs(),
        player_steps::SilentEnvironment(std::filesystem::current_path()), {SIGKILL},
        [&eye](const std::string& output, std::chrono::duration<double>) { return eye(output); },
        std::chrono::seconds(420));
    played.misses = eye.misses;
    played.rowsChosen = eye.chooser.clicks;
    return played;
}

// What a shot must show: the window on top with this many buttons, the first two side by side (a question)
// or not; -1 for no window at all.
struct Shown {
    const char* shot;
    int buttons;
    bool sideBySide;
};

struct Expected {
    const char* line;  // the log's line (its start), after the line before
    Shown shown;       // and the shot taken there; a null shot checks none
};

void ExpectShown(const Shown& shown, const std::string& output) {
    if (!shown.shot) return;
    const BitmapPtr shot = LoadRgb(shown.shot);
    ASSERT_TRUE(shot) << shown.shot << "\n" << output;
    Box window;
    if (shown.buttons < 0) {
        EXPECT_FALSE(TopWindow(*shot, &window))
            << shown.shot << ": a window is up at " << window.left << " " << window.top;
        return;
    }
    ASSERT_TRUE(TopWindow(*shot, &window)) << shown.shot << ": no framed window";
    const std::vector<Box> buttons = Buttons(*shot, window);
    EXPECT_EQ(int(buttons.size()), shown.buttons) << shown.shot;
    if (buttons.size() >= 2) {
        EXPECT_EQ(std::abs(buttons[0].top - buttons[1].top) <= 8, shown.sideBySide) << shown.shot;
    }
    // Its text: the windows' light ink inside the frame.
    int ink = 0;
    for (int y = window.top; y < window.bottom; ++y)
        for (int x = window.left; x < window.right; ++x)
            ink += Near(fixtures::PixelAt(*shot, uint32_t(x), uint32_t(y)), 0xFFE6BF, 30);
    EXPECT_GT(ink, 60) << shown.shot << ": its text";
}

// The log's lines in order, each with its shot checked.
void ExpectSteps(const Played& played, const std::vector<Expected>& steps) {
    // The looks that found no button (the player looked again) go with any failure's message.
    std::string out = played.run.output;
    for (const std::string& miss : played.misses) out += "missed: " + miss + "\n";
    EXPECT_EQ(FaultLines(out), std::vector<std::string>{}) << out;
    EXPECT_EQ(out.find("stopped at step"), std::string::npos) << out;
    size_t at = 0;
    for (const Expected& step : steps) {
        const size_t found = out.find(std::string("\n") + step.line, at);
        ASSERT_NE(found, std::string::npos) << "missing after the steps before: " << step.line << "\n"
                                            << out.substr(at);
        at = found + 1;
        ExpectShown(step.shown, out);
    }
    EXPECT_EQ(played.run.exitStatus, 0) << "left by its own question: " << out;
}

// Pixels of the shot where green stands over red and blue: the grass of a location.
int Grass(const Bitmap& shot) {
    int count = 0;
    for (int y = 0; y < kHeight; y += 4)
        for (int x = 0; x < kWidth; x += 4) {
            const uint32_t c = fixtures::PixelAt(shot, uint32_t(x), uint32_t(y));
            const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            count += g > r + 15 && g > b + 15;
        }
    return count;
}

// Whether the log's line that starts with the text shows a time of the clock ("0:42", "17:05") after it.
bool ShowsAClock(const std::string& output, const std::string& start) {
    const size_t at = output.find(start);
    if (at == std::string::npos) return false;
    const std::string line = output.substr(at + start.size(), output.find('\n', at) - at - start.size());
    const auto digit = [&](size_t i) { return i < line.size() && line[i] >= '0' && line[i] <= '9'; };
    for (size_t i = 1; i + 2 < line.size(); ++i)
        if (line[i] == ':' && digit(i - 1) && digit(i + 1) && digit(i + 2)) return true;
    return false;
}

// The test's eye on a screen drawn here: the task list at the left and the question to leave a few pixels
// right of it (their edges within the gap the eye passes over) or farther, and the question's top edge
// crossed by a small mark (the cursor) or not. The eye finds the question on top, and its two buttons.
TEST(ForgePlayTest, TheEyeFindsAQuestionBesideAnotherWindow) {
    struct Case {
        int gap;   // pixels of scene between the list's frame and the question's
        int mark;  // width of the mark across the question's top edge
    };
    for (const Case& c : {Case{10, 0}, Case{40, 0}, Case{40, 6}}) {
        std::unique_ptr<Bitmap, void (*)(void*)> shot(NewBitmap(kPixelFormatRgb32, kWidth, kHeight), FreeMemory);
        ASSERT_TRUE(shot);
        Bitmap* b = shot.get();
        FillBitmapRect(b, 0, 0, kWidth, kHeight, 0x203040);
        const auto framed = [b](Box w, int edge) {
            FillBitmapRect(b, w.left, w.top, w.Width(), w.Height(), 0xAC7639);
            FillBitmapRect(b, w.left + edge, w.top + edge, w.Width() - 2 * edge, w.Height() - 2 * edge, 0x2A2018);
        };
        const auto outline = [b](Box r) {
            FillBitmapRect(b, r.left, r.top, r.Width(), 1, 0x684D2E);
            FillBitmapRect(b, r.left, r.bottom - 1, r.Width(), 1, 0x684D2E);
            FillBitmapRect(b, r.left, r.top, 1, r.Height(), 0x684D2E);
            FillBitmapRect(b, r.right - 1, r.top, 1, r.Height(), 0x684D2E);
        };
        const Box list{16, 136, 356, 376}, question{356 + c.gap, 321, 356 + c.gap + 292, 467};
        framed(list, 16);
        framed(question, 4);
        outline({question.left + 26, question.top + 84, question.left + 136, question.top + 120});
        outline({question.left + 156, question.top + 84, question.left + 266, question.top + 120});
        FillBitmapRect(b, question.left + 100, question.top - 2, c.mark, 8, 0xF0F0F0);
        Box top;
        ASSERT_TRUE(TopWindow(*b, &top)) << c.gap << " " << c.mark;
        EXPECT_EQ(top.left, question.left) << c.gap << " " << c.mark;
        EXPECT_EQ(top.right, question.right) << c.gap << " " << c.mark;
        EXPECT_EQ(TopButtons(*b).size(), 2u) << c.gap << " " << c.mark;
    }
}

TEST(ForgePlayTest, APlayerFinishesTheGameByKeysAndClicksAlone) {
    ScratchDirectory game;
    std::filesystem::create_directory_symlink(title::GameData(), "data");
    ScratchDirectory::Write("config/veltrane/settings", player_steps::Settings());

    // The title's prompt is up two seconds in: Enter brings the start menu.
    const Played first = Play(kFirstRun, "2.5 key enter\n");
    ExpectSteps(first, {
                           {"step: the start menu", {"start.tga", 5, false}},
                           {"note: There is no save to go on from yet.", {"no_save.tga", 1, false}},
                           {"note: Slot 1 is free: nothing to load.", {"free_slot.tga", 1, false}},
                           {"step: in the yard", {nullptr, 0, false}},
                           {"step: asked whether to leave", {"esc.tga", 2, true}},
                           {"step: stayed", {"stayed.tga", -1, false}},
                           {"step: the hammer and the medkits taken", {nullptr, 0, false}},
                           {"step: heard the smith, quest taken", {nullptr, 0, false}},
                           {"step: the shop is open", {nullptr, 0, false}},
                           {"step: the shop closed by its button, the pack closed", {nullptr, 0, false}},
                           {"step: both clicks walked", {nullptr, 0, false}},
                           {"step: the shop closed by Esc, the pack closed\n", {nullptr, 0, false}},
                           {"step: both clicks walked", {nullptr, 0, false}},
                           {"step: saved into slot 1", {"save_free.tga", 6, false}},
                           {"step: on the path", {"path.tga", -1, false}},
                           {"step: the hound is dead", {nullptr, 0, false}},
                           {"step: the hound's drop lies at", {nullptr, 0, false}},
                           {"step: the hound's drop taken", {nullptr, 0, false}},
                           {"step: points to spend after the kill: ", {nullptr, 0, false}},
                           {"step: one point spent on strength - ", {"char.tga", 0, false}},
                           {"step: the characteristics from the HUD", {"char_hud.tga", 0, false}},
                           {"step: the coal taken, quest in glory", {nullptr, 0, false}},
                           {"step: home in the yard", {"home.tga", -1, false}},
                           {"asked: Save over slot 1?", {"overwrite.tga", 2, true}},
                           {"step: saved over slot 1", {nullptr, 0, false}},
                           {"step: leaving", {"leave.tga", 2, true}},
                       });
    // The hound's drop was taken into the pack: the smith's old tongs it snatched from the carrier.
    EXPECT_NE(first.run.output.find("step: the hound's drop taken, the tongs in the pack"), std::string::npos)
        << first.run.output;
    // The gate's menu and the way home's were each chosen from a shot: a destination row found and clicked.
    EXPECT_GE(first.rowsChosen, 2);

    const Played second = Play(kSecondRun, "2.5 key enter\n");
    ExpectSteps(second, {
                            {"step: the start menu again", {"menu_b.tga", 5, false}},
                            {"autosave row [ A. ", {"load_list.tga", 6, false}},
                            {"step: the game runs after the load, in forge_yard, quest in glory", {nullptr, 0, false}},
                            {"step: the windows closed", {nullptr, 0, false}},
                            {"step: handed in, quest complete", {nullptr, 0, false}},
                            {"step: the forge is lit", {nullptr, 0, false}},
                            {"step: asked to end the tale", {"end_ask.tga", 2, true}},
                            {"step: not yet", {nullptr, 0, false}},
                            {"step: the save menu, the game going on in forge_yard", {nullptr, 0, false}},
                            {"step: asked again", {"end_ask_again.tga", 2, true}},
                            {"step: the end's words", {"end.tga", -1, false}},
                            {"menu best [", {"again.tga", 5, false}},
                            {"step: leaving", {"leave_b.tga", 2, true}},
                        });
    // Through the keys struck while it loaded, the yard on the screen.
    const BitmapPtr mashed = LoadRgb("mashed.tga");
    ASSERT_TRUE(mashed);
    EXPECT_GT(Grass(*mashed), (kWidth / 4) * (kHeight / 4) / 10);
    // The load list showed the autosave made on the way home, and the best times hold the game's time.
    EXPECT_TRUE(ShowsAClock(second.run.output, "autosave row [")) << second.run.output;
    EXPECT_TRUE(ShowsAClock(second.run.output, "menu best [")) << second.run.output;
    // The end told what happened before the menu came: its lines of light ink over the night's sky, each
    // within the screen's margins.
    const BitmapPtr end = LoadRgb("end.tga");
    ASSERT_TRUE(end);
    int story = 0, left = kWidth, right = 0;
    for (int y = 0; y < kHeight / 2; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (Near(fixtures::PixelAt(*end, uint32_t(x), uint32_t(y)), 0xF2EBD9, 20)) {
                ++story;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GT(story, 1500) << "the end's words";
    EXPECT_GE(left, 16);
    EXPECT_LT(right, kWidth - 16);
}

}  // namespace
