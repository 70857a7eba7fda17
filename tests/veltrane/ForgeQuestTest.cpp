// The smith's quest played headless: the apprentice picks up the battery and the hammer in the yard, walks
// to the old smith by replayed clicks, hears the quest and his dialogs in the talk window (closed by replayed
// keys), gets his list of services, buys a medkit from the smith's shop through the buy dialog, drags the
// hammer out of his hand into the pack and back on the key I's pack, and the quest stands on the task list; through the gate's destination menu (chosen by the test from a shot) onto the path,
// which saves the game on arrival; the coal picked up puts the quest in glory on the HUD; a save into a slot,
// then the program killed while saving over it, and a second program loads that slot. Screenshots taken on
// the way are read back for the windows' pictures and text. Every run's log must be free of files that could
// not be opened, fatal errors and script errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "MenuChoice.h"
#include "ProgramRun.h"
#include "TitlePicture.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"

namespace {

using title::BitmapPtr;
using title::LoadRgb;

constexpr const char* kSettings =
    "[Software\\Corvane\\Veltrane]\nScrWidth=dword:1024\nScrHeight=dword:768\nScrBitDepth=dword:32\n";

// The player: the game's main script; a click on the smith once the yard is up; each talk window shot and
// closed by Enter; the service list shot, closed, and the task list shown and shot.
constexpr const char* kBase = R"(
dofile("data\\lua_scripts\\_main.lua")
gameUpdate = Update
gameRender = Render
quest = "data\\quests\\relight_forge.txt"
function Input(line)
    appendto("input.txt")
    write(line .. "\n")
    writeto()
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
-- A left click on the ground toward the target: on it when it shows, else on the farthest fifth of the way
-- that shows.
function ClickToward(target)
    local p = go("apprentice", "pos")
    for k = 5, 1, -1 do
        local q = {x = p.x + (target.x - p.x) * k / 5, y = target.y or 0, z = p.z + (target.z - p.z) * k / 5}
        local s = Screen(q)
        if OnScreen(s) then
            Input(format("0 click left %d %d", s.x, s.y))
            return 1
        end
    end
end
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
        if Near(go("apprentice", "pos"), errand.at, 200) and OnScreen(s) then
            Input(format("0 click left %d %d", s.x, s.y))
        else
            ClickToward(errand.at)
        end
    end
end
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
        Step("line", "services.tga", "ffeac6", "312 140 712 388")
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
        shot = "bought.tga"
        Input("0 key i")
        wait = 10
    elseif trade == "bought" then
        -- The key I hid the pack and the shop with it; again, it shows the pack alone.
        trade = "pack"
        Input("0 key i")
        wait = 10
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
// and its message on the HUD; then the slot saved, and saved over.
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
    elseif gloryShot and not saved and currentTime >= gloryShot + 0.5 then
        saved = SaveGame("On the path", dir .. "slot1.sav")
        write(_STDERR, format("saved the slot: %s\n", tostring(saved)))
    elseif saved and not again then
        again = 1
        write(_STDERR, "saving over the slot\n")
        SaveGame("On the path, again", dir .. "slot1.sav")
    elseif again then
        write(_STDERR, "the save over the slot went through\n")
    end
    if currentTime >= onPath + 60 then
        write(_STDERR, "stuck on the path\n")
        Exit()
    end
    return 1
end
)";

// The second run: the slot loaded.
constexpr const char* kLoadPlayer = R"(
frames = 0
function Update()
    gameUpdate()
    if game.mode ~= "yard" then
        return
    end
    frames = frames + 1
    if frames == 10 then
        write(_STDERR, format("loaded: %s\n", tostring(LoadGame(GetSaveDir() .. "slot1.sav"))))
    elseif frames == 20 then
        local state = QuestState(quest) or {}
        write(_STDERR, format("in %s, coal %s, quest %s\n", TrnName() or "?",
                              go("apprentice", "isItem", "coal") and "carried" or "gone",
                              state.glory and "in glory" or "not in glory"))
        Exit()
    end
end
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

// The program in the scratch folder with the player script and the replay's start, the test choosing in the
// teleports' menus; killed at once when the log shows killAt.
ProgramRun PlayQuest(const ScratchDirectory& game, const std::string& player, const std::string& killAt) {
    ScratchDirectory::Write("play.lua", player);
    // The title's prompt is up after two seconds: enter brings the start menu, enter again begins a new game,
    // and a third skips the intro.
    ScratchDirectory::Write("input.txt", "2.5 key enter\n0.5 key enter\n0.5 key enter\n");
    return RunProgramIn(
        VeltraneProgram(), {}, {"-window", "-size", "1024", "768", "-luamain", "play.lua", "-replay", "input.txt"},
        {{"SDL_AUDIODRIVER", "dummy"},
         {"ALSOFT_DRIVERS", "null"},
         {"XDG_CONFIG_HOME", (game.Path() / "config").string()},
         {"XDG_DATA_HOME", (game.Path() / "home").string()}},
        {SIGKILL},
        [chooser = menu_choice::Chooser{"input.txt"}, picker = menu_choice::Picker{"input.txt"}, killAt](
            const std::string& output, std::chrono::duration<double>) mutable {
            chooser(output);
            picker(output);
            return !killAt.empty() && output.find(killAt) != std::string::npos;
        },
        std::chrono::seconds(180));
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

// The number after the words in the log's first line that holds them, -1 without one.
int NumberAfter(const std::string& output, const std::string& words) {
    const size_t at = output.find(words);
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + words.size());
}

// The colours of the trade and the pack: the windows' brass frame, the medkit's red cross, the hammer's
// handle, the battery's yellow band, the price in the buy dialog.
constexpr uint32_t kFrame = 0xB08040, kCross = 0xC02A22, kHandle = 0x8A6238, kBand = 0xE0C030, kPrice = 0xAABBFF;

// The trade and the pack, from the shots of the first run. Screen pixels of the windows: the shop
// 380..680 x 148..468, its shelf 402..658 x 220..348; the pack 700..1000 x 148..468, the hand's place
// 730..794 x 224..288, the backpack 722..978 x 324..452 (its last cell from 914, 388). The HUD's medkit count
// 160..205 x 612..644.
void ExpectTradeAndPack(const ProgramRun& run) {
    BitmapPtr shop = LoadRgb("shop.tga");
    ASSERT_TRUE(shop) << run.output;
    EXPECT_GT(PixelsNear(*shop, 380, 148, 680, 468, kFrame), 5000) << "the shop's frame";
    EXPECT_GT(PixelsNear(*shop, 700, 148, 1000, 468, kFrame), 5000) << "the pack's frame beside it";
    EXPECT_GT(PixelsNear(*shop, 402, 220, 658, 348, kCross), 2 * 200) << "two medkits on the shelf";
    EXPECT_GT(PixelsNear(*shop, 730, 224, 794, 288, kHandle), 40) << "the hammer picked up went to the hand";
    EXPECT_GT(PixelsNear(*shop, 722, 324, 978, 452, kBand), 100) << "the battery in the pack";

    // The buy dialog over the medkit clicked: its veil dims the ware, its price row shows.
    BitmapPtr buy = LoadRgb("buy.tga");
    ASSERT_TRUE(buy) << run.output;
    EXPECT_LT(PixelsNear(*buy, 402, 220, 466, 284, kCross), PixelsNear(*shop, 402, 220, 466, 284, kCross) / 4)
        << "the dialog over the first medkit";
    EXPECT_GT(PixelsNear(*buy, 280, 100, 780, 480, kPrice), 2) << "the price";

    // Bought: fewer batteries, a medkit on the HUD.
    const int before = NumberAfter(run.output, "before the trade: batteries ");
    const int after = NumberAfter(run.output, "bought a medkit: batteries ");
    EXPECT_GT(before, 0) << run.output;
    EXPECT_GE(after, 0) << run.output;
    EXPECT_LT(after, before) << "paid in batteries";
    EXPECT_EQ(NumberAfter(run.output, "medkits "), 0) << "none before";
    EXPECT_NE(run.output.find(", medkits 1\n"), std::string::npos) << run.output;
    BitmapPtr services = LoadRgb("services.tga"), bought = LoadRgb("bought.tga");
    ASSERT_TRUE(services && bought);
    EXPECT_GT(std::abs(WarmInk(*bought, 160, 612, 205, 644) - WarmInk(*services, 160, 612, 205, 644)), 10)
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
    ScratchDirectory::Write("config/veltrane/settings", kSettings);
    const ProgramRun run =
        PlayQuest(game, std::string(kBase) + kPlayer + kTradePlayer + kPathPlayer, "saving over the slot");
    ExpectClean(run);
    EXPECT_EQ(run.exitStatus, 128 + SIGKILL) << "killed while saving over the slot: " << run.output;

    // The quest's text first, which gives the quest; then his two dialogs, the second once the quest is taken.
    EXPECT_NE(run.output.find("text 1, quest taken"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("text 3, quest taken"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("text 4,"), std::string::npos) << "three texts, no more: " << run.output;

    // The talk window over the yard: its frame's brass and its text's light ink.
    BitmapPtr talk = LoadRgb("talk.tga");
    ASSERT_TRUE(talk) << run.output;
    EXPECT_GT(PixelsNear(*talk, 212, 48, 812, 348, 0xB08040), 1500) << "the frame";
    EXPECT_GT(PixelsNear(*talk, 232, 120, 792, 300, kInk), 300) << "the quest's text";
    EXPECT_EQ(PixelsNear(*talk, 0, 400, 1024, 700, 0xB08040), 0) << "nothing of it below";

    // The services: the window with a tagged line for each service.
    BitmapPtr services = LoadRgb("services.tga");
    ASSERT_TRUE(services) << run.output;
    EXPECT_GT(PixelsNear(*services, 312, 88, 712, 348, 0xB08040), 1000) << "the frame";
    EXPECT_GT(PixelsNear(*services, 312, 150, 712, 340, kTag), 4 * 60) << "the four lines' tags";
    EXPECT_GT(PixelsNear(*services, 312, 88, 712, 348, kInk), 60) << "their texts and the smith's name";
    ExpectTradeAndPack(run);

    // The task list: the quest's line with its tag and title.
    BitmapPtr tasks = LoadRgb("tasks.tga");
    ASSERT_TRUE(tasks) << run.output;
    EXPECT_GT(PixelsNear(*tasks, 16, 18, 356, 208, kTag), 2 * 60) << "the quest's and the smith's tags";
    EXPECT_GT(PixelsNear(*tasks, 16, 18, 356, 208, kFace), 2 * 100) << "the smith's face on both lines";
    EXPECT_GT(PixelsNear(*tasks, 16, 18, 356, 208, kInk), 25) << "the quest's title, the smith's name";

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
    ASSERT_NE(run.output.find("saved the slot: 1"), std::string::npos) << run.output;

    // A second program loads the slot the first was killed saving over: on the path, the coal carried, the
    // quest in glory.
    const ProgramRun loaded = PlayQuest(game, std::string(kBase) + kLoadPlayer, "");
    ExpectClean(loaded);
    EXPECT_EQ(loaded.exitStatus, 0) << loaded.output;
    EXPECT_NE(loaded.output.find("loaded: 1"), std::string::npos) << loaded.output;
    EXPECT_NE(loaded.output.find("in forge_path, coal carried, quest in glory"), std::string::npos) << loaded.output;
}

}  // namespace
