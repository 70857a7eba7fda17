// The smith's quest played headless: the apprentice walks to the old smith by replayed clicks, hears the
// quest and his dialogs in the talk window (closed by replayed keys), gets his list of services, and the quest
// stands on the task list; through the gate's destination menu (chosen by the test from a shot) onto the path,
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
    if frames >= 30 and not clicked then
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
    elseif frames > 3000 and not onPath then
        write(_STDERR, "the smith did not talk\n")
        Exit()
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
        [chooser = menu_choice::Chooser{"input.txt"}, killAt](const std::string& output,
                                                              std::chrono::duration<double>) mutable {
            chooser(output);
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

TEST(ForgeQuestTest, TheSmithsQuestFromTalkToTheCoalWithASaveKilledAndLoaded) {
    ScratchDirectory game;
    std::filesystem::create_directory_symlink(title::GameData(), "data");
    ScratchDirectory::Write("config/veltrane/settings", kSettings);
    const ProgramRun run = PlayQuest(game, std::string(kBase) + kPlayer + kPathPlayer, "saving over the slot");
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
    EXPECT_GT(PixelsNear(*services, 312, 150, 712, 300, kTag), 3 * 60) << "the three lines' tags";
    EXPECT_GT(PixelsNear(*services, 312, 88, 712, 348, kInk), 60) << "their texts and the smith's name";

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
