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
#include <cstring>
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
using title::kHeight;
using title::kWidth;
using title::LoadRgb;

// The replay's fixed start: the title's prompt shows two seconds in; enter brings the start menu, enter again
// (its first button's key) begins a new game, and a third skips the intro.
constexpr const char* kReplayStart =
    "# the title's prompt is up after two seconds: the menu, a new game, the intro skipped\n"
    "2.5 key enter\n"
    "0.5 key enter\n"
    "0.5 key enter\n";

// What every player script starts with, after the game and the world's points (PlayerSteps.h): a walk that
// says its clicks, shots from a camera of the script's choice, the teleport's menu shots, and a report of the
// apprentice's place every frame in a location.
constexpr const char* kPlayerBase = R"(
-- A left click on the ground toward the target: on it when it shows, else on the farthest fifth of the way
-- that shows; the click and a miss said in the log.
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
-- A shot asked for in the update is taken once the frame is drawn; with a camera given, the frame is drawn
-- from there: the location's update, which runs after the script's and would turn its camera back to the
-- apprentice, holds still for that frame, and the location's own camera takes over again at the next.
function Shoot(name, from, toward)
    shot = name
    if from then
        CameraPosDir(from, toward)
        TerrainEnableUpdate(0)
        held = 1
    end
end
-- While a journey waits for its destination (the teleport's menu), a shot a second for the test to choose
-- from ("choosing" holds the location the journey starts in).
function Render()
    gameRender()
    if choosing and TrnName() == choosing and currentTime >= (menuShotAt or 0) + 1 then
        menuShotAt = currentTime
        SaveBitmap("menu.tga", GetScreenBitmap())
        write(_STDERR, "menu shot menu.tga\n")
    end
    if shot then
        SaveBitmap(shot, GetScreenBitmap())
        if Shot then
            Shot(shot)
        end
        shot = nil
        if held then
            TerrainEnableUpdate(1)
            held = nil
        end
    end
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
    player_steps::WriteGame(
        std::string(player_steps::kGame) + player_steps::kWorld + player_steps::kCamera + kPlayerBase + player,
        kReplayStart);
    const std::string samples = (game.Path() / "samples.raw").string();
    const std::string positional = (game.Path() / "positional.wav").string();
    ScratchDirectory::Write("alsoft.conf",
                            "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\n"
                            "frequency=44100\n[wave]\nfile=" +
                                positional + "\n");
    FightRun result;
    result.run = RunProgramIn(VeltraneProgram(), {}, player_steps::PlayArgs(),
                              {{"SDL_AUDIODRIVER", "disk"},
                               {"SDL_DISKAUDIOFILE", samples},
                               {"ALSOFT_CONF", (game.Path() / "alsoft.conf").string()},
                               {"ALSOFT_DRIVERS", "wave"},
                               {"XDG_CONFIG_HOME", (game.Path() / "config").string()},
                               {"XDG_DATA_HOME", (game.Path() / "home").string()}},
                              {SIGTERM}, player_steps::Choosing(), timeout);
    result.samples = ScratchDirectory::Read(samples);
    result.positional = ScratchDirectory::Read(positional);
    return result;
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

struct Point {
    int x = -1, y = -1;
};

// The point the first log line starting with 'start' reports, read by 'format' (two integers) after it.
bool ReportedPoint(const std::string& output, const std::string& start, const char* format, Point* at) {
    const size_t line = output.find(start);
    return line != std::string::npos && std::sscanf(output.c_str() + line + start.size(), format, &at->x, &at->y) == 2;
}

// Pixels of a square of half-side 'half' about a point that are not grass (green not standing out).
int NotGrass(const Bitmap& shot, Point at, int half) {
    int count = 0;
    for (int y = std::max(at.y - half, 0); y < std::min(at.y + half, kHeight); ++y)
        for (int x = std::max(at.x - half, 0); x < std::min(at.x + half, kWidth); ++x) {
            const uint32_t c = fixtures::PixelAt(shot, uint32_t(x), uint32_t(y));
            const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            count += !(g > r + 8 && g > b + 8);
        }
    return count;
}

// Pixels of a square of half-side 'half' about a point near a warm colour (drawn at some opacity over the
// ground: within 48 steps, red still well over blue, unlike the grey of rain).
int ColourPixels(const Bitmap& shot, Point at, int half, uint32_t rgb) {
    int count = 0;
    for (int y = std::max(at.y - half, 0); y < std::min(at.y + half, kHeight); ++y)
        for (int x = std::max(at.x - half, 0); x < std::min(at.x + half, kWidth); ++x) {
            const uint32_t c = fixtures::PixelAt(shot, uint32_t(x), uint32_t(y));
            bool near = true;
            for (int shift : {16, 8, 0})
                near = near && std::abs(int(c >> shift & 0xFF) - int(rgb >> shift & 0xFF)) <= 48;
            count += near && int(c >> 16 & 0xFF) > int(c & 0xFF) + 40;
        }
    return count;
}

// The hit's own colours: the flash's yellow ring blended over the scene (red above 110, green near it, blue
// under two thirds of red) and the sparks' glow added up to a yellow white (no rain streak is as bright).
// The rain's grey streaks, the grey hound, the apprentice's skin and the bar's pale frame (0xEEDD99, drawn
// as it is) are none of these.
bool FlashColour(uint32_t c) {
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return r >= 110 && g * 10 >= r * 7 && b * 100 <= r * 62;
}
bool SparkColour(uint32_t c) {
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return r >= 235 && g >= 200 && b >= 160;
}

// Pixels away from a point (outside a circle of the radius about it) that differ between two shots from the
// same camera by a streak of the rain: one of the two lighter in every channel, toward its pale blue grey.
int RainChanges(const Bitmap& first, const Bitmap& second, Point away, int radius) {
    int count = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if ((x - away.x) * (x - away.x) + (y - away.y) * (y - away.y) < radius * radius) continue;
            const uint32_t a = fixtures::PixelAt(first, uint32_t(x), uint32_t(y));
            const uint32_t b = fixtures::PixelAt(second, uint32_t(x), uint32_t(y));
            const uint32_t lighter = (a & 0xFF) >= (b & 0xFF) ? a : b, darker = lighter == a ? b : a;
            int least = 255, sum = 0;
            for (int shift : {16, 8, 0}) {
                const int step = int(lighter >> shift & 0xFF) - int(darker >> shift & 0xFF);
                least = std::min(least, step);
                sum += step;
            }
            count += least > 4 && sum > 36;
        }
    return count;
}

// Pixels round a point that differ between two shots where either shows a colour of the kind.
int ChangesTo(bool (*kind)(uint32_t), const Bitmap& first, const Bitmap& second, Point at, int half) {
    const auto counts = [kind](uint32_t c) {
        const auto near = [c](int shift, int value) { return std::abs(int(c >> shift & 0xFF) - value) <= 12; };
        return kind(c) && !(near(16, 0xEE) && near(8, 0xDD) && near(0, 0x99));
    };
    int count = 0;
    for (int y = std::max(at.y - half, 0); y < std::min(at.y + half, kHeight); ++y)
        for (int x = std::max(at.x - half, 0); x < std::min(at.x + half, kWidth); ++x) {
            const uint32_t a = fixtures::PixelAt(first, uint32_t(x), uint32_t(y));
            const uint32_t b = fixtures::PixelAt(second, uint32_t(x), uint32_t(y));
            int change = 0;
            for (int shift : {16, 8, 0}) change += std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF));
            count += change > 90 && (counts(a) || counts(b));
        }
    return count;
}

// Pixels in the hammer head's iron, a dim grey with its channels close together (the apprentice's skin,
// tunic, trousers and leather and the grass all lean to one colour), in the strip below a hand where a held
// hammer hangs.
int IronBelow(const Bitmap& shot, Point hand) {
    int count = 0;
    for (int y = std::max(hand.y, 0); y < std::min(hand.y + 56, kHeight); ++y)
        for (int x = std::max(hand.x - 24, 0); x < std::min(hand.x + 24, kWidth); ++x) {
            const uint32_t c = fixtures::PixelAt(shot, uint32_t(x), uint32_t(y));
            const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            const int high = std::max({r, g, b}), low = std::min({r, g, b});
            count += high - low <= 14 && low >= 20 && high <= 130;
        }
    return count;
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

// A replayed enter begins the game; a replayed click on the hammer lying in the yard walks the apprentice to
// it and picks it up, into its hand; a replayed click on the ground beyond the fence walks it there along a found path; a
// replayed F12 then takes the engine's own screenshot. The title's music and the yard's sound points reach
// the samples' output.
constexpr const char* kWalkPlayer = R"(
hammer = {x = 120, y = 15, z = 260}
-- Round the fence's south end in two legs: a walk's path is searched within twelve squares of its start.
legs = {{x = -100, y = 0, z = -140}, {x = -450, y = 0, z = 260}}
leg = 1
-- The hammer's place seen from above, the same for both shots of it.
overFrom, overToward = {x = 120, y = 420, z = -120}, {x = 0, y = -0.74, z = 0.67}
function Shot(name)
    local s = Screen(hammer)
    local hand = GetBonePos("apprentice", "grip_r")
    local h = Screen(hand)
    write(_STDERR, format("%s: hammer at %d %d hand at %d %d\n", name, s.x, s.y, h.x, h.y))
end
-- A shot of the apprentice's right hand from before him, a little above, the same for every shot of it.
function FrontShot(name)
    local p, d = go("apprentice", "pos"), go("apprentice", "vDir")
    local hand = GetBonePos("apprentice", "grip_r")
    local from = {x = p.x + d.x * 450, y = p.y + 250, z = p.z + d.z * 450}
    local t = {x = hand.x - from.x, y = hand.y - from.y, z = hand.z - from.z}
    local length = sqrt(t.x * t.x + t.y * t.y + t.z * t.z)
    Shoot(name, from, {x = t.x / length, y = t.y / length, z = t.z / length})
end
function Play()
    if game.mode ~= "yard" then
        return
    end
    if not stage then
        stage = "settling"
        at = currentTime
        write(_STDERR, "entered at " .. currentTime .. "\n")
    elseif stage == "settling" and not empty and currentTime >= at + 0.5 then
        -- The hand empty, seen by the camera that traces the apprentice.
        empty = 1
        FrontShot("hand0.tga")
    elseif stage == "settling" and currentTime >= at + 1 then
        -- The shot first: the frame drawn from its camera leaves the items' rectangles where that camera
        -- saw them, and a click is taken by them.
        stage = "shot"
        at = currentTime
        Shoot("hammer0.tga", overFrom, overToward)
    elseif stage == "shot" and currentTime >= at + 0.3 and CameraStill() then
        stage = "picking"
        clickedAt = currentTime
        local s = Screen(hammer)
        Input(format("0 click left %d %d", s.x, s.y))
    elseif stage == "picking" and go("apprentice", "isItem", "hammer") and not go("apprentice", "isMoving") then
        write(_STDERR, "reached the hammer\n")
        if ClickToward(legs[leg]) then
            stage = "walking"
        end
    elseif stage == "picking" and CameraStill() and not go("apprentice", "isMoving") and currentTime >= clickedAt + 1.5 then
        -- The hammer's handle is a few pixels wide, and on a loaded machine the camera that follows the
        -- apprentice frame by frame may still be moving: a click where the last frame showed the handle can
        -- land on the grass beside it, and the player clicks it again.
        clickedAt = currentTime
        local s = Screen(hammer)
        write(_STDERR, format("clicked the hammer again at %d %d\n", s.x, s.y))
        Input(format("0 click left %d %d", s.x, s.y))
    elseif stage == "walking" and leg == 1 and Near(go("apprentice", "pos"), legs[1], 60) then
        leg = 2
        ClickToward(legs[leg])
    elseif stage == "walking" and leg == 2 and Near(go("apprentice", "pos"), legs[2], 60) then
        stage = "arrived"
        at = currentTime
        write(_STDERR, "arrived\n")
        Shoot("hammer1.tga", overFrom, overToward)
        Input("0.5 key f12")
    elseif stage ~= "arrived" and currentTime >= at + 40 then
        write(_STDERR, "stopped short in " .. stage .. "\n")
        Exit()
    elseif stage == "arrived" and not holding and currentTime >= at + 0.9 then
        -- The hammer in the hand, seen the same way, once the F12 picture is taken (the tracing camera
        -- comes back from so low a view only slowly).
        holding = 1
        FrontShot("hand1.tga")
    elseif stage == "arrived" and currentTime >= at + 1.5 then
        Exit()
    end
end
)";

TEST(ForgeFightTest, ReplayedInputStartsTheGamePicksUpTheHammerWalksAndTakesAPicture) {
    ScratchDirectory game;
    FightRun fight = Play(game, kWalkPlayer, std::chrono::seconds(120));
    ExpectCleanRun(fight);

    // The enter keys of the replay's start began the game: its yard was entered after the prompt came.
    const size_t entered = fight.run.output.find("entered at ");
    ASSERT_NE(entered, std::string::npos) << fight.run.output;
    EXPECT_GE(std::atof(fight.run.output.c_str() + entered + 11), 2.4);

    // The appended clicks walked it to the hammer, then from there round the fence's south end.
    ASSERT_NE(fight.run.output.find("reached the hammer"), std::string::npos) << fight.run.output;
    ASSERT_NE(fight.run.output.find("arrived"), std::string::npos) << fight.run.output;

    // The hammer left the ground: where its dark handle and head lay among the grass, seen from the same
    // camera before the click and after the walk, grass only.
    Point hammer0, hammer1;
    const size_t at0 = fight.run.output.find("hammer0.tga: hammer at ");
    const size_t at1 = fight.run.output.find("hammer1.tga: hammer at ");
    ASSERT_TRUE(at0 != std::string::npos && at1 != std::string::npos) << fight.run.output;
    ASSERT_EQ(std::sscanf(fight.run.output.c_str() + at0, "hammer0.tga: hammer at %d %d", &hammer0.x, &hammer0.y), 2);
    ASSERT_EQ(std::sscanf(fight.run.output.c_str() + at1, "hammer1.tga: hammer at %d %d", &hammer1.x, &hammer1.y), 2);
    EXPECT_LE(std::abs(hammer0.x - hammer1.x) + std::abs(hammer0.y - hammer1.y), 2) << "the same view";
    BitmapPtr before = LoadRgb("hammer0.tga"), after = LoadRgb("hammer1.tga");
    ASSERT_TRUE(before && after);
    const int lying = NotGrass(*before, hammer0, 16), left = NotGrass(*after, hammer0, 16);
    EXPECT_GT(lying, left + 20) << "the hammer on the ground, then not";
    // The hammer in the apprentice's hand: its iron head shows below the right hand's grip (where GetBonePos
    // puts it) once it is taken, where the empty hand showed none; both seen from before him, the camera
    // aimed at the grip.
    Point empty, holding;
    ASSERT_TRUE(ReportedPoint(fight.run.output, "hand0.tga: hammer at ", "%*d %*d hand at %d %d", &empty))
        << fight.run.output;
    ASSERT_TRUE(ReportedPoint(fight.run.output, "hand1.tga: hammer at ", "%*d %*d hand at %d %d", &holding))
        << fight.run.output;
    BitmapPtr emptyShot = LoadRgb("hand0.tga"), holdingShot = LoadRgb("hand1.tga");
    ASSERT_TRUE(emptyShot && holdingShot);
    const int emptyIron = IronBelow(*emptyShot, empty), heldIron = IronBelow(*holdingShot, holding);
    EXPECT_GT(heldIron, 150) << "empty " << emptyIron << ", held " << heldIron;
    EXPECT_LT(emptyIron * 5, heldIron) << "empty " << emptyIron << ", held " << heldIron;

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

    // Heard in the samples' output: the title's music in the first second it plays, the yard's water and forge
    // in the last (the music stops when the yard is entered). The output records from the moment the program
    // opens it, so a loaded machine's slow start-up leaves silence before the music: the first second is the
    // one after the first tenth of a second with sound in it.
    ASSERT_GT(fight.samples.size(), 44100u * 4 * 4) << "four seconds of recording";
    const size_t tenth = 44100 / 10 * 2 * 2, end = fight.samples.size() - 44100 * 4 * 4;
    size_t onset = 0;
    while (onset < end && Rms(fight.samples, onset, tenth / 2) <= 300) onset += tenth;
    ASSERT_LT(onset, end) << "nothing heard before the last four seconds";
    EXPECT_GT(Rms(fight.samples, onset, 44100 * 2), 300);
    EXPECT_GT(Rms(fight.samples, fight.samples.size() - 44100 * 4, 44100 * 2), 300);
}

// Replayed clicks on the hammer, the stack of two medkits and the ward charm in the yard pick them up (the
// apprentice walks to each first); then the apprentice goes through the gate's teleport (the yard's fifth
// developer object) onto the path, where he makes for the coal: the hound on its round about it hears him
// within its hearing distance and closes in, and its bites take the apprentice's life. Once bitten, a replayed 1 chooses the charm and a
// right click runs its shield, which takes the next bites; then a replayed H uses a medkit: life full again. Then
// replayed clicks on the hound strike it with the hammer until it dies: it lies still, and the level the
// kill brings is announced.
constexpr const char* kPathPlayer = R"(
hammer = {x = 120, y = 15, z = 260}
medkits = {x = 160, y = 5, z = 120}
charm = {x = 200, y = 3, z = 200}
coal = {x = 40, z = 120}
function Report(what)
    local h, p = go("hound", "pos"), go("apprentice", "pos")
    write(_STDERR, format("%s %.2f hound %.1f %.1f hero %.1f %.1f life %.1f of %.1f\n", what, currentTime,
                          h.x, h.z, p.x, p.z, go("apprentice", "hp"), go("apprentice", "actHpMax")))
end
function WardReport()
    write(_STDERR, format("ward %.2f life %.2f energy %.2f hound %.2f\n", currentTime, go("apprentice", "hp"),
                          go("apprentice", "energy"), go("hound", "hp")))
end
-- A shot with the apprentice's middle and feet on the screen reported.
function HeroShot(name)
    local p = go("apprentice", "pos")
    local m, f = Screen({x = p.x, y = p.y + 50, z = p.z}), Screen(p)
    write(_STDERR, format("%s hero at %d %d feet %d %d\n", name, m.x, m.y, f.x, f.y))
    Shoot(name)
end
-- Three shots a moment apart, all from one place beside the fight chosen at the first: across the line from the
-- apprentice to the hound, above it, so that neither stands before the other (the camera behind the apprentice
-- can have him hide the blow). The hound's place in each is reported once the shot is drawn.
function ShotSeries(name, from)
    for n = 0, 2 do
        local shot = format("%s%d.tga", name, n)
        if not shots[shot] and currentTime >= from + 0.12 * n then
            shots[shot] = 1
            if not views[name] then
                local h, p = go("hound", "pos"), go("apprentice", "pos")
                local dx, dz = h.x - p.x, h.z - p.z
                local length = sqrt(dx * dx + dz * dz)
                if length < 1 then
                    dx, dz, length = 1, 0, 1
                end
                local middle = {x = (h.x + p.x) / 2, y = h.y + 30, z = (h.z + p.z) / 2}
                local eye = {x = middle.x - dz / length * 380, y = middle.y + 220, z = middle.z + dx / length * 380}
                local t = {x = middle.x - eye.x, y = middle.y - eye.y, z = middle.z - eye.z}
                local l = sqrt(t.x * t.x + t.y * t.y + t.z * t.z)
                views[name] = {eye, {x = t.x / l, y = t.y / l, z = t.z / l}}
            end
            Shoot(shot, views[name][1], views[name][2])
            return
        end
    end
end
function Shot(name)
    if strfind(name, "^blow") or strfind(name, "^calm") then
        local h = go("hound", "pos")
        local s = Screen({x = h.x, y = h.y + 30, z = h.z})
        write(_STDERR, format("%s hound at %d %d\n", name, s.x, s.y))
    end
end
views = {}
shots = {}
function ClickOn(p)
    local s = Screen(p)
    Input(format("0 click left %d %d", s.x, s.y))
end
function Play()
    if game.mode ~= "yard" then
        return
    end
    if shieldAt and not dead then
        WardReport()
        local energy = go("apprentice", "energy")
        if shielded and lastEnergy and energy < lastEnergy - 2 then
            absorbedAt = currentTime
        end
        lastEnergy = energy
    end
    if not stage then
        stage = "settling"
        at = currentTime
    elseif stage == "settling" and currentTime >= at + 1 then
        stage = "hammer"
        ClickOn(hammer)
    elseif stage == "hammer" and Near(go("apprentice", "pos"), hammer, 50) and not go("apprentice", "isMoving") then
        stage = "medkits"
        ClickOn(medkits)
    elseif stage == "medkits" and go("apprentice", "isItem", "medkit") then
        write(_STDERR, "picked up the medkits\n")
        stage = "charm"
        ClickOn(charm)
    elseif stage == "charm" and go("apprentice", "isItem", "charm") then
        write(_STDERR, "picked up the charm\n")
        stage = "travelling"
        choosing = TrnName()
        TeleportStart(5, nil, "apprentice")
    elseif (stage == "hammer" or stage == "medkits" or stage == "charm") and currentTime >= at + 30 then
        write(_STDERR, "stopped short in " .. stage .. "\n")
        Exit()
    elseif stage == "travelling" and TrnName() == "forge_path" then
        stage = "path"
        at = currentTime
        Report("path")
    elseif stage == "path" then
        Report("fight")
        local life, full = go("apprentice", "hp"), go("apprentice", "actHpMax")
        local h, p = go("hound", "pos"), go("apprentice", "pos")
        if not nearShot and abs(h.x - p.x) + abs(h.z - p.z) < 160 then
            nearShot = currentTime
            SaveBitmap("near.tga", GetScreenBitmap())
            local hs, ps = Screen({x = h.x, y = h.y + 30, z = h.z}), Screen({x = p.x, y = p.y + 90, z = p.z})
            write(_STDERR, format("near shot hound at %d %d hero at %d %d\n", hs.x, hs.y, ps.x, ps.y))
        end
        local houndLife = go("hound", "hp")
        if not struckAt and lastHoundLife and houndLife < lastHoundLife then
            struckAt = currentTime
            write(_STDERR, format("first blow %.2f\n", currentTime))
        end
        lastHoundLife = houndLife
        -- The hound keeps its round about the coal, out of hearing of the arrival: once the path's quiet has
        -- been heard, he makes for the coal until it hears him and comes.
        if not shieldAt and currentTime >= at + 3 and currentTime >= (walkAt or 0) + 1 and
           not go("apprentice", "isMoving") and abs(h.x - p.x) + abs(h.z - p.z) > 160 and not Near(p, coal, 60) then
            walkAt = currentTime
            ClickToward(coal)
        end
        -- Three shots a moment apart each round the hound as the first blow lands, and three before any blow.
        if struckAt and houndLife > 0 then
            ShotSeries("blow", struckAt)
        elseif barAt and not struck then
            ShotSeries("calm", barAt + 0.7)
        end
        if not dead and go("hound", "hp") <= 0 then
            dead = currentTime
            Report("dead")
        elseif life < full - 1 and not bittenAt then
            bittenAt = currentTime
            Report("bitten")
        elseif bittenAt and not shieldAt and not go("apprentice", "isMoving") and CameraStill() then
            -- Bitten: the apprentice bare, then the key 1 chooses the charm and a right click runs it. A walk
            -- toward the coal is let end, and the camera following him settle, first, so that both shots see
            -- him standing in one view.
            HeroShot("bare.tga")
            Input("0 key 1")
            Input(format("0.05 click right %d %d", ScreenWidth() / 2, ScreenHeight() - 40))
            shieldAt = currentTime
        elseif shieldAt and not shielded and currentTime >= shieldAt + 0.7 then
            shielded = 1
            HeroShot("shielded.tga")
        elseif shielded and not healAt and currentTime >= shieldAt + 3.5
               and (absorbedAt or currentTime >= shieldAt + 12) then
            -- Some bites on the shield, then a medkit. A bite may miss, and a few may miss in a row: the
            -- shield is held until one has fallen on it (or long past any chance of it).
            healAt = currentTime
            Input("0 key h")
        elseif healAt and not healed and currentTime >= healAt + 0.2 then
            healed = 1
            Report("healed")
            -- Alt held, the mouse on the hound and a right click on it: its health bar; the click goes to the
            -- chosen charm, and strikes no blow.
            local s = Screen({x = h.x, y = h.y + 25, z = h.z})
            Input("0 keydown alt")
            Input(format("0.05 move %d %d", s.x, s.y))
            Input(format("0.05 click right %d %d", s.x, s.y))
            barAt = currentTime
        elseif barAt and not barShot and currentTime >= barAt + 0.4 then
            barShot = 1
            local s = Screen({x = h.x, y = h.y + 30, z = h.z})
            write(_STDERR, format("bar.tga hound at %d %d\n", s.x, s.y))
            Shoot("bar.tga")
            Input("0.1 keyup alt")
        elseif barShot and not dead and currentTime >= barAt + 1.2 and currentTime >= (struck or 0) + 0.5 then
            -- The left clicks a while after the right one: a blow that click had started would have landed.
            if not struck then
                write(_STDERR, format("first strike %.2f\n", currentTime))
            end
            struck = currentTime
            ClickOn({x = h.x, y = h.y + 25, z = h.z})
        elseif dead and not deadAlt and currentTime >= dead + 0.8 then
            -- Alt held and the mouse on the dead hound: no health bar now.
            deadAlt = 1
            local s = Screen({x = h.x, y = h.y + 10, z = h.z})
            Input("0 keydown alt")
            Input(format("0.05 move %d %d", s.x, s.y))
        elseif deadAlt == 1 and currentTime >= dead + 1.2 then
            deadAlt = 2
            local s = Screen({x = h.x, y = h.y + 30, z = h.z})
            write(_STDERR, format("dead.tga hound at %d %d\n", s.x, s.y))
            Shoot("dead.tga")
            Input("0.1 keyup alt")
        elseif deadAlt == 2 and currentTime >= dead + 1.5 then
            Report("lying")
            write(_STDERR, "announced [" .. (yard.hud or "") .. "]\n")
            Exit()
        end
        if currentTime >= at + 90 then
            Exit()
        end
    end
end
)";

struct FightLine {
    float time, houndX, houndZ, heroX, heroZ, life, full;
};

// The "WHAT time hound X Z hero X Z life L of F" lines of one kind.
std::vector<FightLine> FightLines(const std::string& output, const char* what) {
    std::vector<FightLine> found;
    std::istringstream lines(output);
    std::string line;
    const std::string format = std::string(what) + " %f hound %f %f hero %f %f life %f of %f";
    while (std::getline(lines, line)) {
        FightLine f;
        if (std::sscanf(line.c_str(), format.c_str(), &f.time, &f.houndX, &f.houndZ, &f.heroX, &f.heroZ, &f.life,
                        &f.full) == 7)
            found.push_back(f);
    }
    return found;
}

// The "ward TIME life L energy E hound H" lines: the apprentice under the charm's shield, every frame.
struct WardLine {
    float time, life, energy, hound;
};
std::vector<WardLine> WardLines(const std::string& output) {
    std::vector<WardLine> found;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        WardLine w;
        if (std::sscanf(line.c_str(), "ward %f life %f energy %f hound %f", &w.time, &w.life, &w.energy, &w.hound) == 4)
            found.push_back(w);
    }
    return found;
}

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// The mean colour of a rectangle of a shot.
Rgb MeanColour(const Bitmap& shot, int left, int top, int width, int height) {
    Rgb sum;
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(top + height, kHeight); ++y)
        for (int x = std::max(left, 0); x < std::min(left + width, kWidth); ++x, ++n) {
            const uint32_t c = fixtures::PixelAt(shot, uint32_t(x), uint32_t(y));
            sum.r += c >> 16 & 0xFF;
            sum.g += c >> 8 & 0xFF;
            sum.b += c & 0xFF;
        }
    if (n) sum = {sum.r / n, sum.g / n, sum.b / n};
    return sum;
}

float Gap(const FightLine& f) { return std::hypot(f.houndX - f.heroX, f.houndZ - f.heroZ); }

TEST(ForgeFightTest, OnThePathTheHoundHearsBitesAndDiesAndAMedkitHeals) {
    ScratchDirectory game;
    FightRun fight = Play(game, kPathPlayer, std::chrono::seconds(150));
    ExpectCleanRun(fight);
    ASSERT_NE(fight.run.output.find("picked up the medkits"), std::string::npos) << fight.run.output;
    const std::vector<FightLine> frames = FightLines(fight.run.output, "fight");
    ASSERT_GT(frames.size(), 20u) << fight.run.output;

    // It heard the apprentice: from beyond its hearing distance (160) it came to biting distance.
    float farthest = 0, closest = 1e9f;
    for (const FightLine& f : frames) {
        farthest = std::max(farthest, Gap(f));
        closest = std::min(closest, Gap(f));
    }
    EXPECT_GT(farthest, 200) << "it began beyond hearing";
    EXPECT_LT(closest, 100) << "closed in";

    // The bite: life fell below full while it stood close.
    const std::vector<FightLine> bitten = FightLines(fight.run.output, "bitten");
    ASSERT_EQ(bitten.size(), 1u) << fight.run.output;
    EXPECT_LT(bitten[0].life, bitten[0].full);
    EXPECT_LT(Gap(bitten[0]), 120);

    // The bite heard in the positional sounds' recording: loud about the moment life fell (its sound comes a
    // tenth of a second before its blow), where the path was quiet before the hound came. The recording ends
    // as the program does, right after the last report; game time runs behind the clock by the locations'
    // loading, so moments are placed back from the end.
    const std::vector<FightLine> path = FightLines(fight.run.output, "path");
    const std::vector<FightLine> last = FightLines(fight.run.output, "lying");
    ASSERT_EQ(path.size(), 1u) << fight.run.output;
    ASSERT_EQ(last.size(), 1u) << fight.run.output;
    const double recorded = double(fight.positional.size() - std::min<size_t>(fight.positional.size(), 44)) / 44100 / 4;
    const auto at = [&](double gameTime) {
        return 44 + size_t(std::max(recorded - (last[0].time - gameTime), 0.0) * 44100) * 4;
    };
    double bite = 0;
    for (double t = bitten[0].time - 0.6; t < bitten[0].time + 0.4; t += 0.05)
        bite = std::max(bite, Rms(fight.positional, at(t), 44100 / 10 * 2));
    const double quiet = Rms(fight.positional, at(path[0].time + 0.5), 44100 * 2 * 2);
    std::ostringstream envelope;  // a quarter second's loudness each, for a failure's message
    for (double t = 0; t < last[0].time; t += 0.25)
        envelope << t << ":" << int(Rms(fight.positional, at(t), 44100 / 2)) << " ";
    EXPECT_GT(bite, 1000) << "at " << bitten[0].time << " s: " << envelope.str();
    EXPECT_GT(bite, 4 * quiet + 100) << "the path's quiet " << quiet;

    // The key 1 chose the charm and the right click ran it: the shield's layer over the apprentice's shirt and
    // apron, against its colours bare the moment before (the same camera, tracing it).
    Point bareAt, shieldedAt;
    ASSERT_TRUE(ReportedPoint(fight.run.output, "bare.tga hero at ", "%*d %*d feet %d %d", &bareAt))
        << fight.run.output;
    ASSERT_TRUE(ReportedPoint(fight.run.output, "shielded.tga hero at ", "%*d %*d feet %d %d", &shieldedAt))
        << fight.run.output;
    EXPECT_LE(std::abs(bareAt.x - shieldedAt.x) + std::abs(bareAt.y - shieldedAt.y), 2) << "the same view";
    BitmapPtr bare = LoadRgb("bare.tga"), shielded = LoadRgb("shielded.tga");
    ASSERT_TRUE(bare && shielded);
    const Rgb bareTorso = MeanColour(*bare, bareAt.x - 12, bareAt.y - 90, 25, 40);
    const Rgb shieldedTorso = MeanColour(*shielded, bareAt.x - 12, bareAt.y - 90, 25, 40);
    const auto show = [](const Rgb& c) {
        return std::to_string(int(c.r)) + " " + std::to_string(int(c.g)) + " " + std::to_string(int(c.b));
    };
    // The layer's pale blue is lit by the path's warm sun (255 220 170), which leaves it nearly grey: over the
    // dark shirt it shows as a lighter veil in every channel rather than as a turn toward blue.
    EXPECT_GT(shieldedTorso.b, bareTorso.b + 12) << show(bareTorso) << " to " << show(shieldedTorso);
    EXPECT_GT(shieldedTorso.g, bareTorso.g + 10) << show(bareTorso) << " to " << show(shieldedTorso);
    EXPECT_GT(shieldedTorso.r, bareTorso.r + 10) << show(bareTorso) << " to " << show(shieldedTorso);

    // The rain: the same view 0.7 s apart, the apprentice and the hound beside him left out, is crossed by
    // other streaks all over the screen (about 2,300 pixels; none without the rain).
    EXPECT_GT(RainChanges(*bare, *shielded, bareAt, 260), 600);

    // The next bites fell on the shield: its energy paid for them (a step down of a few points at each) and
    // no life was lost from the shield's rise to the medkit, where the first bite took some. (Later, short of
    // energy, the shield lets part of a bite through.)
    const std::vector<FightLine> medkit = FightLines(fight.run.output, "healed");
    ASSERT_EQ(medkit.size(), 1u) << fight.run.output;
    const std::vector<WardLine> ward = WardLines(fight.run.output);
    ASSERT_GT(ward.size(), 10u) << fight.run.output;
    int absorbed = 0;
    for (size_t i = 1; i < ward.size(); ++i) {
        if (ward[i].time > bitten[0].time + 0.5f && ward[i].time < medkit[0].time - 0.25f) {
            EXPECT_GE(ward[i].life, ward[i - 1].life - 0.01f) << "life lost under the shield at " << ward[i].time;
        }
        absorbed += ward[i].energy < ward[i - 1].energy - 2;
    }
    EXPECT_GE(absorbed, 1) << fight.run.output;
    EXPECT_LT(bitten[0].life, bitten[0].full - 2) << "the bite before the shield took life";

    // A shot while it was near: both on the screen, the hound within a few hundred pixels of the hero.
    int hx = 0, hy = 0, px = 0, py = 0;
    const size_t near = fight.run.output.find("near shot hound at ");
    ASSERT_NE(near, std::string::npos) << fight.run.output;
    ASSERT_EQ(
        std::sscanf(fight.run.output.c_str() + near, "near shot hound at %d %d hero at %d %d", &hx, &hy, &px, &py), 4);
    BitmapPtr shot = LoadRgb("near.tga");
    ASSERT_TRUE(shot);
    EXPECT_TRUE(hx >= 0 && hx < kWidth && hy >= 0 && hy < kHeight) << hx << " " << hy;
    EXPECT_LT(std::abs(hx - px) + std::abs(hy - py), 300);

    // Alt held, the mouse on the hound and a right click: its health bar in the bar's colour over it, where the
    // same view before (the camera tracing the apprentice, who stood) had none.
    Point houndAt;
    const size_t barLine = fight.run.output.find("bar.tga hound at ");
    ASSERT_NE(barLine, std::string::npos) << fight.run.output;
    ASSERT_EQ(std::sscanf(fight.run.output.c_str() + barLine, "bar.tga hound at %d %d", &houndAt.x, &houndAt.y), 2);
    BitmapPtr barShot = LoadRgb("bar.tga");
    ASSERT_TRUE(barShot);
    const int barPixels = ColourPixels(*barShot, houndAt, 120, 0xEEDD99);
    EXPECT_GT(barPixels, 60) << "at " << houndAt.x << " " << houndAt.y << fight.run.output;
    EXPECT_LT(ColourPixels(*bare, houndAt, 120, 0xEEDD99), barPixels / 8);

    // The first blow flashes on the hound and throws the hammer's sparks: each of three shots a moment apart
    // from beside the fight round it differs from the one before by hot colours far more than three shots as far
    // apart before any blow (where the rain, the hound's steps and its bar change the picture just as much). The
    // changes are summed over the two steps: how many sparks fly in one step is left to chance. Seen from beside,
    // with nothing between the camera and the blow, the sparks alone change some hundreds of pixels and the flash
    // thousands; before any blow no spark colour changes and the flash's colours a few dozen.
    Point blowAt, calmAt;
    ASSERT_TRUE(ReportedPoint(fight.run.output, "blow0.tga hound at ", "%d %d", &blowAt)) << fight.run.output;
    ASSERT_TRUE(ReportedPoint(fight.run.output, "calm0.tga hound at ", "%d %d", &calmAt)) << fight.run.output;
    constexpr int kSteps = 2;
    std::vector<BitmapPtr> blows, calms;
    for (int n = 0; n <= kSteps; ++n) {
        blows.push_back(LoadRgb(("blow" + std::to_string(n) + ".tga").c_str()));
        calms.push_back(LoadRgb(("calm" + std::to_string(n) + ".tga").c_str()));
        ASSERT_TRUE(blows.back() && calms.back()) << "shot " << n;
    }
    struct Kind {
        const char* name;
        bool (*colour)(uint32_t);
        int least;  // over the two steps
    };
    for (const Kind& kind : {Kind{"flash", FlashColour, 600}, Kind{"sparks", SparkColour, 25}}) {
        int blow = 0, calm = 0;
        for (int n = 0; n < kSteps; ++n) {
            blow += ChangesTo(kind.colour, *blows[n], *blows[n + 1], blowAt, 150);
            calm += ChangesTo(kind.colour, *calms[n], *calms[n + 1], calmAt, 150);
        }
        EXPECT_GT(blow, kind.least) << kind.name << " at " << blowAt.x << " " << blowAt.y << "; before any blow "
                                    << calm;
        EXPECT_GT(blow, 4 * calm + kind.least / 2) << kind.name << " at " << blowAt.x << " " << blowAt.y;
    }

    // The right click with Alt held went to the charm, as a right click does, and struck no blow: the hound's
    // life fell first after the first left click on it.
    const size_t firstStrike = fight.run.output.find("first strike "), firstBlow = fight.run.output.find("first blow ");
    ASSERT_NE(firstStrike, std::string::npos) << fight.run.output;
    ASSERT_NE(firstBlow, std::string::npos) << fight.run.output;
    EXPECT_GE(std::atof(fight.run.output.c_str() + firstBlow + 11),
              std::atof(fight.run.output.c_str() + firstStrike + 13))
        << fight.run.output;

    // The replayed H used a medkit: life full again.
    const std::vector<FightLine> healed = FightLines(fight.run.output, "healed");
    ASSERT_EQ(healed.size(), 1u) << fight.run.output;
    EXPECT_GE(healed[0].life, healed[0].full - 0.5f);

    // The hammer's blows killed it; it lies where it fell a second and a half later, and the kill's level is
    // announced in the game's words.
    const std::vector<FightLine> dead = FightLines(fight.run.output, "dead");
    const std::vector<FightLine> lying = FightLines(fight.run.output, "lying");
    ASSERT_EQ(dead.size(), 1u) << fight.run.output;
    ASSERT_EQ(lying.size(), 1u) << fight.run.output;
    EXPECT_NEAR(lying[0].houndX, dead[0].houndX, 0.5f);
    EXPECT_NEAR(lying[0].houndZ, dead[0].houndZ, 0.5f);
    // Dead, it shows no health bar, even with Alt held and the mouse on it.
    Point deadAt;
    ASSERT_TRUE(ReportedPoint(fight.run.output, "dead.tga hound at ", "%d %d", &deadAt)) << fight.run.output;
    BitmapPtr deadShot = LoadRgb("dead.tga");
    ASSERT_TRUE(deadShot);
    EXPECT_LT(ColourPixels(*deadShot, deadAt, 120, 0xEEDD99), barPixels / 8);
    const std::string texts = ScratchDirectory::Read((title::GameData() / "local/strings.txt").string());
    const size_t key = texts.find("msg.newLevel = \"");
    ASSERT_NE(key, std::string::npos);
    const size_t from = texts.find('"', key) + 1;
    const std::string announced = "announced [" + texts.substr(from, texts.find('"', from) - from) + "]";
    EXPECT_NE(fight.run.output.find(announced), std::string::npos) << fight.run.output;
}

}  // namespace

// Only clicks on the ground, round the fence's south end and west to the yard's gate, each when the apprentice
// has stopped: the ground before the gate sends him through it onto the path; no script asks for the teleport.
const char* const kGatePlayer = R"(
legs = {{x = -100, z = -140}, {x = -450, z = -40}, {x = -800, z = 0}, {x = -1160, z = 0}}
leg = 1
function Play()
    if TrnName() == "forge_path" then
        if not onPathAt then
            onPathAt = currentTime
            write(_STDERR, "on the path\n")
        elseif currentTime >= onPathAt + 1 then
            Exit()
        end
        return
    end
    if game.mode ~= "yard" then
        return
    end
    choosing = "forge_yard"
    if not startedAt then
        startedAt = currentTime
    elseif currentTime >= startedAt + 60 then
        write(_STDERR, "never left the yard\n")
        Exit()
    elseif leg < getn(legs) and Near(go("apprentice", "pos"), legs[leg], 60) then
        leg = leg + 1
        clickedAt = currentTime
        ClickToward(legs[leg])
    elseif currentTime >= (clickedAt or 0) + 1 and not go("apprentice", "isMoving") and
           not Near(go("apprentice", "pos"), legs[getn(legs)], 150) then
        -- On the ground before the gate he waits for the teleport's menu.
        clickedAt = currentTime
        ClickToward(legs[leg])
    end
end
)";

TEST(ForgeFightTest, ClicksTowardTheGateWalkTheApprenticeThroughItOntoThePath) {
    ScratchDirectory game;
    FightRun fight = Play(game, kGatePlayer, std::chrono::seconds(120));
    ExpectCleanRun(fight);
    ASSERT_NE(fight.run.output.find("on the path"), std::string::npos) << fight.run.output;
    EXPECT_NE(fight.run.output.find("click toward -1160 0"), std::string::npos) << "the player's clicks did it";

    // He left from the ground before the gate, having walked there from the far side of the yard.
    const std::vector<Place> places = ApprenticePlaces(fight.run.output);
    auto onPath = std::find_if(places.begin(), places.end(), [](const Place& p) { return p.location == "forge_path"; });
    ASSERT_NE(onPath, places.begin());
    ASSERT_NE(onPath, places.end());
    const Place& left = *(onPath - 1);
    EXPECT_EQ(left.location, "forge_yard");
    EXPECT_LT(std::abs(left.x + 1160) + std::abs(left.z), 300) << left.x << " " << left.z;
    EXPECT_GT(std::abs(places.front().x + 1160), 600) << "he started far from the gate";
}

// The forge's door from above in sixteen of 32 frames (a shot holds the location still for its frame, so
// every other frame moves it on): the embers' light blinks, on in some and off in others. Where the ground
// before the door lies on the screen is printed.
const char* const kEmbersPlayer = R"(
from, toward = {x = 400, y = 500, z = 100}, {x = 0, y = -0.7, z = 0.7}
function Shot(name)
    local s = Screen({x = 400, y = 40, z = 440})
    write(_STDERR, format("%s: floor at %d %d\n", name, s.x, s.y))
end
function Play()
    if game.mode ~= "yard" then
        return
    end
    enteredAt = enteredAt or currentTime
    if currentTime >= enteredAt + 1 then
        frame = (frame or 0) + 1
        if frame <= 32 and mod(frame, 2) == 1 then
            Shoot(format("frame%d.tga", (frame + 1) / 2), from, toward)
        elseif frame == 34 then
            Exit()
        end
    end
end
)";

TEST(ForgeFightTest, TheEmbersLightTheGroundBeforeTheForge) {
    ScratchDirectory game;
    FightRun fight = Play(game, kEmbersPlayer, std::chrono::seconds(120));
    ExpectCleanRun(fight);
    Point floor;
    const size_t at = fight.run.output.find("frame1.tga: floor at ");
    ASSERT_NE(at, std::string::npos) << fight.run.output;
    ASSERT_EQ(std::sscanf(fight.run.output.c_str() + at, "frame1.tga: floor at %d %d", &floor.x, &floor.y), 2);
    auto brightness = [&](const Bitmap& shot) {
        long sum = 0;
        for (int y = std::max(floor.y - 40, 0); y < std::min(floor.y + 40, kHeight); ++y)
            for (int x = std::max(floor.x - 80, 0); x < std::min(floor.x + 80, kWidth); ++x) {
                const uint32_t c = fixtures::PixelAt(shot, uint32_t(x), uint32_t(y));
                sum += long(c >> 16 & 0xFF) + long(c >> 8 & 0xFF) + long(c & 0xFF);
            }
        return sum;
    };
    // The same view in every frame: the blink alone changes the ground, clearly brighter with the light on.
    long darkest = 0, brightest = 0;
    for (int i = 1; i <= 16; ++i) {
        BitmapPtr shot = LoadRgb(("frame" + std::to_string(i) + ".tga").c_str());
        ASSERT_TRUE(shot) << i;
        const long b = brightness(*shot);
        darkest = i == 1 ? b : std::min(darkest, b);
        brightest = std::max(brightest, b);
    }
    EXPECT_GT(brightest, darkest + darkest / 20) << darkest << " " << brightest;
}
