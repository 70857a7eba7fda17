// The smith's quest played headless: the apprentice picks up the battery and the hammer in the yard, walks
// to the old smith by replayed clicks, hears the quest and his dialogs in the talk window (closed by replayed
// keys), gets his list of services, buys a medkit from the smith's shop through the buy dialog, drags the
// hammer out of his hand into the pack and back on the key I's pack, and the quest stands on the task list; through the gate's destination menu (chosen by the test from a shot) onto the path,
// which saves the game on arrival; the coal picked up puts the quest in glory on the HUD; a save into a slot,
// then the program killed while saving over it (its question answered), and a second program loads that slot. Screenshots taken on
// the way are read back for the windows' pictures and text. Every run's log must be free of files that could
// not be opened, fatal errors and script errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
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
#include "support/SoundFixtures.h"

namespace {

using title::BitmapPtr;
using title::LoadRgb;

// The player, over the game and the world's points (PlayerSteps.h): the quest's file; a click on the smith
// once the yard is up; the journey through a teleport and the shots its menu is chosen from.
constexpr const char* kQuest = R"(
quest = "data\\quests\\relight_forge.txt"
-- Toward the smith until he shows well inside the screen, then a click on him: the apprentice walks up and
-- talks. Answers 1 once he is clicked.
function TalkToSmith()
    local p = go("smith", "pos")
    local s = Screen({x = p.x, y = p.y + 80, z = p.z})
    if s.x > 200 and s.x < ScreenWidth() - 200 and s.y > 150 and s.y < ScreenHeight() - 150 then
        Input(format("0 click left %d %d", s.x, s.y))
        return 1
    end
    if currentTime >= (towardAt or 0) + 1 and not go("apprentice", "isMoving") then
        -- A walk's path is searched within twelve squares of its start: a step of at most eight.
        towardAt = currentTime
        local a = go("apprentice", "pos")
        local dx, dz = p.x - 160 - a.x, p.z - a.z
        local d = sqrt(dx * dx + dz * dz)
        local k = d > 320 and 320 / d or 1
        ClickToward({x = a.x + dx * k, z = a.z + dz * k})
    end
end
-- The journey through a teleport: while it waits for its destination, a shot a second for the test to
-- choose from.
function Travel()
    choosing = TrnName()
    -- The yard's gate is its fifth developer object, the path's teleport the path's first.
    TeleportStart(choosing == "forge_yard" and 5 or 1, nil, "apprentice")
end
function MenuShot()
    if choosing and TrnName() == choosing and currentTime >= (menuShotAt or 0) + 1 then
        menuShotAt = currentTime
        SaveBitmap("menu.tga", GetScreenBitmap())
        write(_STDERR, "menu shot menu.tga\n")
    elseif choosing and TrnName() ~= choosing then
        choosing = nil
        write(_STDERR, "arrived in " .. TrnName() .. "\n")
    end
end
)";

// The first run: the talk, the journey to the path and its autosave, the coal, a save into a slot and a
// second save over it, during which the test kills the program.
constexpr const char* kPlayer = R"(
frames = 0
texts = 0
function Render()
    gameRender()
    MenuShot()
    if shot then
        SaveBitmap(shot, GetScreenBitmap())
        write(_STDERR, "shot " .. shot .. "\n")
        if pick then
            write(_STDERR, "pick " .. shot .. " " .. pick .. "\n")
            pick = nil
        end
        shot = nil
    end
end
function Update()
    gameUpdate()
    if game.mode ~= "yard" then
        return
    end
    frames = frames + 1
    if OnThePath() then
        return
    end
    if frames >= 30 and not clicked and Fetched() then
        clicked = TalkToSmith()
    end
    if wait then
        wait = wait - 1
        if wait > 0 then
            return
        end
        wait = nil
    end
    if GUIVisible("text_view") then
        texts = texts + 1
        local state = QuestState("data\\quests\\relight_forge.txt")
        write(_STDERR, format("text %d, quest %s\n", texts, state.taken and "taken" or "offered"))
        if texts == 1 then
            shot = "talk.tga"
        end
        Input("0 key enter")
        wait = 20
    elseif GUIVisible("actor_list") and not services then
        services = 1
        shot = "services.tga"
        wait = 5
    elseif services == 1 and not Traded() then
        return
    elseif services == 1 then
        services = 2
        GUIVisible("actor_list", 0)
        GUIVisible("tasks", 1)
        wait = 5
    elseif services == 2 then
        services = 3
        shot = "tasks.tga"
        wait = 5
    elseif services == 3 then
        services = 4
        GUIVisible("tasks", 0)
        Travel()
    elseif frames > 6000 and not onPath then
        write(_STDERR, "the smith did not talk\n")
        Exit()
    end
end
)";

// On the way to the smith, the battery and the hammer lying in the yard picked up; at his service list, the
// trade: its line picked from a shot, the shop and the pack beside it, a medkit picked, the buy dialog's
// "Buy" picked and the medkit dropped into the pack; then the pack alone on the key I, and the hammer dragged
// from the hand into the pack's last cell and back (the places where the pack's layout puts them). A pick is
// the test's: "pick FILE COLOUR RECT [X Y]" asks it to click the topmost row of the colour in the shot (and
// to drop there after).
constexpr const char* kTradePlayer = R"(
errands = {{name = "battery", at = {x = 60, y = 5, z = 40}}, {name = "hammer", at = {x = 120, y = 15, z = 260}}}
function Counts()
    return format("batteries %s, medkits %s", GUIObjText("hud", "batteries") or "?", GUIObjText("hud", "medkits") or "?")
end
-- One step of the trade a frame: each asks for a shot (and a pick) and waits for what it brings, asking again
-- after three seconds.
function Step(name, file, colour, rect, drop)
    trade = name
    tradeAt = currentTime
    shot = file
    pick = colour .. " " .. rect .. (drop or "")
end
-- A drag by the hand: the mouse on the picture, the button down and up, then the same on the place.
function Drag(fromX, fromY, toX, toY)
    Input(format("0.2 move %d %d", fromX, fromY))
    Input("0.1 down left")
    Input("0.1 up left")
    Input(format("0.3 move %d %d", toX, toY))
    Input("0.1 down left")
    Input("0.1 up left")
end
function Traded()
    local late = currentTime > (tradeAt or 0) + 3
    if not trade or trade == "line" and late then
        write(_STDERR, "before the trade: " .. Counts() .. "\n")
        Step("line", "services.tga", "ffeac6", "312 164 712 412")
    elseif trade == "line" and GUIVisible("shop") and HeroGUIVis("inv") then
        wait = 10
        Step("ware", "shop.tga", "c02a22", "380 148 680 468")
    elseif trade == "ware" and GUIIsModal() then
        -- "Buy": the medkit paid for hangs at the mouse, and goes into the pack's second cell.
        wait = 5
        Step("buy", "buy.tga", "f0f0f0", "280 100 780 480", " 818 356")
    elseif trade == "ware" and late then
        Step("ware", "shop.tga", "c02a22", "380 148 680 468")
    elseif trade == "buy" and late and GUIIsModal() then
        Step("buy", "buy.tga", "f0f0f0", "280 100 780 480", " 818 356")
    elseif trade == "buy" and late and not go("apprentice", "isItem", "medkit") then
        -- Bought, but the medkit still at the mouse: dropped into the pack again.
        tradeAt = currentTime
        Input("0 click left 818 356")
    elseif trade == "buy" and not GUIIsModal() and go("apprentice", "isItem", "medkit") then
        write(_STDERR, "bought a medkit: " .. Counts() .. "\n")
        trade = "bought"
        tradeAt = currentTime
        shot = "bought.tga"
        Input("0 key i")
        wait = 10
    elseif trade == "bought" and (HeroGUIVis("inv") or GUIVisible("shop")) then
        -- The key I hides the pack and the shop with it; pressed again when a second went by without it.
        if currentTime > tradeAt + 1 then
            tradeAt = currentTime
            Input("0 key i")
        end
    elseif trade == "bought" then
        -- Again, it shows the pack alone.
        trade = "pack"
        tradeAt = currentTime
        Input("0 key i")
        wait = 10
    elseif trade == "pack" and not HeroGUIVis("inv") and currentTime > tradeAt + 1 then
        tradeAt = currentTime
        Input("0 key i")
    elseif trade == "pack" and HeroGUIVis("inv") and not GUIVisible("shop") then
        -- The hammer from the hand (its place's middle) into the pack's last cell, and back: each drag
        -- given two seconds.
        trade = "packed"
        tradeAt = currentTime
        Drag(762, 256, 946, 420)
    elseif trade == "packed" and currentTime > tradeAt + 2 then
        trade = "held"
        tradeAt = currentTime
        shot = "pack.tga"
        Drag(946, 420, 762, 256)
    elseif trade == "held" and currentTime > tradeAt + 2 then
        trade = "shown"
        shot = "hand.tga"
        wait = 5
    elseif trade == "shown" then
        Input("0 key i")
        trade = "done"
        wait = 10
    elseif trade == "done" then
        return 1
    end
end
)";

// On the path: the autosave of the arrival; the coal walked to and picked up, which puts the quest in glory
// and its message on the HUD; then the slot saved from the save menu (F5, a click on its first slot), and
// saved over the same way.
constexpr const char* kPathPlayer = R"(
coal = {x = 40, y = 0, z = 120}
function OnThePath()
    if TrnName() ~= "forge_path" then
        return
    end
    onPath = onPath or currentTime
    local dir = GetSaveDir()
    if not autosaved and GetGameInfo(dir .. "auto_save.sav").time then
        autosaved = 1
        write(_STDERR, "autosaved in " .. dir .. "\n")
        shot = "path.tga"
    elseif autosaved and not go("apprentice", "isItem", "coal") then
        local p = go("apprentice", "pos")
        if Near(p, coal, 140) then
            if currentTime >= (clickedAt or 0) + 1 then
                clickedAt = currentTime
                local s = Screen(coal)
                Input(format("0 click left %d %d", s.x, s.y))
            end
        elseif currentTime >= (clickedAt or 0) + 1 and not go("apprentice", "isMoving") then
            clickedAt = currentTime
            ClickToward(coal)
        end
    elseif autosaved and not gloryShot then
        local state = QuestState(quest)
        if state.glory and yard.hud == Text("quest.relightGlory") then
            gloryShot = currentTime
            write(_STDERR, "the coal is picked up, the quest in glory\n")
            shot = "glory.tga"
        end
    elseif gloryShot and not saving and currentTime >= gloryShot + 0.5 then
        saving = 1
        Input("0 key f5")
    elseif saving == 1 and GUIVisible("saves") then
        saving = 2
        Click(kSlot1.x, kSlot1.y)
    elseif saving == 2 and not GUIVisible("saves") and GetGameInfo(SlotFile(1)).time then
        saving = 3
        write(_STDERR, "saved the slot\n")
        Input("0 key f5")
    elseif saving == 3 and GUIVisible("saves") then
        saving = 4
        Click(kSlot1.x, kSlot1.y)
    elseif saving == 4 and GUIVisible("overwrite") then
        -- Asked whether to save over the slot: Enter, its "Save".
        saving = 5
        Input("0 key enter")
    end
    if currentTime >= onPath + 60 then
        write(_STDERR, "stuck on the path\n")
        Exit()
    end
    return 1
end
-- The save into the slot, said just before the menu's save over it begins.
gameSaveIntoSlot = SaveIntoSlot
function SaveIntoSlot(n)
    if saving == 5 then
        write(_STDERR, "saving over the slot\n")
    end
    gameSaveIntoSlot(n)
    if saving == 5 then
        write(_STDERR, "the save over the slot went through\n")
    end
end
)";

// Points of the windows' files on the 1024 x 768 design screen: the start menu's "Load", the saves window's
// first slot.
constexpr const char* kMenuPoints = R"(
kLoadButton = {x = 512, y = 488}
kSlot1 = {x = 330, y = 306}
)";

// The second run, one step a frame once the step before has had its effect and half a second has passed:
// the slot loaded from the start menu's load menu, its picture shown; on the path with the coal, the quest
// in glory; back to the yard through the path's teleport, to the smith, the coal handed in (the task list
// shot with its line done, the medkits counted); the forge shot cold before and burning after, the place
// of its fire said with each shot; then the game's own end, once asked for: the outro, the menu again.
constexpr const char* kEndPlayer = R"(
-- The forge's fire, and a place before its door from where the camera sees it.
fire = {x = 400, y = 115, z = 532}
door = {x = 310, y = 40, z = 440}
-- Answers 1 once the apprentice has stood at the target for a second, walking there by clicks on the
-- ground till then.
function WalkTo(target)
    local p = go("apprentice", "pos")
    if Near(p, target, 40) and not go("apprentice", "isMoving") then
        stillSince = stillSince or currentTime
        return currentTime >= stillSince + 1
    end
    stillSince = nil
    if currentTime >= (walkAt or 0) + 1 and not go("apprentice", "isMoving") then
        -- A walk's path is searched within twelve squares of its start: a step of at most eight.
        walkAt = currentTime
        local dx, dz = target.x - p.x, target.z - p.z
        local d = sqrt(dx * dx + dz * dz)
        local k = d > 320 and 320 / d or 1
        ClickToward({x = p.x + dx * k, y = target.y, z = p.z + dz * k})
    end
end
function Medkits()
    return tonumber(GUIObjText("hud", "medkits") or "") or 0
end
function Render()
    gameRender()
    MenuShot()
    if shot then
        SaveBitmap(shot, GetScreenBitmap())
        local s = Screen(fire)
        Say(format("shot %s fire at %d %d", shot, s.x, s.y))
        if lastOffer then
            Say("last offer " .. shot)
            lastOffer = nil
        end
        shot = nil
    end
end
function Update()
    gameUpdate()
    if yard.forgeLit and not litSaid then
        litSaid = 1
        Say("the forge is lit")
    end
    RunSteps(160)
end
gameFinish = FinishGame
function FinishGame()
    Say("the end begins")
    gameFinish()
end

Step(function() return GUIVisible("menu") end, function() Click(kLoadButton.x, kLoadButton.y) end)
Step(function() return GUIVisible("saves") end, function() Input(format("0 move %d %d", kSlot1.x, kSlot1.y)) end)
Step(function() return menu.thumb end, function() shot = "load.tga" end)
Step(Always, function() Click(kSlot1.x, kSlot1.y) end)
Step(function() return game.mode == "yard" and not GUIVisible("saves") end, function()
    local state = QuestState(quest) or {}
    loadedAutoSave = GetGameInfo(GetSaveDir() .. "auto_save.sav").time
    Say(format("in %s, coal %s, quest %s", TrnName() or "?", go("apprentice", "isItem", "coal") and "carried" or "gone",
               state.glory and "in glory" or "not in glory"))
    GUIVisible("tasks", 1)
end)
Step(Always, function() shot = "glory_tasks.tga" end)
Step(Always, function()
    GUIVisible("tasks", 0)
    Travel()
end)
Step(function() return TrnName() == "forge_yard" and not choosing end, function()
    medkits = Medkits()
    Say(format("back in the yard, medkits %d", medkits))
end)
Step(function() return WalkTo(door) end, function()
    shot = "cold.tga"
    if GetGameInfo(GetSaveDir() .. "auto_save.sav").time ~= loadedAutoSave then
        Say("autosaved on arrival")
    end
end)
Step(function() return TalkToSmith() end, Always)
-- The hand-in and what the smith says after it, each text closed by Enter; then his list of services.
Step(function()
    if GUIVisible("text_view") then
        if currentTime >= (enterAt or 0) + 1 then
            enterAt = currentTime
            local state = QuestState(quest) or {}
            Say(format("a text, quest %s", state.complete and "complete" or "not complete"))
            Input("0 key enter")
        end
        return
    end
    return GUIVisible("actor_list")
end, function()
    Say(format("handed in, medkits %d", Medkits()))
    shot = "offers_after.tga"
    lastOffer = 1
end)
-- His talk, the last of his offers (the test clicks it in the shot): the topics he has after the hand-in,
-- shot, then that list and his offers closed by Esc.
Step(function()
    if GUIVisible("dialogs_list") then
        return 1
    end
    if currentTime >= (offerAt or at) + 3 then
        offerAt = currentTime
        shot = "offers_after.tga"
        lastOffer = 1
    end
end, function() shot = "talk_after.tga" end)
Step(Always, function() Input("0 key esc") end)
Step(Hidden("dialogs_list"), function() Input("0 key esc") end)
Step(Hidden("actor_list"), Always)
Step(function() return WalkTo(door) end, function() shot = "lit.tga" end)
Step(Always, function() GUIVisible("tasks", 1) end)
Step(Always, function() shot = "done_tasks.tga" end)
Step(Always, function() GUIVisible("tasks", 0) end)
-- Asked whether to end the tale, once the forge has burnt a while: Enter ends it.
Step(function() return GUIVisible("quit") end, function()
    Say("asked: " .. (GUIObjText("quit", "question") or ""))
    Input("0 key enter")
end)
Step(function() return game.mode == "title" and GUIVisible("menu") end, function()
    Say("the menu again")
    shot = "again.tga"
end)
Step(Always, function() Exit() end)
)";

// Pixels of the rectangle (screen pixels, y down) within 24 steps of the colour in every channel.
int PixelsNear(const Bitmap& shot, int left, int top, int right, int bottom, uint32_t rgb) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint32_t c = fixtures::PixelAt(shot, uint32_t(x), uint32_t(y));
            bool near = true;
            for (int shift : {16, 8, 0})
                near = near && std::abs(int(c >> shift & 0xFF) - int(rgb >> shift & 0xFF)) <= 24;
            count += near;
        }
    return count;
}

// The talk windows' colours: the light ink of their text, the brass of the lines' tags, the smith's skin.
constexpr uint32_t kInk = 0xFFEAC6;
constexpr uint32_t kTag = 0xE0A040;
constexpr uint32_t kFace = 0xC89870;

// A run with SDL's disk recording of the samples it played (16-bit stereo at 44100 Hz) and the recording's
// length as each line of the log came.
struct QuestRun {
    ProgramRun run;
    std::string samples;
    std::vector<std::pair<std::string, uintmax_t>> lines;

    // The recording's length when the first line beginning with the text came; 0 when none did.
    uintmax_t RecordedAt(const std::string& start) const {
        for (const auto& [line, size] : lines)
            if (line.rfind(start, 0) == 0) return size;
        return 0;
    }
};

// The program in the scratch folder with the player script and the replay's start (the title's prompt is
// up after two seconds: enter brings the start menu), the test choosing in the teleports' menus; killed at
// once when the log shows killAt.
QuestRun PlayQuest(const ScratchDirectory& game, const std::string& player, const std::string& replay,
                   const std::string& killAt, const std::string& recording) {
    ScratchDirectory::Write("play.lua", player);
    ScratchDirectory::Write("input.txt", replay);
    const std::string samples = (game.Path() / recording).string();
    QuestRun result;
    size_t read = 0, offerRead = 0;
    auto watch = [&, chooser = menu_choice::Chooser{"input.txt"}, picker = menu_choice::Picker{"input.txt"}](
                     const std::string& output, std::chrono::duration<double>) mutable {
        chooser(output);
        picker(output);
        // "last offer FILE": the lowest line of the speaker's offers in the shot gets a click.
        menu_choice::ForNewLines(output, "last offer ", offerRead, [&](const std::string& file) {
            const BitmapPtr shot = LoadRgb(file.c_str());
            int x = 0, y = 0;
            if (shot && menu_choice::FindRowFrom(*shot, kInk, 312, 190, 712, 345, true, &x, &y, 24))
                std::ofstream("input.txt", std::ios::app)
                    << "0 move " << x << ' ' << y << "\n0.1 click left " << x << ' ' << y << '\n';
        });
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(samples, error);
        for (size_t end; (end = output.find('\n', read)) != std::string::npos; read = end + 1)
            result.lines.emplace_back(output.substr(read, end - read), error ? 0 : size);
        return !killAt.empty() && output.find(killAt) != std::string::npos;
    };
    result.run =
        RunProgramIn(VeltraneProgram(), {}, player_steps::PlayArgs(), RecordedGameEnvironment(game.Path(), samples),
                     {SIGKILL}, watch, std::chrono::seconds(180));
    result.samples = ScratchDirectory::Read(samples);
    return result;
}

// The recording's 16-bit samples.
std::vector<int16_t> Samples(const std::string& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8);
    return samples;
}

// How well a sound of the game's data is found in the recording, half a second of it from half a second after
// the byte offset (a sound started at a moment reaches the recording up to a few tenths of a second after the
// recording's length at that moment): both mono at a quarter of 22050 Hz (the sounds' rate; the recording's
// is twice it).
double HeardAt(const std::vector<int16_t>& recording, uintmax_t offset, const std::string& sound) {
    const std::vector<int16_t> file =
        soundfix::WavSamples(ScratchDirectory::Read((title::GameData() / sound).string()));
    const std::vector<double> loop = soundfix::MonoDecimated(file, 1, 0, file.size(), 4);
    const size_t first = size_t(offset / 4) + 44100 / 2;
    std::vector<double> heard = soundfix::MonoDecimated(recording, 2, first, 44100 / 2, 8);
    // Without its constant part: a silent stretch may sit a step off zero.
    double mean = 0;
    for (double v : heard) mean += v / double(heard.size());
    for (double& v : heard) v -= mean;
    return soundfix::LoopMatch(heard, loop);
}

void ExpectClean(const ProgramRun& run) {
    EXPECT_EQ(FaultLines(run.output), std::vector<std::string>{}) << run.output;
    EXPECT_FALSE(std::filesystem::exists("script_error.log")) << ScratchDirectory::Read("script_error.log");
}

// The first file of the name anywhere in the scratch folder (the saves go to the data home).
std::filesystem::path FindFile(const std::filesystem::path& top, const std::string& name) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top))
        if (entry.path().filename() == name) return entry.path();
    return {};
}

// Pixels of the rectangle in the HUD's warm light ink.
int WarmInk(const Bitmap& shot, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint32_t c = fixtures::PixelAt(shot, uint32_t(x), uint32_t(y));
            const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            count += r > 180 && g > 120 && b < r - 40;
        }
    return count;
}

// The loudness of the recording's high voices, where the yard's music (two low sines) has next to nothing
// and the smith's voice (a sawtooth's harmonics) much: the second difference of the channels' sum, from
// the byte offset for half a second.
double HighLoudness(const std::vector<int16_t>& recording, uintmax_t offset) {
    const size_t first = size_t(offset / 4), frames = 44100 / 2;
    double sum = 0;
    for (size_t f = first + 2; f < first + frames && 2 * f + 1 < recording.size(); ++f) {
        const auto mono = [&](size_t k) { return double(recording[2 * k]) + recording[2 * k + 1]; };
        const double d = mono(f) - 2 * mono(f - 1) + mono(f - 2);
        sum += d * d;
    }
    return std::sqrt(sum / double(frames));
}

// The smith speaks as his talk window opens: his voice in the recording there, louder than anything high
// in the second before the talk.
void ExpectTheSmithHeard(const QuestRun& quest) {
    const uintmax_t talk = quest.RecordedAt("text 1,");
    ASSERT_GT(talk, 44100u * 4) << quest.run.output;
    const std::vector<int16_t> recording = Samples(quest.samples);
    // A fifth of a second on: what is played reaches the recording a little after the moment.
    const double spoken = HighLoudness(recording, talk + 44100 * 4 / 5);
    const double before = HighLoudness(recording, talk - 44100 * 4);
    EXPECT_GT(spoken, 3 * before + 20) << "as he talks " << spoken << ", before " << before;
}

// The fire's colours (seen through the forge's wall, which fades as the apprentice stands behind it): red
// strong, green a third of it or more, blue low.
int FlamePixels(const Bitmap& shot, int x, int y) {
    int count = 0;
    for (int py = std::max(0, y - 60); py < std::min(title::kHeight, y + 60); ++py)
        for (int px = std::max(0, x - 40); px < std::min(title::kWidth, x + 40); ++px) {
            const uint32_t c = fixtures::PixelAt(shot, uint32_t(px), uint32_t(py));
            const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            count += r > 140 && g > r / 3 && b < r / 2;
        }
    return count;
}

// The fire's place in the shot, as the player said with it.
bool FireAt(const std::string& output, const std::string& shot, int* x, int* y) {
    const std::string line = "shot " + shot + " fire at ";
    const size_t at = output.find(line);
    return at != std::string::npos && std::sscanf(output.c_str() + at + line.size(), "%d %d", x, y) == 2;
}

// The number after the text in the log, or -1.
int NumberAfter(const std::string& output, const std::string& text) {
    const size_t at = output.find(text);
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + text.size());
}

// The loudness of 16-bit samples between two byte offsets.
double Rms(const std::vector<int16_t>& recording, uintmax_t from, uintmax_t to) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = size_t(from / 2); i < std::min(size_t(to / 2), recording.size()); ++i, ++n)
        sum += double(recording[i]) * recording[i];
    return n ? std::sqrt(sum / double(n)) : 0;
}

// The lines of the talk windows' light ink in the rectangle: runs of pixel rows with some of it, apart by
// more than a few rows.
int TextLines(const Bitmap& shot, int left, int top, int right, int bottom) {
    int lines = 0, gap = 100;
    for (int y = top; y < bottom; ++y) {
        const bool ink = PixelsNear(shot, left, y, right, y + 1, kInk) >= 3;
        if (ink && gap > 6) ++lines;
        gap = ink ? 0 : gap + 1;
    }
    return lines;
}

// The done tags' green on the task list.
constexpr uint32_t kDone = 0x40C060;

// The second program: the slot from the load menu (its picture shown), the journey back to the yard, the
// coal handed in, the forge relit, and the end that brings.
void ExpectTheHandInAndTheEnd(const ScratchDirectory& game) {
    const QuestRun second = PlayQuest(game,
                                      std::string(player_steps::kLua) + player_steps::kGame + player_steps::kWorld +
                                          kQuest + kMenuPoints + kEndPlayer,
                                      "2.5 key enter\n", "", "second.raw");
    const std::string& out = second.run.output;
    ExpectClean(second.run);
    EXPECT_EQ(second.run.exitStatus, 0) << out;

    // The load menu showed the slot's picture beside itself, drawn as it was saved.
    const std::filesystem::path slot = FindFile(game.Path(), "save_0000_image.tga");
    ASSERT_FALSE(slot.empty());
    BitmapPtr thumb = LoadRgb(slot.c_str()), load = LoadRgb("load.tga");
    ASSERT_TRUE(thumb && load) << out;
    ASSERT_EQ(thumb->sx, 256u);
    int same = 0;
    for (int y = 0; y < 256; y += 4)
        for (int x = 0; x < 256; x += 4) {
            const uint32_t a = fixtures::PixelAt(*thumb, uint32_t(x), uint32_t(y));
            const uint32_t b = fixtures::PixelAt(*load, uint32_t(600 + x), uint32_t(272 + y));
            same += std::abs(int(a >> 16 & 0xFF) - int(b >> 16 & 0xFF)) < 24 &&
                    std::abs(int(a >> 8 & 0xFF) - int(b >> 8 & 0xFF)) < 24;
        }
    EXPECT_GT(same, 64 * 64 * 8 / 10) << "the slot's picture beside the load menu";

    // Loaded: on the path, the coal carried, the quest in glory, its line not yet done.
    EXPECT_NE(out.find("in forge_path, coal carried, quest in glory"), std::string::npos) << out;
    BitmapPtr glory = LoadRgb("glory_tasks.tga");
    ASSERT_TRUE(glory) << out;
    EXPECT_GT(PixelsNear(*glory, 16, 136, 356, 376, kTag), 2 * 60) << "the quest's and the smith's tags";
    EXPECT_LT(PixelsNear(*glory, 16, 136, 356, 376, kDone), 10) << "not done yet";

    // Back through the path's teleport, the coal handed in: the quest complete, a medkit more in the pack,
    // the quest's line in the done colour.
    ASSERT_NE(out.find("arrived in forge_yard"), std::string::npos) << out;
    EXPECT_NE(out.find("autosaved on arrival"), std::string::npos) << out;
    EXPECT_NE(out.find("a text, quest complete"), std::string::npos) << out;
    const int before = NumberAfter(out, "back in the yard, medkits "), after = NumberAfter(out, "handed in, medkits ");
    ASSERT_GE(before, 0) << out;
    EXPECT_GT(after, before) << out;
    // His talk after the hand-in: the thanks alone. The cold forge's lament and the hound's warning went with
    // the quest. The topics are counted by their lines of text in the list that stands over his offers.
    BitmapPtr talkAfter = LoadRgb("talk_after.tga");
    ASSERT_TRUE(talkAfter) << out;
    EXPECT_EQ(TextLines(*talkAfter, 332, 180, 692, 350), 1) << "topics after the hand-in";
    BitmapPtr done = LoadRgb("done_tasks.tga");
    ASSERT_TRUE(done) << out;
    EXPECT_GT(PixelsNear(*done, 16, 136, 356, 376, kDone), 25) << "the quest's line done";
    EXPECT_LT(PixelsNear(*done, 16, 18, 356, 100, kTag), 10) << "its brass tag gone";

    // The forge burns: flame about the fire's place in the shot after the hand-in, against the cold forge's
    // shot before it (each read about the fire's own place in it).
    int coldX = 0, coldY = 0, litX = 0, litY = 0;
    ASSERT_TRUE(FireAt(out, "cold.tga", &coldX, &coldY)) << out;
    ASSERT_TRUE(FireAt(out, "lit.tga", &litX, &litY)) << out;
    BitmapPtr cold = LoadRgb("cold.tga"), lit = LoadRgb("lit.tga");
    ASSERT_TRUE(cold && lit);
    const int coldFlame = FlamePixels(*cold, coldX, coldY), litFlame = FlamePixels(*lit, litX, litY);
    EXPECT_GT(litFlame, coldFlame + 300) << "cold " << coldFlame << " at " << coldX << " " << coldY << ", lit "
                                         << litFlame << " at " << litX << " " << litY;

    // Its roar heard as it lit, not before.
    const std::vector<int16_t> recording = Samples(second.samples);
    const uintmax_t litAt = second.RecordedAt("the forge is lit"), backAt = second.RecordedAt("back in the yard");
    ASSERT_GT(litAt, 0u) << out;
    ASSERT_GT(backAt, 0u) << out;
    const double roar = HeardAt(recording, litAt, "sounds/forge_yard/roar.wav");
    const double quiet = HeardAt(recording, backAt, "sounds/forge_yard/roar.wav");
    EXPECT_GT(roar, 0.6) << "before " << quiet;
    EXPECT_LT(quiet, 0.3) << "as it lit " << roar;

    // The game's own end: the outro's narrator (seconds of sound between the end and the menu), the menu
    // again, the game's time first among the best: the pair (30000, seconds).
    // It began only once the player was asked and said so.
    const size_t asked = out.find("asked: The forge burns: end the tale now?");
    ASSERT_NE(asked, std::string::npos) << out;
    EXPECT_LT(asked, out.find("the end begins")) << out;
    const uintmax_t endFrom = second.RecordedAt("the end begins"), endTo = second.RecordedAt("the menu again");
    ASSERT_GT(endFrom, litAt) << out;
    ASSERT_GT(endTo, endFrom + 44100 * 4 * 3) << "three seconds of outro or more";
    EXPECT_GT(Rms(recording, endFrom, endTo), 300);
    const std::filesystem::path timesFile = FindFile(game.Path(), "best_times.hsc");
    ASSERT_FALSE(timesFile.empty()) << out;
    const std::string times = ScratchDirectory::Read(timesFile.string());
    ASSERT_EQ(times.size(), 12u) << out;
    const uint32_t best = uint32_t(uint8_t(times[0])) | uint32_t(uint8_t(times[1])) << 8 |
                          uint32_t(uint8_t(times[2])) << 16 | uint32_t(uint8_t(times[3])) << 24;
    EXPECT_EQ(best >> 16, 30000u);
    EXPECT_GT(best & 0xFFFF, 0u);
    EXPECT_EQ(times.substr(4), std::string(8, '\xFF')) << "one game, one time";
}

// The colours of the trade and the pack: the windows' brass frame, the medkit's red cross, the hammer's
// handle, the battery's yellow band, the price in the buy dialog.
constexpr uint32_t kFrame = 0xB08040, kCross = 0xC02A22, kHandle = 0x8A6238, kBand = 0xE0C030, kPrice = 0xAABBFF;

// The trade and the pack, from the shots of the first run. Screen pixels of the windows: the shop
// 380..680 x 148..578, its shelf 402..658 x 290..418; the pack 700..1000 x 148..468, the hand's place
// 730..794 x 224..288, the backpack 722..978 x 324..452 (its last cell from 914, 388). The HUD's medkit count
// 160..205 x 612..644.
void ExpectTradeAndPack(const ProgramRun& run) {
    BitmapPtr shop = LoadRgb("shop.tga");
    ASSERT_TRUE(shop) << run.output;
    EXPECT_GT(PixelsNear(*shop, 380, 148, 680, 468, kFrame), 5000) << "the shop's frame";
    EXPECT_GT(PixelsNear(*shop, 700, 148, 1000, 468, kFrame), 5000) << "the pack's frame beside it";
    EXPECT_GT(PixelsNear(*shop, 402, 290, 658, 418, kCross), 2 * 200) << "two medkits on the shelf";
    EXPECT_GT(PixelsNear(*shop, 730, 224, 794, 288, kHandle), 40) << "the hammer picked up went to the hand";
    EXPECT_GT(PixelsNear(*shop, 722, 324, 978, 452, kBand), 100) << "the battery in the pack";

    // The buy dialog over the medkit clicked: its veil dims the ware, its price row shows.
    BitmapPtr buy = LoadRgb("buy.tga");
    ASSERT_TRUE(buy) << run.output;
    EXPECT_LT(PixelsNear(*buy, 402, 290, 466, 354, kCross), PixelsNear(*shop, 402, 290, 466, 354, kCross) / 4)
        << "the dialog over the first medkit";
    EXPECT_GT(PixelsNear(*buy, 280, 100, 780, 480, kPrice), 2) << "the price";

    // Bought: fewer batteries, the pair of medkits on the HUD (each kit of the stack counted).
    const int before = NumberAfter(run.output, "before the trade: batteries ");
    const int after = NumberAfter(run.output, "bought a medkit: batteries ");
    EXPECT_GT(before, 0) << run.output;
    EXPECT_GE(after, 0) << run.output;
    EXPECT_LT(after, before) << "paid in batteries";
    EXPECT_EQ(NumberAfter(run.output, "medkits "), 0) << "none before";
    EXPECT_NE(run.output.find(", medkits 2\n"), std::string::npos) << run.output;
    BitmapPtr services = LoadRgb("services.tga"), bought = LoadRgb("bought.tga");
    ASSERT_TRUE(services && bought);
    EXPECT_GT(std::abs(WarmInk(*bought, 80, 612, 114, 644) - WarmInk(*services, 80, 612, 114, 644)), 10)
        << "the HUD's medkit count drawn anew";

    // The pack alone: the hammer dragged from the hand into the pack's last cell, then back into the hand;
    // the bought medkit beside the battery.
    BitmapPtr pack = LoadRgb("pack.tga"), hand = LoadRgb("hand.tga");
    ASSERT_TRUE(pack && hand) << run.output;
    EXPECT_LT(PixelsNear(*pack, 380, 148, 680, 468, kFrame), 500) << "the shop closed";
    EXPECT_EQ(PixelsNear(*pack, 730, 224, 794, 288, kHandle), 0) << "the hand empty";
    EXPECT_GT(PixelsNear(*pack, 914, 388, 978, 452, kHandle), 40) << "the hammer in the pack";
    EXPECT_GT(PixelsNear(*hand, 730, 224, 794, 288, kHandle), 40) << "the hammer in the hand";
    EXPECT_EQ(PixelsNear(*hand, 722, 324, 978, 452, kHandle), 0) << "not in the pack";
    EXPECT_GT(PixelsNear(*hand, 722, 324, 978, 452, kCross), 200) << "the medkit in the pack";
}

// The apprentice's equipment as the save of the arrival on the path keeps it: the hammer among the attached
// items, in the hand's place; the bought medkit among the items of his pack that follow (up to his battery
// count), in the pack. The yard's own items are saved too: the hero's are found from his hammer.
void ExpectHammerInHand(const std::string& saved) {
    const size_t hammer = saved.find("hammer.weapon");
    ASSERT_NE(hammer, std::string::npos) << saved;
    const size_t attached = saved.rfind("(attItems", hammer), before = saved.rfind("(invItems", hammer);
    EXPECT_TRUE(attached != std::string::npos && (before == std::string::npos || before < attached)) << saved;
    EXPECT_EQ(saved.find("(placeName ", hammer), saved.find("(placeName pWeapon)", hammer)) << saved;
    const size_t packed = saved.find("(invItems", hammer);
    const size_t end = saved.find("(battery ", packed);
    ASSERT_TRUE(packed != std::string::npos && end != std::string::npos) << saved;
    const std::string pack = saved.substr(packed, end - packed);
    const size_t medkit = pack.find("medkit.item");
    ASSERT_NE(medkit, std::string::npos) << pack;
    EXPECT_EQ(pack.find("(placeName ", medkit), pack.find("(placeName pMain)", medkit)) << pack;
}

TEST(ForgeQuestTest, TheSmithsQuestFromTalkToTheCoalWithASaveKilledAndLoaded) {
    ScratchDirectory game;
    std::filesystem::create_directory_symlink(title::GameData(), "data");
    ScratchDirectory::Write("config/veltrane/settings", player_steps::Settings());
    const QuestRun first =
        PlayQuest(game,
                  std::string(player_steps::kLua) + player_steps::kGame + player_steps::kWorld + kQuest + kMenuPoints +
                      kPlayer + kTradePlayer + kPathPlayer,
                  "2.5 key enter\n0.5 key enter\n0.5 key enter\n", "saving over the slot", "first.raw");
    const ProgramRun& run = first.run;
    ExpectClean(run);
    EXPECT_EQ(run.exitStatus, 128 + SIGKILL) << "killed while saving over the slot: " << run.output;

    // The quest's text first, which gives the quest; then his six dialogs, the hound's once the quest is taken.
    EXPECT_NE(run.output.find("text 1, quest taken"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("text 7, quest taken"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("text 8,"), std::string::npos) << "seven texts, no more: " << run.output;
    ExpectTheSmithHeard(first);

    // The talk window over the yard: its frame's brass and its text's light ink.
    BitmapPtr talk = LoadRgb("talk.tga");
    ASSERT_TRUE(talk) << run.output;
    EXPECT_GT(PixelsNear(*talk, 152, 120, 872, 520, 0xB08040), 1500) << "the frame";
    EXPECT_GT(PixelsNear(*talk, 192, 160, 832, 480, kInk), 300) << "the quest's text";
    EXPECT_EQ(PixelsNear(*talk, 0, 530, 1024, 700, 0xB08040), 0) << "nothing of it below";

    // The services: the window with a tagged line for each service.
    BitmapPtr services = LoadRgb("services.tga");
    ASSERT_TRUE(services) << run.output;
    EXPECT_GT(PixelsNear(*services, 312, 112, 712, 372, 0xB08040), 1000) << "the frame";
    EXPECT_GT(PixelsNear(*services, 312, 174, 712, 364, kTag), 4 * 60) << "the four lines' tags";
    EXPECT_GT(PixelsNear(*services, 312, 112, 712, 372, kInk), 60) << "their texts and the smith's name";
    ExpectTradeAndPack(run);

    // The task list: the quest's line with its tag and title.
    BitmapPtr tasks = LoadRgb("tasks.tga");
    ASSERT_TRUE(tasks) << run.output;
    EXPECT_GT(PixelsNear(*tasks, 16, 136, 356, 376, kTag), 2 * 60) << "the quest's and the smith's tags";
    EXPECT_GT(PixelsNear(*tasks, 16, 136, 356, 376, kFace), 2 * 100) << "the smith's face on both lines";
    EXPECT_GT(PixelsNear(*tasks, 16, 136, 356, 376, kInk), 25) << "the quest's title, the smith's name";

    // Through the gate's menu onto the path, which saved the game on arrival: the save, its header and its
    // 256 x 256 picture.
    EXPECT_NE(run.output.find("arrived in forge_path"), std::string::npos) << run.output;
    ASSERT_NE(run.output.find("autosaved"), std::string::npos) << run.output;
    const std::filesystem::path autoSave = FindFile(game.Path(), "auto_save.sav");
    ASSERT_FALSE(autoSave.empty());
    EXPECT_GE(std::filesystem::file_size(std::filesystem::path(autoSave).replace_extension(".inf")), 13u);
    ExpectHammerInHand(ScratchDirectory::Read(autoSave.string()));
    const std::string picture = ScratchDirectory::Read((autoSave.parent_path() / "auto_save_image.tga").string());
    ASSERT_GE(picture.size(), 18u);
    EXPECT_EQ(uint8_t(picture[12]) | uint8_t(picture[13]) << 8, 256);
    EXPECT_EQ(uint8_t(picture[14]) | uint8_t(picture[15]) << 8, 256);

    // The coal picked up: the quest's glory message on the HUD, at the top.
    ASSERT_NE(run.output.find("the coal is picked up, the quest in glory"), std::string::npos) << run.output;
    BitmapPtr glory = LoadRgb("glory.tga");
    ASSERT_TRUE(glory);
    EXPECT_GT(WarmInk(*glory, 0, 40, 1024, 140), 300) << "the glory message";
    ASSERT_NE(run.output.find("saved the slot\n"), std::string::npos) << run.output;

    // A second program loads the slot the first was killed saving over, and plays the game to its end.
    ExpectTheHandInAndTheEnd(game);
}

}  // namespace
