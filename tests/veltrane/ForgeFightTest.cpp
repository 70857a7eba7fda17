// The sample game played headless from start to fight, by input replayed through the window's event queue
// ("-replay"): the title's start is a timed key in the replay file, and what comes later is appended to the
// file by the test's script once it knows where on the screen to click. Samples are recorded by SDL's "disk"
// audio driver, positional sounds by OpenAL's "wave" back end. Every run's log must be free of files that
// could not be opened, fatal errors and script errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "TitlePicture.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"

namespace {

using title::BitmapPtr;
using title::kHeight;
using title::kWidth;
using title::LoadRgb;

constexpr const char* kSettings =
    "[Software\\Corvane\\Veltrane]\nScrWidth=dword:1024\nScrHeight=dword:768\nScrBitDepth=dword:32\n";

// The replay's fixed start: the title's prompt shows two seconds in, and enter begins the game.
constexpr const char* kReplayStart =
    "# the title's prompt is up after two seconds: begin\n"
    "2.5 key enter\n";

// What every player script starts with: the game's main script, a way to append input to the replay, a
// report of the apprentice's place every frame in a location, and screen points of world points.
constexpr const char* kPlayerBase = R"(
dofile("data\\lua_scripts\\_main.lua")
gameUpdate = Update
gameRender = Render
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
-- A left click on the ground toward the target: on it when it shows, else on the farthest fifth of the way
-- that shows.
function ClickToward(target)
    local p = go("apprentice", "pos")
    for k = 5, 1, -1 do
        local q = {x = p.x + (target.x - p.x) * k / 5, y = target.y or 0, z = p.z + (target.z - p.z) * k / 5}
        local s = Screen(q)
        if OnScreen(s) then
            write(_STDERR, format("click toward %d %d at %d %d\n", target.x, target.z, s.x, s.y))
            Input(format("0 click left %d %d", s.x, s.y))
            return 1
        end
    end
    write(_STDERR, "nothing toward the target shows\n")
end
function Near(p, target, distance)
    return abs(p.x - target.x) < distance and abs(p.z - target.z) < distance
end
function Update()
    gameUpdate()
    if game.mode == "yard" then
        local p = go("apprentice", "pos")
        write(_STDERR, format("apprentice %.1f %.1f %.1f in %s\n", p.x, p.y, p.z, TrnName() or "?"))
    end
    if Play then
        Play()
    end
end
)";

struct FightRun {
    ProgramRun run;
    std::string samples;     // SDL's disk recording: 16-bit stereo at 44100 Hz
    std::string positional;  // OpenAL's wave file (its 44-byte header first)
};

// Plays the game in a scratch folder (the caller's) with the player script, the replay file's start and
// both recordings, until the script ends the program.
FightRun Play(const ScratchDirectory& game, const std::string& player, std::chrono::seconds timeout) {
    std::filesystem::create_directory_symlink(title::GameData(), "data");
    ScratchDirectory::Write("play.lua", std::string(kPlayerBase) + player);
    ScratchDirectory::Write("input.txt", kReplayStart);
    ScratchDirectory::Write("config/veltrane/settings", kSettings);
    const std::string samples = (game.Path() / "samples.raw").string();
    const std::string positional = (game.Path() / "positional.wav").string();
    ScratchDirectory::Write("alsoft.conf",
                            "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\n"
                            "frequency=44100\n[wave]\nfile=" +
                                positional + "\n");
    FightRun result;
    result.run = RunProgramIn(
        VeltraneProgram(), {}, {"-window", "-size", "1024", "768", "-luamain", "play.lua", "-replay", "input.txt"},
        {{"SDL_AUDIODRIVER", "disk"},
         {"SDL_DISKAUDIOFILE", samples},
         {"ALSOFT_CONF", (game.Path() / "alsoft.conf").string()},
         {"ALSOFT_DRIVERS", "wave"},
         {"XDG_CONFIG_HOME", (game.Path() / "config").string()},
         {"XDG_DATA_HOME", (game.Path() / "home").string()}},
        {SIGTERM}, [](const std::string&, std::chrono::duration<double>) { return false; }, timeout);
    result.samples = ScratchDirectory::Read(samples);
    result.positional = ScratchDirectory::Read(positional);
    return result;
}

// The log's lines that show a fault of the data or the scripts: a file that could not be opened, a fatal
// error (the exit message), a replayed line that was no event, a script error.
std::vector<std::string> FaultLines(const std::string& output) {
    std::vector<std::string> faults;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower.find("could not open") != std::string::npos || lower.find("fatal") != std::string::npos ||
            lower.find("message:") != std::string::npos || lower.find("input replay:") != std::string::npos ||
            lower.find("script error") != std::string::npos || lower.find("error:") != std::string::npos)
            faults.push_back(line);
    }
    return faults;
}

void ExpectCleanRun(const FightRun& fight) {
    EXPECT_EQ(fight.run.exitStatus, 0) << fight.run.output;
    EXPECT_EQ(FaultLines(fight.run.output), std::vector<std::string>{}) << fight.run.output;
    EXPECT_FALSE(std::filesystem::exists("script_error.log")) << ScratchDirectory::Read("script_error.log");
}

// The apprentice's places, in the order the log reports them, with the location's name.
struct Place {
    float x, y, z;
    std::string location;
};
std::vector<Place> ApprenticePlaces(const std::string& output) {
    std::vector<Place> places;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        Place p;
        int used = 0;
        if (std::sscanf(line.c_str(), "apprentice %f %f %f in %n", &p.x, &p.y, &p.z, &used) != 3 || !used) continue;
        p.location = line.substr(size_t(used));
        places.push_back(p);
    }
    return places;
}

// The loudness of 16-bit little-endian samples (all channels), from byte 'from' for 'count' samples.
double Rms(const std::string& bytes, size_t from, size_t count) {
    double sum = 0;
    size_t n = 0;
    for (size_t at = from; at + 1 < bytes.size() && n < count; at += 2, ++n) {
        const int16_t s =
            static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
        sum += double(s) * s;
    }
    return n ? std::sqrt(sum / double(n)) : 0;
}

// A shot's pixels where green stands over red and blue: grass.
int GrassPixels(const Bitmap& shot) {
    int green = 0;
    for (int y = 0; y < kHeight; y += 4)
        for (int x = 0; x < kWidth; x += 4) {
            const uint32_t c = fixtures::PixelAt(shot, uint32_t(x), uint32_t(y));
            const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            green += g > r + 15 && g > b + 15;
        }
    return green;
}

// A replayed enter begins the game; a replayed click on the ground beyond the fence, where the hammer lies,
// walks the apprentice there along a found path; a replayed F12 then takes the engine's own screenshot.
// The title's music and the yard's sound points reach their outputs.
constexpr const char* kWalkPlayer = R"(
hammerSpot = {x = -450, y = 0, z = 260}
function Play()
    if game.mode ~= "yard" then
        return
    end
    if not stage then
        stage = "settling"
        at = currentTime
        write(_STDERR, "entered at " .. currentTime .. "\n")
    elseif stage == "settling" and currentTime >= at + 1 then
        if ClickToward(hammerSpot) then
            stage = "walking"
        end
    elseif stage == "walking" and Near(go("apprentice", "pos"), hammerSpot, 60) then
        stage = "arrived"
        at = currentTime
        write(_STDERR, "arrived\n")
        Input("0.5 key f12")
    elseif stage == "walking" and not go("apprentice", "isMoving") and currentTime >= at + 30 then
        write(_STDERR, "the walk stopped short\n")
        Exit()
    elseif stage == "arrived" and currentTime >= at + 1.5 then
        Exit()
    end
end
)";

TEST(ForgeFightTest, ReplayedInputStartsTheGameWalksTheApprenticeAndTakesAPicture) {
    ScratchDirectory game;
    FightRun fight = Play(game, kWalkPlayer, std::chrono::seconds(120));
    ExpectCleanRun(fight);

    // The enter key of the replay's start began the game: its yard was entered after the prompt came.
    const size_t entered = fight.run.output.find("entered at ");
    ASSERT_NE(entered, std::string::npos) << fight.run.output;
    EXPECT_GE(std::atof(fight.run.output.c_str() + entered + 11), 2.4);

    // The appended click walked it there, from its start at (0, 160), round the fence's south end.
    ASSERT_NE(fight.run.output.find("arrived"), std::string::npos) << fight.run.output;
    const std::vector<Place> places = ApprenticePlaces(fight.run.output);
    ASSERT_GT(places.size(), 30u);
    EXPECT_NEAR(places.front().x, 0, 1);
    EXPECT_NEAR(places.front().z, 160, 1);
    for (const Place& p : places) {
        if (p.x > -200 && p.x < -120) {
            EXPECT_LT(p.z, -80) << "through the fence at " << p.x << " " << p.z;
        }
    }

    // The replayed F12 went through the key map to the engine's screenshot: the yard, grass about the figure.
    BitmapPtr shot = LoadRgb("scr_00001.tga");
    ASSERT_TRUE(shot) << fight.run.output;
    EXPECT_EQ(int(shot->sx), kWidth);
    EXPECT_GT(GrassPixels(*shot), (kWidth / 4) * (kHeight / 4) / 5);

    // Heard in the samples' output: the title's music in the first second, the yard's water and forge in the
    // last (the music stops when the yard is entered).
    ASSERT_GT(fight.samples.size(), 44100u * 4 * 4) << "four seconds of recording";
    EXPECT_GT(Rms(fight.samples, 0, 44100 * 2), 300);
    EXPECT_GT(Rms(fight.samples, fight.samples.size() - 44100 * 4, 44100 * 2), 300);
}

}  // namespace
