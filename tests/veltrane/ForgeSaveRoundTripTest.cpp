// The sample game's saves as the game writes them. A game continued from the game's own autosave counts its
// time on from the time kept beside that save. And the game saved, loaded and saved again writes what it
// read: a few seconds into the yard (the apprentice as the game made him, the villagers on their rounds, the
// smith) the game is saved twice, the first save loaded back from its file and saved at once. The third save
// is the first line for line, but for what a load hands out afresh (the objects' ids), the yard's own entry
// among the places the game may travel to, which the load adds, the copy of the new save's header, and the
// walkers' heights, found again on the walk surface under the places as written. And the enemies of a game
// loaded from its file in a new program run fight as before: the path's hound, come up to after the load,
// bites as it did before the save.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "MenuChoice.h"
#include "PlayerSteps.h"
#include "ProgramRun.h"
#include "TitlePicture.h"
#include "support/ScratchDirectory.h"

namespace {

const char* const kPlayer = R"(
function Update()
    gameUpdate()
    if not begun and currentTime >= 1 then
        begun = 1
        TitleBegin()
    elseif begun and game.mode == "yard" and not enteredAt then
        enteredAt = currentTime
    elseif enteredAt and not saved and currentTime >= enteredAt + 3 then
        saved = 1
        -- The second save makes the first a file to read, not the state in memory.
        write(_STDERR, format("saved %s %s\n", tostring(SaveGame("one", "save\\one.sav")),
                              tostring(SaveGame("two", "save\\two.sav"))))
        write(_STDERR, format("loaded %s\n", tostring(LoadGame("save\\one.sav"))))
        GameLoaded("save\\one.sav")
        write(_STDERR, format("saved again %s\n", tostring(SaveGame("three", "save\\three.sav"))))
        Exit()
    end
end
)";

// A new game taken through the gate onto the path, whose arrival the game saves into the autosave; the log
// shows the time file beside it and the game's time then.
const char* const kTraveller = R"(
function Render()
    gameRender()
    if ThroughTheGate(2) and travelled and TrnName() == "forge_path" and GetGameInfo(AutoSaveFile()).time then
        local kept = ReadPairs(PlayTimeFile(AutoSaveFile()))
        write(_STDERR, format("autosaved played %d saved %d header %d now %d\n", kept.played or -1, kept.saved or -1,
                              GetGameInfo(AutoSaveFile()).time, PlayedSeconds()))
        Exit()
    end
end
)";

// A new run that takes the game up from the autosave: its clock goes on from the time kept beside it.
const char* const kContinuer = R"(
function Render()
    gameRender()
    if not loaded and currentTime >= 1 then
        loaded = 1
        ChooseProfile()
        if LoadGame(AutoSaveFile()) then
            GameLoaded(AutoSaveFile())
            write(_STDERR, format("continued played %d\n", PlayedSeconds()))
        end
        Exit()
    end
end
)";

// After an arrival or a load on the path: the apprentice walked by clicks on the ground toward the hound, to a
// stop well short of it, then left standing; Bitten(from, what) says when the hound's bite takes his life
// (how long after from), or that it never does.
const char* const kBitten = R"(
function TowardTheHound()
    local h, p = go("hound", "pos"), Hero()
    local dx, dz = h.x - p.x, h.z - p.z
    local d = sqrt(dx * dx + dz * dz)
    if d > 160 and currentTime >= (walkAt or 0) + 1 and not go("apprentice", "isMoving") then
        walkAt = currentTime
        local k = min(300, d - 120) / d
        ClickToward({x = p.x + dx * k, z = p.z + dz * k})
    end
end
function Bitten(from, what)
    if go("apprentice", "hp") < go("apprentice", "actHpMax") - 1 then
        write(_STDERR, format("%s bitten after %.1f\n", what, currentTime - from))
        Exit()
    elseif currentTime > from + 45 then
        write(_STDERR, what .. " never bitten\n")
        Exit()
    else
        TowardTheHound()
    end
end
)";

// A new game taken through the gate onto the path and saved there half a second after the arrival; then the
// hound bites.
const char* const kPathSaver = R"(
function Render()
    gameRender()
    if ThroughTheGate(2) and travelled and TrnName() == "forge_path" then
        arrivedAt = arrivedAt or currentTime
        if not saved and currentTime >= arrivedAt + 0.5 then
            saved = currentTime
            write(_STDERR, format("saved on the path %s\n", tostring(SaveGame("path", GetSaveDir() .. "path.sav"))))
        elseif saved then
            Bitten(saved, "first run")
        end
    end
end
)";

// A new run that loads that save from its file: the hound, loaded with the world, bites again.
const char* const kPathLoader = R"(
function Render()
    gameRender()
    if not loadedAt and currentTime >= 1 then
        loadedAt = currentTime
        ChooseProfile()
        local file = GetSaveDir() .. "path.sav"
        local loaded = LoadGame(file)
        write(_STDERR, format("loaded the path %s in %s\n", tostring(loaded), tostring(TrnName())))
        if not loaded then
            Exit()
        end
        GameLoaded(file)
    elseif loadedAt then
        Bitten(loadedAt, "second run")
    end
end
)";

ProgramRun RunGame(const ScratchDirectory& game, const std::string& script, std::chrono::seconds timeout) {
    ScratchDirectory::Write("play.lua", std::string(player_steps::kGame) + player_steps::kGate + script);
    ScratchDirectory::Write("input.txt", "# the gate's menu: the test chooses\n");
    return RunProgramIn(VeltraneProgram(), {}, player_steps::PlayArgs(), player_steps::SilentEnvironment(game.Path()),
                        {SIGTERM}, player_steps::Choosing(), timeout);
}

TEST(ForgeSaveRoundTripTest, AGameContinuedFromTheAutosaveCountsOnFromTheTimeItWasMadeAt) {
    ScratchDirectory game;
    std::filesystem::create_directory_symlink(title::GameData(), "data");
    const ProgramRun first = RunGame(game, kTraveller, std::chrono::seconds(120));
    ASSERT_EQ(first.exitStatus, 0) << first.output;
    int played = 0, saved = 0, header = 0, now = 0;
    const size_t at = first.output.find("autosaved played ");
    ASSERT_NE(at, std::string::npos) << first.output;
    ASSERT_EQ(std::sscanf(first.output.c_str() + at, "autosaved played %d saved %d header %d now %d", &played, &saved,
                          &header, &now),
              4);
    // The time file is the autosave's: made with it, and the game's time then (two seconds in the yard at least).
    EXPECT_EQ(saved, header);
    EXPECT_GE(played, 2);
    EXPECT_LE(played, now);

    const ProgramRun second = RunGame(game, kContinuer, std::chrono::seconds(90));
    ASSERT_EQ(second.exitStatus, 0) << second.output;
    int continued = -1;
    const size_t from = second.output.find("continued played ");
    ASSERT_NE(from, std::string::npos) << second.output;
    ASSERT_EQ(std::sscanf(second.output.c_str() + from, "continued played %d", &continued), 1);
    EXPECT_GE(continued, played);
    EXPECT_LE(continued, played + 2);
    EXPECT_FALSE(std::filesystem::exists("script_error.log")) << ScratchDirectory::Read("script_error.log");
}

// The enemies of a game loaded from its file in a new program run fight as they did when it was saved: the
// path's hound bites the apprentice after the load as it did before.
TEST(ForgeSaveRoundTripTest, AGameLoadedFromItsFileInANewRunHasItsEnemiesFightAsBefore) {
    ScratchDirectory game;
    std::filesystem::create_directory_symlink(title::GameData(), "data");
    const ProgramRun first =
        RunGame(game, std::string(player_steps::kWorld) + kBitten + kPathSaver, std::chrono::seconds(150));
    ASSERT_EQ(first.exitStatus, 0) << first.output;
    ASSERT_NE(first.output.find("saved on the path 1\n"), std::string::npos) << first.output;
    float before = -1, after = -1;
    const size_t bitten = first.output.find("first run bitten after ");
    ASSERT_NE(bitten, std::string::npos) << "the hound bites in the game as played" << first.output;
    ASSERT_EQ(std::sscanf(first.output.c_str() + bitten, "first run bitten after %f", &before), 1);

    const ProgramRun second =
        RunGame(game, std::string(player_steps::kWorld) + kBitten + kPathLoader, std::chrono::seconds(120));
    ASSERT_EQ(second.exitStatus, 0) << second.output;
    ASSERT_NE(second.output.find("loaded the path 1 in forge_path\n"), std::string::npos) << second.output;
    const size_t again = second.output.find("second run bitten after ");
    ASSERT_NE(again, std::string::npos) << "the loaded hound bites too" << second.output;
    ASSERT_EQ(std::sscanf(second.output.c_str() + again, "second run bitten after %f", &after), 1);
    EXPECT_TRUE(FaultLines(second.output).empty()) << second.output;
    EXPECT_FALSE(std::filesystem::exists("script_error.log")) << ScratchDirectory::Read("script_error.log");
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The key of a record's item line: "(id 3)" gives "id".
std::string KeyOf(const std::string& line) {
    const size_t open = line.find('(');
    if (open == std::string::npos) return {};
    const size_t end = line.find_first_of(" )", open);
    return line.substr(open + 1, end - open - 1);
}

TEST(ForgeSaveRoundTripTest, ALoadedGameSavedAgainWritesWhatItRead) {
    ScratchDirectory game;
    std::filesystem::create_directory_symlink(title::GameData(), "data");
    ScratchDirectory::Write("play.lua", std::string(player_steps::kGame) + kPlayer);
    const ProgramRun run = RunProgramIn(
        VeltraneProgram(), {}, {"-window", "-size", "800", "600", "-luamain", "play.lua"},
        player_steps::SilentEnvironment(game.Path()), {SIGTERM}, player_steps::Never, std::chrono::seconds(90));
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    for (const char* step : {"saved 1 1\n", "loaded 1\n", "saved again 1\n"})
        ASSERT_NE(run.output.find(step), std::string::npos) << step << run.output;

    // The save folder is the user's: found by the file.
    std::string first, again;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("save")) {
        if (entry.path().filename() == "one.sav") first = ScratchDirectory::Read(entry.path().string());
        if (entry.path().filename() == "three.sav") again = ScratchDirectory::Read(entry.path().string());
    }
    // The places to travel to: the load puts its own entry among them (so their order may change too).
    std::vector<std::string> before, after, placesBefore, placesAfter;
    for (const auto& [text, lines, places] :
         {std::tie(first, before, placesBefore), std::tie(again, after, placesAfter)})
        for (const std::string& line : Lines(text)) (KeyOf(line) == "av" ? places : lines).push_back(line);
    for (const std::string& place : placesBefore)
        EXPECT_NE(std::find(placesAfter.begin(), placesAfter.end(), place), placesAfter.end()) << place;
    EXPECT_LE(placesAfter.size(), placesBefore.size() + 1);
    ASSERT_GT(before.size(), 100u) << first;
    // Each kind of record the yard holds is in the save: the hero, the villagers, the items lying about.
    for (const char* part : {"(obj D_HER", "(obj D_ACT", "(obj D_IT", "(fight ", "(cond ", "(angle "})
        EXPECT_NE(first.find(part), std::string::npos) << part;

    size_t b = 0, a = 0;
    while (b < before.size() && a < after.size()) {
        const std::string& was = before[b];
        const std::string& is = after[a];
        if (was == is) {
            ++b, ++a;
            continue;
        }
        const std::string key = KeyOf(was);
        EXPECT_EQ(KeyOf(is), key) << "line " << b + 1 << ": " << was << " / " << is;
        if (key == "id" || key == "traceObj" || key == "saveInfo") {
            // Renumbered; the header's copy is the new save's.
        } else if (key == "pos") {
            // A walker stands where it stood; its height is the walk surface's found again under the place
            // as written, as fine as the drop's long ray finds it.
            float x0, y0, z0, x1, y1, z1;
            ASSERT_EQ(std::sscanf(was.c_str(), " (pos %f %f %f)", &x0, &y0, &z0), 3) << was;
            ASSERT_EQ(std::sscanf(is.c_str(), " (pos %f %f %f)", &x1, &y1, &z1), 3) << is;
            EXPECT_EQ(x1, x0) << was << " / " << is;
            EXPECT_EQ(z1, z0) << was << " / " << is;
            EXPECT_LE(std::fabs(y1 - y0), 0.01f) << was << " / " << is;
        } else {
            ADD_FAILURE() << "line " << b + 1 << " was written again as another: " << was << " / " << is;
        }
        ++b, ++a;
    }
    EXPECT_EQ(b, before.size());
    EXPECT_EQ(after.size() - a, 0u) << "the save written again ends as the first";
}

// The forge lit, saved from the save menu into its first slot a couple of seconds later, and that slot loaded
// from the start menu's load menu in a new run: the forge burns in the loaded game, its glow lit, though the
// save's quest was never handed in (in the first run the smith's quest counts as done once the yard is
// entered, so that the forge is lit without the whole errand; the second run plays the game as it is).
const char* const kForgeLighter = R"(
SmithQuestDone = function() return TrnName() == "forge_yard" end
function Update()
    gameUpdate()
    RunSteps(60)
end
Step(Visible("menu"), Always)
Step(Until(function() return game.mode == "yard" end, function() Input("0 key enter") end), Always)
Step(function() return yard.forgeLit and currentTime > yard.litAt + 2 and not GUIIsModal() end, Always)
Step(Until(Visible("saves"), function() Input("0 key f5") end), function() Click(330, 306) end)
Step(function() return GetGameInfo(SlotFile(1)).time and not GUIVisible("saves") end, function()
    Say("saved with the forge lit")
    Exit()
end)
)";

const char* const kForgeLoader = R"(
function Update()
    gameUpdate()
    RunSteps(60)
end
function SayForge(when)
    local r, g, b = DevLightPointColor(forgeGlow)
    Say(format("%s: forge %s, glow %d %d %d", when, yard.forgeLit and "lit" or "cold", r, g, b))
end
Step(Visible("menu"), function() Click(512, 488) end)
Step(Visible("saves"), function() Click(330, 306) end)
Step(function() return game.mode == "yard" and not GUIVisible("saves") end, Always)
Step(function() return currentTime > at + 1 end, function()
    SayForge("loaded")
    Exit()
end)
)";

TEST(ForgeSaveRoundTripTest, AForgeLitAndSavedBurnsInTheGameLoadedInANewRun) {
    ScratchDirectory game;
    for (const char* route : {kForgeLighter, kForgeLoader}) {
        player_steps::WriteGame(std::string(player_steps::kLua) + player_steps::kGame + player_steps::kWorld +
                                    player_steps::kShots + player_steps::kJourney + route,
                                "2.5 key enter\n");
        const ProgramRun run =
            RunProgramIn(VeltraneProgram(), {}, player_steps::PlayArgs(), player_steps::SilentEnvironment(game.Path()),
                         {SIGTERM}, player_steps::Never, std::chrono::seconds(120));
        EXPECT_EQ(FaultLines(run.output), std::vector<std::string>{}) << run.output;
        EXPECT_EQ(run.output.find("stopped at step"), std::string::npos) << run.output;
        if (route == kForgeLighter) {
            ASSERT_NE(run.output.find("\nsaved with the forge lit\n"), std::string::npos) << run.output;
        } else {
            EXPECT_NE(run.output.find("\nloaded: forge lit, glow 255 190 90\n"), std::string::npos) << run.output;
        }
    }
    EXPECT_FALSE(std::filesystem::exists("script_error.log")) << ScratchDirectory::Read("script_error.log");
}

}  // namespace
