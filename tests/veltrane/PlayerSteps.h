#pragma once
// The harness of the program's tests that play the sample game by replayed input: the player's Lua (the game
// under it, a hand on the menus and a route of steps, the world's points on the screen, shots) and the run of
// build/bin/veltrane on a 1024 x 768 window replaying input.txt, with play.lua as its main script.

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "MenuChoice.h"
#include "ProgramRun.h"
#include "TitlePicture.h"
#include "support/ScratchDirectory.h"

namespace player_steps {

// The settings of a window of width x height in 32-bit colour, as config/veltrane/settings holds them.
inline std::string Settings(int width = 1024, int height = 768) {
    return "[Software\\Corvane\\Veltrane]\nScrWidth=dword:" + std::to_string(width) +
           "\nScrHeight=dword:" + std::to_string(height) + "\nScrBitDepth=dword:32\n";
}

// The game under the player: its main script, its Update and Render kept as gameUpdate and gameRender for the
// player's own to call; Input(line) appends a line to the replay file and notes when (againAt).
constexpr const char* kGame = R"(
dofile("data\\lua_scripts\\_main.lua")
gameUpdate = Update
gameRender = Render
function Input(line)
    appendto("input.txt")
    write(line .. "\n")
    writeto()
    againAt = currentTime
end
)";

// The camera follows the apprentice frame by frame, so on a loaded machine it moves on long after the game's
// clock says it should have arrived: CameraStill(), called every frame, is true once it has stood still for ten.
constexpr const char* kCamera = R"(
stillFrames = 0
function CameraStill()
    local c = CameraPos()
    if lastCamera and abs(c.x - lastCamera.x) + abs(c.y - lastCamera.y) + abs(c.z - lastCamera.z) < 0.5 then
        stillFrames = stillFrames + 1
    else
        stillFrames = 0
    end
    lastCamera = c
    return stillFrames >= 10
end
)";

// The way to the quarry (the quarry's tests): legs walked one after another, the smith's quest's state, and
// ToTheQuarry(): from a new game in the yard with the hammer clicked, the hammer picked up, the smith's quest
// taken at his word, the talk closed, the gate's menu read for its last row (the quarry; the test clicks it,
// see MenuChoice.h's FindLastRow) and the walk through the gate.
constexpr const char* kQuarryJourney = R"(
-- Legs walked one after another, a click each time the apprentice has stopped; done at the last one. Stepped on
-- the quarry's ground that sends him home, its menu is closed; another menu is waited out.
function Walk(legs, reach)
    return function()
        if not %legs.at then
            %legs.at = 1
        end
        local leg = %legs[%legs.at]
        if Near(Hero(), leg, %reach) then
            if %legs.at == getn(%legs) then
                return 1
            end
            %legs.at = %legs.at + 1
            leg = %legs[%legs.at]
            WalkStep(leg)
        elseif currentTime >= (walkAt or 0) + 1 and GUIIsModal() and TrnName() == "forge_quarry" then
            walkAt = currentTime
            Input("0 key esc")
        elseif currentTime >= (walkAt or 0) + 1 and not go("apprentice", "isMoving") and not GUIIsModal() then
            walkAt = currentTime
            WalkStep(leg)
        end
    end
end
function Choose(from, line)
    choosing = from
    rowLine = line
end
function QuestWord()
    local state = QuestState("data\\quests\\relight_forge.txt") or {}
    if state.complete then
        return "complete"
    elseif state.taken then
        return "taken"
    end
    return "offered"
end
hammer = {x = 120, y = 15, z = 260}
function ToTheQuarry()
    Step(Until(function() return go("apprentice", "isItem", "hammer") end, function()
        if Near(Hero(), hammer, 200) then ClickOn(hammer) else WalkStep(hammer) end
    end), Always)
    Step(function()
        if GUIVisible("text_view") then
            return 1
        end
        if currentTime < (towardAt or 0) + 1.5 or go("apprentice", "isMoving") then
            return
        end
        towardAt = currentTime
        local p = go("smith", "pos")
        local s = Screen({x = p.x, y = p.y + 80, z = p.z})
        if s.x > 200 and s.x < ScreenWidth() - 200 and s.y > 150 and s.y < ScreenHeight() - 150 then
            Input(format("0 click left %d %d", s.x, s.y))
        else
            WalkStep({x = p.x - 160, z = p.z})
        end
    end, Always)
    Step(function()
        if currentTime < (enterAt or 0) + 1 then
            return
        end
        enterAt = currentTime
        if GUIVisible("text_view") or GUIVisible("actor_list") then
            Input("0 key enter")
        elseif GUIVisible("shop") or HeroGUIVis("inv") then
            Input("0 key i")
        else
            return 1
        end
    end, function()
        Say("step: the smith's quest " .. QuestWord())
        Choose("forge_yard", "last row")
    end)
    Step(function() return TrnName() == "forge_quarry" or Walk(gateLegs, 60)() end, Always)
end
)";

// The world's points on the screen: Screen(p) of a point (y 0 when left out), OnScreen(s) well inside it,
// At(...) points of the 1024 x 768 design screen scaled to this one, Near(p, target, distance) on the ground,
// Hero() where the apprentice stands, Objects() the location's things, Batteries() the HUD's count,
// ToTheServiceList() the smith's talk read to his services, ServiceSteps(...) the steps of one of his services
// (with kShots and kLua), ClickToward(target) a walk, Fetched() the errands' things picked up.
constexpr const char* kWorld = R"(
-- Points and rectangles of the 1024 x 768 design screen on this screen: each pair of numbers scaled.
function At(...)
    local text = ""
    for i = 1, arg.n do
        local scale = mod(i, 2) == 1 and ScreenWidth() / 1024 or ScreenHeight() / 768
        text = text .. (i > 1 and " " or "") .. floor(arg[i] * scale)
    end
    return text
end
function Screen(p)
    return MapWorldToScreen({x = p.x, y = p.y or 0, z = p.z})
end
function OnScreen(s)
    return s.x > 24 and s.x < ScreenWidth() - 24 and s.y > 24 and s.y < ScreenHeight() - 24
end
function Near(p, target, distance)
    return abs(p.x - target.x) < distance and abs(p.z - target.z) < distance
end
function Hero()
    return go("apprentice", "pos")
end
-- The things of the location by their ids.
function Objects()
    local ids, set = ObjectList("OBJECT3D") or {}, {}
    local i = 1
    while ids[i] do
        set[ids[i]] = 1
        i = i + 1
    end
    return set
end
-- The batteries the HUD says the apprentice carries.
function Batteries()
    return GUIObjText("hud", "batteries") or "?"
end
-- A service of the smith's shop: its switch picked in a shot of the shop (the test clicks the switch, then the
-- item at the pick's drop point), then the dialog's "now" row picked; done once the dialog has closed and the
-- service's step line said the batteries before and after. ready(), when given, runs before each shot and at
-- the end (a mouse moved off the pack).
function ServiceSteps(name, switchPick, nowPick, ready)
    local switchShot, dialogShot = name .. "_switch.tga", name .. "_dialog.tga"
    ready = ready or function() end
    Step(Always, function()
        serviceFrom = Batteries()
        %ready()
        Shoot(%switchShot, %switchPick)
    end)
    Step(PickUntil(function() return GUIIsModal() end, switchShot, switchPick), function()
        Shoot(%dialogShot, %nowPick)
    end)
    Step(PickUntil(function() return not GUIIsModal() end, dialogShot, nowPick), function()
        Say(format("step: %s, batteries %s to %s", %name, serviceFrom, Batteries()))
        %ready()
    end)
end
-- The smith's talk windows read and closed by Enter a second apart, until his service list shows.
function ToTheServiceList()
    if GUIVisible("actor_list") then
        return 1
    end
    if GUIVisible("text_view") and currentTime >= (enterAt or 0) + 1 then
        enterAt = currentTime
        Input("0 key enter")
    end
end
-- A left click on the ground toward the target: on it when it shows, else on the farthest fifth of the way
-- that shows.
function ClickToward(target)
    local p = Hero()
    for k = 5, 1, -1 do
        local q = {x = p.x + (target.x - p.x) * k / 5, y = target.y or 0, z = p.z + (target.z - p.z) * k / 5}
        local s = Screen(q)
        if OnScreen(s) then
            Input(format("0 click left %d %d", s.x, s.y))
            return 1
        end
    end
end
-- Toward a figure until it shows well inside the screen, then a click on it: the apprentice walks up and
-- talks. Tried again every second and a half while the answer is not there.
function TalkTo(name, answered)
    return function()
        if %answered() then
            return 1
        end
        if currentTime < (towardAt or 0) + 1.5 or go("apprentice", "isMoving") then
            return
        end
        towardAt = currentTime
        local p = go(%name, "pos")
        local s = Screen({x = p.x, y = p.y + 80, z = p.z})
        if s.x > 200 and s.x < ScreenWidth() - 200 and s.y > 150 and s.y < ScreenHeight() - 150 then
            Input(format("0 click left %d %d", s.x, s.y))
            return
        end
        local a = Hero()
        local dx, dz = p.x - 160 - a.x, p.z - a.z
        local d = sqrt(dx * dx + dz * dz)
        local k = d > 320 and 320 / d or 1
        ClickToward({x = a.x + dx * k, z = a.z + dz * k})
    end
end
-- The things of the player's errands ({name = NAME, at = POINT} each) picked up one after another, each by a
-- click on it (walked toward while it is far); answers 1 once the apprentice carries them all.
function Fetched()
    local i = 1
    while errands[i] and go("apprentice", "isItem", errands[i].name) do
        i = i + 1
    end
    local errand = errands[i]
    if not errand then
        return 1
    end
    if currentTime >= (fetchAt or 0) + 1 and not go("apprentice", "isMoving") then
        fetchAt = currentTime
        local s = Screen(errand.at)
        if Near(Hero(), errand.at, 200) and OnScreen(s) then
            Input(format("0 click left %d %d", s.x, s.y))
        else
            ClickToward(errand.at)
        end
    end
end
)";

// A journey through the world by clicks, with kWorld and kShots (before it): WalkStep(target) a click at most
// 300 units ahead (a walk's path is searched within twelve squares of its start), ClickOn(p) a click on a thing
// where it shows, BeginGateWalk() and GateLeg(onModal) the walk to the yard's gate a leg at a time,
// HoundStruckDown() the path's hound fought, Until(holds, act) the act again every againEvery seconds (1 unless
// set) without input while the condition does not hold. Look(file, target) asks for a shot the test finds the
// target in and clicks ("look FILE TARGET" in the log), LookUntil(holds, file, target) a look every three seconds
// while the condition does not hold; kShots saves the shots (Shoot as there). While a journey started in the
// location "choosing" waits for its destination (the teleport's menu), Render saves menu.tga every second for the
// test to choose a row from (rowLine, "menu shot" unless set, tells which), and says the arrival. Update runs the
// steps for limit seconds.
constexpr const char* kJourney = R"(
-- The yard's way to its gate, round the fence's south end.
gateLegs = {{x = -100, z = -140}, {x = -450, z = -40}, {x = -800, z = 0}, {x = -1160, z = 0}}
function WalkStep(target)
    local a = Hero()
    local dx, dz = target.x - a.x, target.z - a.z
    local d = sqrt(dx * dx + dz * dz)
    local k = d > 300 and 300 / d or 1
    return ClickToward({x = a.x + dx * k, y = target.y, z = a.z + dz * k})
end
function ClickOn(p)
    local s = Screen(p)
    Input(format("0 click left %d %d", s.x, s.y))
end
-- The walk to the gate begun: its first leg clicked, and the gate's menu shot from now on for the test to choose
-- the path in.
function BeginGateWalk()
    choosing = "forge_yard"
    leg = 1
    WalkStep(gateLegs[1])
end
-- The walk to the gate, one call a frame once begun: the next leg clicked once near the one walked to, the same
-- again when he stands a second; nothing while a window holds the game (the gate's menu), but onModal, when
-- given, is called. It answers 1 once the path is reached.
function GateLeg(onModal)
    if TrnName() == "forge_path" then
        return 1
    end
    if GUIIsModal() then
        if onModal then
            onModal()
        end
    elseif leg < getn(gateLegs) and Near(Hero(), gateLegs[leg], 60) then
        leg = leg + 1
        WalkStep(gateLegs[leg])
    elseif currentTime >= (clickedAt or 0) + 1 and not go("apprentice", "isMoving") then
        clickedAt = currentTime
        WalkStep(gateLegs[leg])
    end
end
-- One step back onto the ground at p (the path's arrival, where the way home's menu opens): a click on it when
-- near, else a step toward it. A click that took him no nearer (it fell on the hound lying in the way, or on that
-- ground with no menu up) is followed by a step aside.
function StepBackOnto(p)
    if go("apprentice", "isMoving") or GUIIsModal() then
        return
    end
    local a = Hero()
    local away = abs(a.x - p.x) + abs(a.z - p.z)
    if homeFrom and away > homeFrom - 20 then
        homeFrom = nil
        WalkStep({x = a.x + 160, z = a.z + (a.z > p.z and 80 or -80)})
        return
    end
    homeFrom = away
    if Near(a, p, 140) then ClickOn(p) else WalkStep(p) end
end
-- The hound, walked up to and struck every half second (or every given seconds) until it lies still, a medkit
-- taken (the key H) when life runs low; answers 1 once it is dead.
function HoundStruckDown(every)
    if go("hound", "hp") <= 0 then
        return 1
    end
    if go("apprentice", "hp") < go("apprentice", "actHpMax") * 0.4 and currentTime >= (healAt or 0) + 2 then
        healAt = currentTime
        Input("0 key h")
    end
    if currentTime >= (strikeAt or 0) + (every or 0.5) then
        strikeAt = currentTime
        local h = go("hound", "pos")
        if Near(Hero(), h, 260) then
            ClickOn({x = h.x, y = h.y + 25, z = h.z})
        elseif not go("apprentice", "isMoving") then
            WalkStep(h)
        end
    end
end
function Until(holds, act)
    return function()
        if %holds() then
            return 1
        end
        if currentTime >= (againAt or 0) + (againEvery or 1) then
            againAt = currentTime
            %act()
        end
    end
end
function Look(file, target)
    shot = file
    lookFor = target
    lookAt = currentTime
end
function LookUntil(holds, file, target)
    return function()
        if %holds() then
            return 1
        end
        if currentTime >= (lookAt or 0) + 3 then
            lookAt = currentTime
            Look(%file, %target)
        end
    end
end
function Render()
    gameRender()
    if choosing and TrnName() == choosing and currentTime >= (menuShotAt or 0) + 1 then
        menuShotAt = currentTime
        SaveBitmap("menu.tga", GetScreenBitmap())
        Say((rowLine or "menu shot") .. " menu.tga")
    elseif choosing and TrnName() ~= choosing then
        choosing = nil
        Say("arrived in " .. TrnName())
    end
    SaveShot()
end
function Update()
    gameUpdate()
    RunSteps(limit)
end
)";

// A new game through the gate by the script's hand: ThroughTheGate(after), called every frame, begins a new
// game from the title a second in, notes when the yard is entered (enteredAt) and after that many seconds
// starts the gate's teleport (the yard's fifth developer object); while it waits for its destination, a shot
// a second for the test to choose from. It answers 1 once none of that was done in this frame.
constexpr const char* kGate = R"(
function ThroughTheGate(after)
    if travelled and TrnName() == "forge_yard" and currentTime >= (menuShotAt or 0) + 1 then
        menuShotAt = currentTime
        SaveBitmap("menu.tga", GetScreenBitmap())
        write(_STDERR, "menu shot menu.tga\n")
    end
    if not begun and currentTime >= 1 then
        begun = 1
        TitleBegin()
    elseif begun and game.mode == "yard" and not enteredAt then
        enteredAt = currentTime
    elseif enteredAt and not travelled and currentTime >= enteredAt + after then
        travelled = 1
        TeleportStart(5, nil, "apprentice")
    else
        return 1
    end
end
)";

// Shoot(name, pick) asks for a shot of the next drawn frame, with a pick the test answers with a click on the
// colour in the rectangle (MenuChoice.h's Picker: "RRGGBB LEFT TOP RIGHT BOTTOM [X Y]"), or none;
// PickUntil(holds, file, pick) the shot and its pick again every three seconds while the condition does not
// hold. SaveShot(), called from Render, saves the shot and says so ("shot FILE", then "pick FILE PICK"; "look
// FILE TARGET" for the journey's Look). Render as it stands here draws the game and then the shot.
constexpr const char* kShots = R"(
function Shoot(name, pick)
    shot = name
    shotPick = pick
    lookFor = nil
    shotAt = currentTime
end
function PickUntil(holds, file, pick)
    return function()
        if %holds() then
            return 1
        end
        if currentTime >= (shotAt or 0) + 3 then
            Shoot(%file, %pick)
        end
    end
end
function SaveShot()
    if shot then
        SaveBitmap(shot, GetScreenBitmap())
        if lookFor then
            Say("look " .. shot .. " " .. lookFor)
        else
            Say("shot " .. shot)
            if shotPick then
                Say("pick " .. shot .. " " .. shotPick)
            end
        end
        shot = nil
        shotPick = nil
        lookFor = nil
    end
end
function Render()
    gameRender()
    SaveShot()
end
)";

// Say(text) writes a line to the log; Visible(window) and Hidden(window) make waits for a window; Click(x, y) presses and releases the left button a little later, as a
// hand clicks, at a point of the design screen. Step(wait, act) adds a step to the route: a condition to wait
// for, then what to do. RunSteps(limit), called every update, runs the next step once its wait holds and half
// a second has passed since the step before, and ends the program after limit seconds of game time, saying at
// which step.
constexpr const char* kLua = R"(
function Say(text)
    write(_STDERR, text .. "\n")
end
function Click(x, y)
    Input(format("0 move %d %d", x, y))
    Input("0.1 down left")
    Input("0.1 up left")
end
step = 0
at = 0
steps = {}
function Step(wait, act)
    tinsert(steps, {wait = wait, act = act})
end
function Always()
    return 1
end
function Visible(window)
    return function() return GUIVisible(%window) end
end
function Hidden(window)
    return function() return not GUIVisible(%window) end
end
function RunSteps(limit)
    local s = steps[step + 1]
    if s and currentTime >= at + 0.5 and s.wait() then
        step = step + 1
        at = currentTime
        s.act()
    end
    if currentTime > limit then
        Say("stopped at step " .. step)
        Exit()
    end
end
)";

// The arguments of a run on a window of width x height with play.lua as the main script replaying input.txt,
// and extra after them.
inline std::vector<std::string> PlayArgs(const std::vector<std::string>& extra = {}, int width = 1024,
                                         int height = 768) {
    std::vector<std::string> args = {
        "-window", "-size",    std::to_string(width), std::to_string(height), "-luamain", "play.lua",
        "-replay", "input.txt"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// The environment of a silent game run (no sound device) with its configuration and data homes in folder.
inline std::vector<std::pair<std::string, std::string>> SilentEnvironment(const std::filesystem::path& folder) {
    return {{"SDL_AUDIODRIVER", "dummy"},
            {"ALSOFT_DRIVERS", "null"},
            {"XDG_CONFIG_HOME", (folder / "config").string()},
            {"XDG_DATA_HOME", (folder / "home").string()}};
}

// The game in the test's folder: the sample's data linked in (kept from an earlier run in the same folder),
// the player's script and the replay's start, and the settings of a window of width x height.
inline void WriteGame(const std::string& script, const std::string& replay, int width = 1024, int height = 768) {
    std::error_code kept;
    std::filesystem::create_directory_symlink(title::GameData(), "data", kept);
    ScratchDirectory::Write("play.lua", script);
    ScratchDirectory::Write("input.txt", replay);
    ScratchDirectory::Write("config/veltrane/settings", Settings(width, height));
}

// Signal conditions that never hold: Never (the player's script ends the run), Choosing (a teleport menu's
// destination row clicked in each shot the log names, menu_choice::Chooser) and Picking (each pick the log
// asks for answered, menu_choice::Picker), both appending to the replay file.
inline bool Never(const std::string&, std::chrono::duration<double>) { return false; }
inline SignalCondition Choosing(const std::string& replay = "input.txt") {
    return [chooser = menu_choice::Chooser{replay}](const std::string& output, std::chrono::duration<double>) mutable {
        return chooser(output);
    };
}
inline SignalCondition Picking(const std::string& replay = "input.txt") {
    return [picker = menu_choice::Picker{replay}](const std::string& output, std::chrono::duration<double>) mutable {
        return picker(output);
    };
}

}  // namespace player_steps
