// The sample game played into the forge yard, on an X server of the test's own so that clicks are a user's:
// the title's start enters the yard with its title, a click beyond the fence walks the apprentice round the
// fence's end to the clicked point and another back, and a click before the cold forge walks it into the
// forge's area, whose handler lights the fire and says so; the fire then burns in the door, its frames changing.
// The villagers walk their lanes meanwhile without ever overlapping.
// The reeds by the pond sway: two shots of them differ where their blades are. The water rings along the
// pond's shore move: seen with the yard held still, at the rings' detail level and below it, the pixels they
// change are not the same a moment later.
// The forge is heard in the positional sounds' recording, louder by it than at the gate.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "PlayerSteps.h"
#include "ProgramRun.h"
#include "TitlePicture.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"
#include "support/SoundFixtures.h"

// Last: Xlib's macros would meet the engine's names.
#include "XServer.h"

namespace {

using title::BitmapPtr;
using title::kHeight;
using title::kWidth;
using title::LoadRgb;

// The walks, in order: beyond the fence (it stands on its dyke at x = -160 from z = -80 to 800; the
// apprentice starts east of it at (0, 160)), back again, and into the area before the cold forge's door
// at (400, 540), on the forge's floor 40 high: to the door's west, so that it does not stand between the
// camera and the fire.
struct Walk {
    float x, y, z;
};
constexpr Walk kWalks[] = {{-450, 0, 260}, {0, 0, 200}, {310, 40, 440}};
constexpr int kWalkCount = 3;

// The player: the game's main script, then a report of the apprentice's place every frame and of the points
// the test clicks or looks at; each walk starts once the one before has arrived, the last once the forge's
// handler has lit it.
const char* const kPlayer = R"(
dofile("data\\lua_scripts\\_main.lua")
gameUpdate = Update
gameRender = Render
-- The forge wakes once the smith's quest is done: here it counts as done as the last walk begins.
SmithQuestDone = function() return walk == 3 end
walks = {%WALKS%}
stage = "title"
walk = 0
function Report(name, x, y, z)
    local s = MapWorldToScreen({x = x, y = y, z = z})
    write(_STDERR, format("%s at %d %d\n", name, s.x, s.y))
end
function NextWalk()
    walk = walk + 1
    stage = "walking"
    local w = walks[walk]
    Report("walk" .. walk, w.x, w.y, w.z)
end
function Update()
    gameUpdate()
    if game.mode ~= "yard" then
        return
    end
    local p = go("apprentice", "pos")
    write(_STDERR, format("apprentice %.1f %.1f %.1f\n", p.x, p.y, p.z))
    local a, b = go("villager1", "pos"), go("villager2", "pos")
    write(_STDERR, format("villagers %.1f %.1f %.1f %.1f\n", a.x, a.z, b.x, b.z))
    local w = walks[walk]
    if stage == "walking" and w and abs(p.x - w.x) < 40 and abs(p.z - w.z) < 40 then
        write(_STDERR, format("arrived %d\n", walk))
        stage = "arrived"
    end
    -- Still: the apprentice has not moved for half a second since its last walk arrived.
    if stage == "arrived" and not walks[walk + 1] then
        if not lastP or abs(p.x - lastP.x) + abs(p.z - lastP.z) > 0.01 then
            movedAt = currentTime
        end
        lastP = p
    end
    if yard.forgeLit and not litAt then
        litAt = currentTime
        write(_STDERR, "the forge is lit\n")
    end
end
function Render()
    gameRender()
    if stage == "title" and currentTime >= 1 then
        stage = "entering"
        TitleBegin()
    elseif stage == "entering" and game.mode == "yard" then
        stage = "settling"
        settleAt = currentTime
    elseif stage == "settling" and currentTime >= settleAt + 1 then
        SaveBitmap("yard.tga", GetScreenBitmap())
        Report("door", 400, 120, 540)
        NextWalk()
    elseif stage == "arrived" and walks[walk + 1] then
        NextWalk()
    elseif litAt and not litShot and movedAt and currentTime >= litAt + 0.5 and currentTime >= movedAt + 0.5 then
        litShot = currentTime
        SaveBitmap("lit.tga", GetScreenBitmap())
        Report("fire", 400, 115, 532)
    elseif litShot and currentTime >= litShot + 0.2 then
        SaveBitmap("flicker.tga", GetScreenBitmap())
        Report("fire again", 400, 115, 532)
        Exit()
    end
end
)";

std::string Player() {
    std::string walks;
    for (const Walk& w : kWalks)
        walks += "{x = " + std::to_string(int(w.x)) + ", y = " + std::to_string(int(w.y)) +
                 ", z = " + std::to_string(int(w.z)) + "}, ";
    std::string text = kPlayer;
    text.replace(text.find("%WALKS%"), 7, walks);
    return text;
}

struct Point {
    int x = -1, y = -1;
};

// The last "NAME at X Y" line of the output, when it is complete.
bool Reported(const std::string& output, const std::string& name, Point* point) {
    const size_t at = output.rfind(name + " at ");
    if (at == std::string::npos || output.find('\n', at) == std::string::npos) return false;
    return std::sscanf(output.c_str() + at + name.size(), " at %d %d", &point->x, &point->y) == 2;
}

// Pixels in the warm colour of the title font in the band at the top, where the game writes its lines.
int TopLineInk(const Bitmap& shot) {
    int ink = 0;
    for (int y = 0; y < 120; y += 2)
        for (int x = 0; x < kWidth; x += 2) {
            const uint32_t c = fixtures::PixelAt(shot, uint32_t(x), uint32_t(y));
            ink += int(c >> 16 & 0xFF) > 220 && int(c >> 8 & 0xFF) > 170 && int(c & 0xFF) < 160;
        }
    return ink;
}

// The fire's colours: red strong, green half of it or more, blue low.
bool Flame(uint32_t c) {
    const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
    return r > 180 && g > r / 3 && b < r / 2;
}

// A run that ended by its script, with no script error and no fatal message.
void ExpectCleanRun(const ProgramRun& run) {
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_FALSE(std::filesystem::exists("script_error.log")) << ScratchDirectory::Read("script_error.log");
    EXPECT_EQ(run.output.find("Message:"), std::string::npos) << run.output;
}

constexpr const char* kSettings =
    "[Software\\Corvane\\Veltrane]\nScrWidth=dword:1024\nScrHeight=dword:768\nScrBitDepth=dword:32\n";

TEST(ForgeYardTest, TheApprenticeWalksRoundTheFenceAndLightsTheForge) {
    XServer x(kWidth, kHeight);
    if (!x.Started()) GTEST_SKIP() << x.Error();
    ScratchDirectory game;
    std::filesystem::create_directory_symlink(title::GameData(), "data");
    ScratchDirectory::Write("play.lua", Player());
    ScratchDirectory::Write("config/veltrane/settings", kSettings);

    // Each walk's click once, when the script has said where its point is on the screen.
    int clicked = 0;
    auto play = [&](const std::string& output, std::chrono::duration<double>) {
        Point at;
        if (clicked < kWalkCount && Reported(output, "walk" + std::to_string(clicked + 1), &at)) {
            x.Click(at.x, at.y);
            ++clicked;
        }
        return false;  // the script ends the program
    };
    ProgramRun run = RunProgramIn(VeltraneProgram(), {}, {"-window", "-size", "1024", "768", "-luamain", "play.lua"},
                                  {{"DISPLAY", x.Name()},
                                   {"SDL_VIDEODRIVER", "x11"},
                                   {"SDL_AUDIODRIVER", "dummy"},
                                   {"XDG_CONFIG_HOME", (game.Path() / "config").string()},
                                   {"XDG_DATA_HOME", (game.Path() / "home").string()}},
                                  {SIGTERM}, play, std::chrono::seconds(90));
    ExpectCleanRun(run);
    ASSERT_EQ(clicked, kWalkCount) << run.output;
    EXPECT_NE(run.output.find("arrived 1"), std::string::npos) << "beyond the fence";
    EXPECT_NE(run.output.find("arrived 2"), std::string::npos) << "back again";
    EXPECT_NE(run.output.find("the forge is lit"), std::string::npos) << run.output;

    // The yard: grass about the figure, and the location's name at the top.
    BitmapPtr yard = LoadRgb("yard.tga");
    ASSERT_TRUE(yard) << run.output;
    int green = 0;
    for (int y = 0; y < kHeight; y += 4)
        for (int x0 = 0; x0 < kWidth; x0 += 4) {
            const uint32_t c = fixtures::PixelAt(*yard, uint32_t(x0), uint32_t(y));
            const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            green += g > r + 15 && g > b + 15;
        }
    EXPECT_GT(green, (kWidth / 4) * (kHeight / 4) / 5) << "grass";
    const int nameInk = TopLineInk(*yard);
    EXPECT_GT(nameInk, 100) << "the location's name";

    // The ways beyond the fence and back went round its south end: while between the fence's sides it was
    // south of the dyke's end; the last walk brought it inside the area's outline (x 240 to 560, z 340 to 560).
    std::istringstream lines(run.output);
    std::string line;
    float lastX = 0, lastZ = 0;
    int steps = 0;
    while (std::getline(lines, line)) {
        float px = 0, py = 0, pz = 0;
        if (std::sscanf(line.c_str(), "apprentice %f %f %f", &px, &py, &pz) != 3) continue;
        ++steps;
        if (px > -200 && px < -120) {
            EXPECT_LT(pz, -80) << line;
        }
        lastX = px;
        lastZ = pz;
    }
    EXPECT_GT(steps, 30);
    EXPECT_TRUE(lastX > 240 && lastX < 560 && lastZ > 340 && lastZ < 560) << lastX << " " << lastZ;

    // The villagers walked to and fro between their points all the while, round each other: never closer than
    // their bounding radii of 40 allow.
    std::istringstream villagerLines(run.output);
    float west[2] = {1e9f, 1e9f}, east[2] = {-1e9f, -1e9f}, closest = 1e9f;
    while (std::getline(villagerLines, line)) {
        float v[4];
        if (std::sscanf(line.c_str(), "villagers %f %f %f %f", &v[0], &v[1], &v[2], &v[3]) != 4) continue;
        for (int k = 0; k < 2; ++k) {
            west[k] = std::min(west[k], v[2 * k]);
            east[k] = std::max(east[k], v[2 * k]);
        }
        closest = std::min(closest, std::hypot(v[0] - v[2], v[1] - v[3]));
    }
    EXPECT_GT(east[0] - west[0], 300) << "villager1 walks its lane";
    EXPECT_GT(east[1] - west[1], 300) << "villager2 walks its lane";
    EXPECT_GE(closest, 40.0f);

    // The forge's handler said so at the top: "The forge's fire wakes." is longer than "The Forge Yard".
    BitmapPtr lit = LoadRgb("lit.tga");
    ASSERT_TRUE(lit) << run.output;
    EXPECT_GT(TopLineInk(*lit), nameInk * 5 / 4);

    // The fire burns in the door: flame-coloured pixels about its place in both shots, a fifth of a second
    // apart (two or three of its eleven frames a second), and its sprite changed between them. The shots are
    // taken once the apprentice has stood still for half a second; should the camera that follows it still
    // settle, each shot is read about the fire's own place in it.
    Point fire, fireAgain;
    ASSERT_TRUE(Reported(run.output, "fire", &fire)) << run.output;
    ASSERT_TRUE(Reported(run.output, "fire again", &fireAgain)) << run.output;
    BitmapPtr flicker = LoadRgb("flicker.tga");
    ASSERT_TRUE(flicker) << run.output;
    int flame[2] = {0, 0}, changed = 0;
    const auto inside = [](int px, int py) { return px >= 0 && px < kWidth && py >= 0 && py < kHeight; };
    for (int dy = -60; dy < 60; ++dy)
        for (int dx = -40; dx < 40; ++dx) {
            const int ax = fire.x + dx, ay = fire.y + dy, bx = fireAgain.x + dx, by = fireAgain.y + dy;
            if (!inside(ax, ay) || !inside(bx, by)) continue;
            const uint32_t a = fixtures::PixelAt(*lit, uint32_t(ax), uint32_t(ay)) & 0xFFFFFF;
            const uint32_t b = fixtures::PixelAt(*flicker, uint32_t(bx), uint32_t(by)) & 0xFFFFFF;
            flame[0] += Flame(a);
            flame[1] += Flame(b);
            changed += Flame(a) != Flame(b);
        }
    EXPECT_GT(flame[0], 100) << fire.x << " " << fire.y;
    EXPECT_GT(flame[1], 100) << fireAgain.x << " " << fireAgain.y;
    EXPECT_GT(changed, 20) << "the fire's frame";
}

// The game in the scratch folder without a display of the test's own or samples' sound; its script ends it.
// More variables of environment, and a watch over the output as it comes, where the caller wants them.
ProgramRun RunHeadless(
    const ScratchDirectory& game, const std::vector<std::string>& args,
    const std::vector<std::pair<std::string, std::string>>& more = {},
    const SignalCondition& watch = [](const std::string&, std::chrono::duration<double>) { return false; }) {
    std::vector<std::pair<std::string, std::string>> environment = {
        {"SDL_AUDIODRIVER", "dummy"},
        {"XDG_CONFIG_HOME", (game.Path() / "config").string()},
        {"XDG_DATA_HOME", (game.Path() / "home").string()}};
    environment.insert(environment.end(), more.begin(), more.end());
    return RunProgramIn(VeltraneProgram(), {}, args, environment, {SIGTERM}, watch, std::chrono::seconds(60));
}

// What the players below begin with: the game's main script, its Update and Render kept for theirs to call
// first, and YardEntered, which their Render calls every frame: it begins the game a second in, as the
// player would on the title, and answers when the yard was entered (nil until then).
const char* const kYardPrelude = R"(
dofile("data\\lua_scripts\\_main.lua")
gameUpdate = Update
gameRender = Render
function YardEntered()
    if not begun and currentTime >= 1 then
        begun = 1
        TitleBegin()
    elseif begun and game.mode == "yard" and not enteredAt then
        enteredAt = currentTime
    end
    return enteredAt
end
)";

// Enters the yard from the title and reports the location's name the game shows, as the HUD hook got it.
const char* const kNamePlayer = R"(
function Render()
    gameRender()
    local entered = YardEntered()
    if entered and currentTime >= entered + 0.5 then
        write(_STDERR, "shown [" .. (yard.hud or "") .. "]\n")
        SaveBitmap("named.tga", GetScreenBitmap())
        Exit()
    end
end
)";

// The yard's name as the texts of the language hold it (the bytes between the quotes).
std::string YardName(const std::string& texts) {
    const std::string key = "trnName.forge_yard = \"";
    const size_t at = texts.find(key);
    if (at == std::string::npos) return {};
    const size_t from = at + key.size();
    return texts.substr(from, texts.find('"', from) - from);
}

TEST(ForgeYardTest, TheYardsNameIsShownInTheLanguageOfTheCommandLine) {
    struct Case {
        const char* language;  // null: the game's own texts
        const char* texts;
    };
    for (const Case& c : {Case{nullptr, "local/strings.txt"}, Case{"pl", "local/pl/strings.txt"}}) {
        SCOPED_TRACE(c.language ? c.language : "(default)");
        const std::string name = YardName(ScratchDirectory::Read((title::GameData() / c.texts).string()));
        ASSERT_FALSE(name.empty());
        ScratchDirectory game;
        std::filesystem::create_directory_symlink(title::GameData(), "data");
        ScratchDirectory::Write("play.lua", std::string(kYardPrelude) + kNamePlayer);
        ScratchDirectory::Write("config/veltrane/settings", kSettings);
        std::vector<std::string> args = {"-window", "-size", "1024", "768", "-luamain", "play.lua"};
        if (c.language) args.insert(args.end(), {"-lang", c.language});
        ProgramRun run = RunHeadless(game, args);
        EXPECT_EQ(run.exitStatus, 0) << run.output;
        EXPECT_NE(run.output.find("shown [" + name + "]"), std::string::npos) << run.output;
        EXPECT_FALSE(std::filesystem::exists("script_error.log")) << ScratchDirectory::Read("script_error.log");
        // It is written at the top of the screen.
        BitmapPtr named = LoadRgb("named.tga");
        ASSERT_TRUE(named) << run.output;
        EXPECT_GT(TopLineInk(*named), 100);
    }
}

// Looks at the reeds on the pond's shore from the yard's side, the pond behind them, and shoots them twice,
// a third of a second apart; reports where each clump's foot and tip fall on the screen. The camera keeps
// the apprentice in the middle of the screen: it looks past him, the reeds to the left of him.
const char* const kReedsPlayer = R"(
reeds = {%REEDS%}
function Update()
    gameUpdate()
    if game.mode == "yard" then
        CameraPosDir({x = -250, y = 110, z = -90}, {x = -0.41, y = -0.2, z = -0.89})
    end
end
function Render()
    gameRender()
    local entered = YardEntered()
    if entered and not firstShot and currentTime >= entered + 1 then
        firstShot = currentTime
        SaveBitmap("reeds0.tga", GetScreenBitmap())
    elseif firstShot and not secondShot and currentTime >= firstShot + 0.33 then
        secondShot = currentTime
        SaveBitmap("reeds1.tga", GetScreenBitmap())
    elseif secondShot and currentTime >= secondShot + 0.33 then
        SaveBitmap("reeds2.tga", GetScreenBitmap())
        for i = 1, getn(reeds) do
            local r = reeds[i]
            local foot = MapWorldToScreen({x = r.x, y = r.y, z = r.z})
            local tip = MapWorldToScreen({x = r.x, y = r.y + 95, z = r.z})
            write(_STDERR, format("reed %d %d %d %d\n", foot.x, foot.y, tip.x, tip.y))
        end
        Exit()
    end
end
)";

// The clumps' places as the yard's source holds them: each TE_PLANT entry's "(pos x y z)".
std::string ReedPlaces(const std::string& source) {
    std::string places;
    for (size_t at = source.find("(obj TE_PLANT"); at != std::string::npos; at = source.find("(obj TE_PLANT", at + 1)) {
        float x = 0, y = 0, z = 0;
        const size_t pos = source.find("(pos ", at);
        if (pos == std::string::npos || std::sscanf(source.c_str() + pos, "(pos %f %f %f)", &x, &y, &z) != 3) continue;
        places += "{x = " + std::to_string(x) + ", y = " + std::to_string(y) + ", z = " + std::to_string(z) + "}, ";
    }
    return places;
}

// A reed's colours: green over red and blue (the pond behind is blue, the mist grey).
bool Reed(uint32_t c) {
    const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
    return g > r + 8 && g > b + 8;
}

TEST(ForgeYardTest, TheReedsByThePondSway) {
    const std::string source = ScratchDirectory::Read((title::GameData() / "locations/src/forge_yard.trn").string());
    const std::string places = ReedPlaces(source);
    ASSERT_FALSE(places.empty()) << "the yard has reeds";
    ScratchDirectory game;
    std::filesystem::create_directory_symlink(title::GameData(), "data");
    std::string player = std::string(kYardPrelude) + kReedsPlayer;
    player.replace(player.find("%REEDS%"), 7, places);
    ScratchDirectory::Write("play.lua", player);
    ScratchDirectory::Write("config/veltrane/settings", kSettings);
    ProgramRun run = RunHeadless(game, {"-window", "-size", "1024", "768", "-luamain", "play.lua"});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_FALSE(std::filesystem::exists("script_error.log")) << ScratchDirectory::Read("script_error.log");
    BitmapPtr before = LoadRgb("reeds0.tga");
    BitmapPtr shots[2] = {LoadRgb("reeds1.tga"), LoadRgb("reeds2.tga")};
    ASSERT_TRUE(before && shots[0] && shots[1]) << run.output;

    // Within each clump's outline on the screen: pixels that were reed-green in the first shot and not in a
    // later one, the tips having leant meanwhile. The grass about them stays still, and the water behind moves
    // but never turns green. The later shots a third and two thirds of a second on: where the first shot
    // falls in the sway's swing depends on the frame times, so one of the two is well apart from it.
    std::istringstream lines(run.output);
    std::string line;
    int clumps = 0, swayed[2] = {0, 0};
    while (std::getline(lines, line)) {
        Point foot, tip;
        if (std::sscanf(line.c_str(), "reed %d %d %d %d", &foot.x, &foot.y, &tip.x, &tip.y) != 4) continue;
        ++clumps;
        const int half = std::max(8, (foot.y - tip.y) / 2);
        for (int y = std::max(tip.y - 4, 0); y < std::min(foot.y + 4, kHeight); ++y)
            for (int x0 = std::max(std::min(foot.x, tip.x) - half, 0);
                 x0 < std::min(std::max(foot.x, tip.x) + half, kWidth); ++x0) {
                const bool reed = Reed(fixtures::PixelAt(*before, uint32_t(x0), uint32_t(y)));
                for (int k = 0; k < 2; ++k)
                    swayed[k] += reed != Reed(fixtures::PixelAt(*shots[k], uint32_t(x0), uint32_t(y)));
            }
    }
    ASSERT_GT(clumps, 0) << run.output;
    EXPECT_GT(std::max(swayed[0], swayed[1]), 50 * clumps)
        << "the reeds sway: " << swayed[0] << " and " << swayed[1] << " pixels";
}

// Looks straight down on the pond and, at four moments half a second apart, holds the yard still
// (TerrainEnableUpdate(0): no step turns the water's frames, no ring moves) for three frames: a shot with the
// rings at full detail, the same again, and one at detail 2, which hides the rings (and the terrain
// effects) but draws the same water frame. Then says where the pond's centre is on the screen and how far
// 100 units reach along x and along z.
const char* const kRingsPlayer = R"(
pond = {x = %POND_X%, y = 0, z = %POND_Z%}
moments = 0
function Update()
    gameUpdate()
    if game.mode == "yard" then
        CameraPosDir({x = pond.x, y = 700, z = pond.z}, {x = 0, y = -1, z = 0})
        CameraVUp({x = 0, y = 0, z = -1})
    end
    if step == "still" then
        TerrainEnableUpdate(0)
    end
end
function Render()
    gameRender()
    local entered = YardEntered()
    if entered and not step and currentTime >= entered + 2 then
        step = "still"
    elseif step == "still" then
        moments = moments + 1
        SaveBitmap(format("rings%d.tga", moments), GetScreenBitmap())
        step = "again"
    elseif step == "again" then
        SaveBitmap(format("again%d.tga", moments), GetScreenBitmap())
        FxType(2)
        step = "hidden"
    elseif step == "hidden" then
        SaveBitmap(format("hidden%d.tga", moments), GetScreenBitmap())
        FxType(4)
        TerrainEnableUpdate(1)
        step = "running"
        runFrom = currentTime
    elseif step == "running" and currentTime >= runFrom + 0.5 then
        step = "still"
        if moments == 4 then
            local c = MapWorldToScreen(pond)
            local ex = MapWorldToScreen({x = pond.x + 100, y = pond.y, z = pond.z})
            local ez = MapWorldToScreen({x = pond.x, y = pond.y, z = pond.z + 100})
            write(_STDERR, format("pond %.2f %.2f %.2f %.2f %.2f %.2f\n", c.x, c.y, ex.x, ex.y, ez.x, ez.y))
            Exit()
        end
    end
end
)";

// The pond's centre as the yard's source holds it: the mist's "(pos x y z)" stands over it.
bool PondCentre(const std::string& source, float* x, float* z) {
    const size_t at = source.find("(_name \"pond_mist\")");
    const size_t pos = at == std::string::npos ? at : source.find("(pos ", at);
    float y = 0;
    return pos != std::string::npos && std::sscanf(source.c_str() + pos, "(pos %f %f %f)", x, &y, z) == 3;
}

TEST(ForgeYardTest, TheWaterRingsByThePondsShoreMove) {
    const std::string source = ScratchDirectory::Read((title::GameData() / "locations/src/forge_yard.trn").string());
    float pondX = 0, pondZ = 0;
    ASSERT_TRUE(PondCentre(source, &pondX, &pondZ));
    ScratchDirectory game;
    std::filesystem::create_directory_symlink(title::GameData(), "data");
    std::string player = std::string(kYardPrelude) + kRingsPlayer;
    player.replace(player.find("%POND_X%"), 8, std::to_string(pondX));
    player.replace(player.find("%POND_Z%"), 8, std::to_string(pondZ));
    ScratchDirectory::Write("play.lua", player);
    ScratchDirectory::Write("config/veltrane/settings", kSettings);
    ProgramRun run = RunHeadless(game, {"-window", "-size", "1024", "768", "-luamain", "play.lua"});
    ExpectCleanRun(run);
    float centre[2], alongX[2], alongZ[2];
    const size_t at = run.output.find("pond ");
    ASSERT_NE(at, std::string::npos) << run.output;
    ASSERT_EQ(std::sscanf(run.output.c_str() + at, "pond %f %f %f %f %f %f", &centre[0], &centre[1], &alongX[0],
                          &alongX[1], &alongZ[0], &alongZ[1]),
              6);
    // Looking straight down, x runs along the screen's rows and z down its columns.
    const float unitsPerPixel = 100 / (alongX[0] - centre[0]);
    ASSERT_GT(unitsPerPixel, 0);
    EXPECT_NEAR(alongZ[1] - centre[1], alongX[0] - centre[0], 1);

    // Where the rings run: the water along the shore (the pond's radius is 260 units), clear of the mist over
    // its middle (260 units square), of the reeds on its shore toward the yard (+x, +z) and of what the game
    // writes at the top and bottom of the screen: the keys' lines, and under them the yard's name, which gives
    // way to the first hint while the moments are shot (the two reach down to y 148).
    std::vector<std::pair<int, int>> shore;
    for (int y = 160; y < 670; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float dx = (float(x) - centre[0]) * unitsPerPixel, dz = (float(y) - centre[1]) * unitsPerPixel;
            const float r = std::hypot(dx, dz);
            if (r > 205 && r < 290 && (dx < -30 || dz < -30)) shore.emplace_back(x, y);
        }
    ASSERT_GT(shore.size(), 50000u);

    // At each moment, the shore's pixels that the rings' detail level changes. The yard held still: its two
    // shots at full detail are the same, so what differs from the shot at detail 2 was drawn from the one
    // water frame and differs by what detail 2 hides. The rings move between the moments: those pixels are
    // not the same at any two moments running (what else detail 2 hides there, the light shaft from the
    // forge's door across the pond, stands still).
    std::vector<std::vector<bool>> drawn;
    for (int moment = 1; moment <= 4; ++moment) {
        SCOPED_TRACE(moment);
        const std::string n = std::to_string(moment);
        BitmapPtr rings = LoadRgb(("rings" + n + ".tga").c_str()), again = LoadRgb(("again" + n + ".tga").c_str()),
                  hidden = LoadRgb(("hidden" + n + ".tga").c_str());
        ASSERT_TRUE(rings && again && hidden) << run.output;
        int unsteady = 0;
        std::vector<bool> differs(shore.size());
        for (size_t i = 0; i < shore.size(); ++i) {
            const auto [x, y] = shore[i];
            const uint32_t c = fixtures::PixelAt(*rings, uint32_t(x), uint32_t(y)) & 0xFFFFFF;
            unsteady += c != (fixtures::PixelAt(*again, uint32_t(x), uint32_t(y)) & 0xFFFFFF);
            differs[i] = c != (fixtures::PixelAt(*hidden, uint32_t(x), uint32_t(y)) & 0xFFFFFF);
        }
        EXPECT_EQ(unsteady, 0) << "the yard held still";
        drawn.push_back(std::move(differs));
    }
    ASSERT_EQ(drawn.size(), 4u);
    int mostChanged = 0;
    for (size_t m = 0; m + 1 < drawn.size(); ++m) {
        int changed = 0;
        for (size_t i = 0; i < shore.size(); ++i) changed += drawn[m][i] != drawn[m + 1][i];
        mostChanged = std::max(mostChanged, changed);
    }
    EXPECT_GT(mostChanged, 300) << "the rings moved between the moments";
}

// Stands the apprentice by the gate, then before the forge's door, a second and a half and ten still frames for
// the camera (and the listener that goes with it) to settle and a second and a half of listening at each; says
// when each listening begins and ends. The game's clock runs slower than the wall's on a loaded machine, and
// the camera follows frame by frame, so the time alone does not tell it has arrived.
const char* const kListenPlayer = R"(
dofile("data\\lua_scripts\\_main.lua")
gameUpdate = Update
places = {{name = "gate", x = -960, y = 0, z = 0}, {name = "forge", x = 330, y = 40, z = 440}}
function Update()
    gameUpdate()
    if not begun and currentTime >= 1 then
        begun = 1
        TitleBegin()
    elseif begun and game.mode == "yard" and not stage then
        stage = 1
        at = currentTime
        go("apprentice", "place", places[1])
    elseif stage and not listening and not leaving and CameraStill() and currentTime >= at + 1.5 then
        listening = 1
        at = currentTime
        write(_STDERR, format("listen %s from\n", places[stage].name))
    elseif listening and currentTime >= at + 1.5 then
        local p = go("apprentice", "pos")
        write(_STDERR, format("listen %s to at %.0f %.0f in %s\n", places[stage].name, p.x, p.z, TrnName() or "?"))
        listening = nil
        leaving = currentTime
    elseif leaving and currentTime >= leaving + 1.5 then
        -- He stays a while after the listening has ended: the test notes where the recording stands when it
        -- reads the end, which on a loaded machine is later than it was said, and must hear no other place.
        leaving = nil
        at = currentTime
        stage = stage + 1
        if not places[stage] then
            Exit()
        else
            go("apprentice", "place", places[stage])
        end
    end
end
)";

TEST(ForgeYardTest, TheForgeIsLouderByItsDoorThanAtTheGate) {
    ScratchDirectory game;
    std::filesystem::create_directory_symlink(title::GameData(), "data");
    ScratchDirectory::Write("play.lua", std::string(kListenPlayer) + player_steps::kCamera);
    ScratchDirectory::Write("config/veltrane/settings", kSettings);
    const std::filesystem::path recording = game.Path() / "positional.wav";
    ScratchDirectory::Write("alsoft.conf",
                            "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\n"
                            "frequency=44100\n[wave]\nfile=" +
                                recording.string() + "\n");
    // The recording's length when each listening began and ended: it is written as it plays.
    struct Window {
        const char* name;
        uintmax_t from = 0, to = 0;
    };
    Window windows[] = {{"gate"}, {"forge"}};
    auto listen = [&](const std::string& output, std::chrono::duration<double>) {
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(recording, error);
        for (Window& w : windows) {
            const std::string name = w.name;
            if (!w.from && output.find("listen " + name + " from\n") != std::string::npos) w.from = size;
            if (!w.to && output.find("listen " + name + " to") != std::string::npos) w.to = size;
        }
        return false;
    };
    ProgramRun run =
        RunHeadless(game, {"-window", "-size", "1024", "768", "-luamain", "play.lua"},
                    {{"ALSOFT_CONF", (game.Path() / "alsoft.conf").string()}, {"ALSOFT_DRIVERS", "wave"}}, listen);
    ExpectCleanRun(run);
    // Both places were stood on in the yard: the gate's teleport did not take the apprentice away.
    EXPECT_NE(run.output.find("listen gate to at -960 0 in forge_yard"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("listen forge to at 330 440 in forge_yard"), std::string::npos) << run.output;

    // The recording's samples after its 44-byte header, 16-bit little-endian stereo.
    const std::string bytes = ScratchDirectory::Read(recording.string());
    ASSERT_GT(bytes.size(), 44u);
    std::vector<int16_t> samples((bytes.size() - 44) / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(uint8_t(bytes[44 + 2 * i]) | uint8_t(bytes[45 + 2 * i]) << 8);
    double loudness[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        const Window& w = windows[k];
        SCOPED_TRACE(w.name);
        ASSERT_GT(w.from, 44u);
        ASSERT_GT(w.to, w.from + 44100 * 4 / 2) << "half a second or more of listening";
        const size_t first = size_t(w.from - 44) / 4, count = size_t(w.to - w.from) / 4;
        loudness[k] = std::hypot(soundfix::Rms(samples, 0, first, count), soundfix::Rms(samples, 1, first, count));
    }
    EXPECT_GT(loudness[1], 500) << "the forge heard by its door";
    EXPECT_GT(loudness[1], 2 * loudness[0]) << "gate " << loudness[0] << ", forge " << loudness[1];

    // The embers' crackle among what is heard before the door, beside the forge's roar: its loop found in
    // the recording there at some phase (about 0.3; sounds unlike it match below 0.05), and not at the gate. Both at 11025 Hz (the crackle lies below
    // 1.8 kHz; the file is 22050 Hz mono, the recording 44100 Hz stereo).
    const std::vector<int16_t> crackle =
        soundfix::WavSamples(ScratchDirectory::Read((title::GameData() / "sounds/forge_yard/crackle.wav").string()));
    ASSERT_GT(crackle.size(), 22050u);
    const std::vector<double> loop = soundfix::MonoDecimated(crackle, 1, 0, crackle.size(), 2);
    double match[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        const size_t first = size_t(windows[k].from - 44) / 4, count = size_t(windows[k].to - windows[k].from) / 4;
        std::vector<double> heard = soundfix::MonoDecimated(samples, 2, first, count, 4);
        heard.resize(std::min(heard.size(), loop.size()));
        match[k] = soundfix::LoopMatch(heard, loop);
    }
    EXPECT_GT(match[1], 0.15) << "the crackle by the door (gate " << match[0] << ", forge " << match[1] << ")";
    EXPECT_LT(match[0], 0.08) << "no crackle at the gate (gate " << match[0] << ", forge " << match[1] << ")";
}

}  // namespace
