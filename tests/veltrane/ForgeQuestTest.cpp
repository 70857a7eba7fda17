// The smith's quest played headless: the apprentice walks to the old smith by a replayed click, hears the
// quest and his dialogs in the talk window (closed by replayed keys), then gets his list of services, and the
// quest stands on the task list. Screenshots taken there are read back for the windows' pictures and text.
// Every run's log must be free of files that could not be opened, fatal errors and script errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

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
constexpr const char* kPlayer = R"(
dofile("data\\lua_scripts\\_main.lua")
gameUpdate = Update
gameRender = Render
function Input(line)
    appendto("input.txt")
    write(line .. "\n")
    writeto()
end
frames = 0
texts = 0
function Render()
    gameRender()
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
    if frames == 30 then
        local p = go("smith", "pos")
        local s = MapWorldToScreen({x = p.x, y = p.y + 80, z = p.z})
        Input(format("0 click left %d %d", s.x, s.y))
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
        Exit()
    elseif frames > 3000 then
        write(_STDERR, "the smith did not talk\n")
        Exit()
    end
end
)";

// The log's lines that show a fault of the data or the scripts.
std::vector<std::string> FaultLines(const std::string& output) {
    std::vector<std::string> faults;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        for (const char* fault : {"could not open", "fatal", "message:", "input replay:", "script error", "error:"})
            if (lower.find(fault) != std::string::npos) {
                faults.push_back(line);
                break;
            }
    }
    return faults;
}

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

TEST(ForgeQuestTest, TheSmithGivesHisQuestTalksAndOffersHisServices) {
    ScratchDirectory game;
    std::filesystem::create_directory_symlink(title::GameData(), "data");
    ScratchDirectory::Write("play.lua", kPlayer);
    ScratchDirectory::Write("input.txt", "# the title's prompt is up after two seconds: begin\n2.5 key enter\n");
    ScratchDirectory::Write("config/veltrane/settings", kSettings);
    const ProgramRun run = RunProgramIn(
        VeltraneProgram(), {}, {"-window", "-size", "1024", "768", "-luamain", "play.lua", "-replay", "input.txt"},
        {{"SDL_AUDIODRIVER", "dummy"},
         {"ALSOFT_DRIVERS", "null"},
         {"XDG_CONFIG_HOME", (game.Path() / "config").string()},
         {"XDG_DATA_HOME", (game.Path() / "home").string()}},
        {SIGTERM}, [](const std::string&, std::chrono::duration<double>) { return false; }, std::chrono::seconds(120));
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(FaultLines(run.output), std::vector<std::string>{}) << run.output;
    EXPECT_FALSE(std::filesystem::exists("script_error.log"));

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
}

}  // namespace
