// The hound's hit reaction, played headless by replayed input alone: the apprentice walks through the gate onto
// the path and strikes the ash hound again and again. A blow that lands while the hound is still reeling from the
// one before takes its life but starts no reaction of its own: the hound is not thrown back again and no second
// flash shows. Two files of the game's data are the test's own (see WriteTestData): a random table whose every
// draw is the lowest of its range, so that every blow lands and none is dodged whatever moment the table was
// loaded at, and the hound's model with its hit reaction played slower, so that the apprentice's next blow falls
// inside it.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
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

// The player, over the game, the world's points and a journey's steps (PlayerSteps.h). Every frame on the path
// it says the hound's life and how high its head stands above its feet (a hit throws the head up, and it settles
// while the reaction lasts); each blow that lands is said, and a shot is taken a tenth of a second
// after each of the first ones, the hound's place on the screen said with it.
constexpr const char* kPlayer = R"(
limit = 90
blows = 0
errands = {{name = "hammer", at = {x = 120, y = 15, z = 260}}}
function Watch()
    if TrnName() ~= "forge_path" or not CodeName("hound") then
        return
    end
    local life, h = go("hound", "hp"), go("hound", "pos")
    local head = go("hound", "bonePos", "head")
    write(_STDERR, format("hound %.3f life %.2f head %.2f\n", currentTime, life, head and head.y - h.y or -1))
    if lastLife and life < lastLife - 0.001 and life > 0 then
        blows = blows + 1
        blowAt = currentTime
        shotOf = blows
        write(_STDERR, format("blow %d %.3f\n", blows, currentTime))
    end
    lastLife = life
    if shotOf and shotOf <= 6 and currentTime >= blowAt + 0.1 then
        local body, grip = Screen(go("hound", "bonePos", "fx_body")), Screen(go("apprentice", "bonePos", "grip_r"))
        write(_STDERR, format("shot%d.tga body at %d %d grip at %d %d\n", shotOf, body.x, body.y, grip.x, grip.y))
        SaveBitmap(format("shot%d.tga", shotOf), GetScreenBitmap())
        shotOf = nil
    end
end
Step(function() return game and game.mode == "yard" end, function() Say("step: in the yard") end)
Step(Fetched, function()
    Say("step: the hammer in hand")
    BeginGateWalk()
end)
-- To the gate round the fence's south end, a click a leg; the test chooses the path in the gate's menu.
Step(function() return GateLeg() end, function() Say(format("step: on the path at %.0f s", currentTime)) end)
-- The hound struck until a dozen blows have landed or it lies still, clicked every fifth of a second while near:
-- a click during a blow makes the hound the next target, so the next blow follows as soon as this one's swing
-- ends and he has aimed (about 1.03 s), while the hound still reels.
Step(function() return blows >= 12 or HoundStruckDown(0.2) end, function()
    Say(format("step: struck, %d blows", blows))
end)
Step(function() return currentTime >= at + 0.5 end, function() Exit() end)
function Update()
    gameUpdate()
    Watch()
    RunSteps(limit)
end
)";

// The game's data linked in entry by entry (a folder holding a file of the test's own is made, and its other
// entries linked), with the given files written in place of the sample's.
void MirrorData(const std::filesystem::path& from, const std::filesystem::path& to,
                const std::vector<std::pair<std::string, std::string>>& own, const std::string& under = "") {
    namespace fs = std::filesystem;
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const std::string name = under + entry.path().filename().string();
        bool replaced = false, holds = false;
        for (const auto& [file, bytes] : own) {
            replaced = replaced || file == name;
            holds = holds || file.rfind(name + "/", 0) == 0;
        }
        if (holds)
            MirrorData(entry.path(), to / entry.path().filename(), own, name + "/");
        else if (!replaced)
            fs::create_symlink(entry.path(), to / entry.path().filename());
    }
    for (const auto& [file, bytes] : own)
        if (file.rfind(under, 0) == 0 && file.find('/', under.size()) == std::string::npos)
            ScratchDirectory::Write((to / file.substr(under.size())).string(), bytes);
}

// The sample's data with two files of the test's own:
// - a random table whose every value is 2^24: its fraction is 0 after any shift by the loading time (the float
//   sum is a whole number), so every draw is the low end of its range: no blow is dodged and every one lands;
// - the hound's model with its hit reaction played at 0.8 of its speed, 1.25 s: the apprentice swings again
//   about 1.03 s after a blow (his swing and his aim at level 1), a moment after the sample's one-second
//   reaction has ended; slowed, the reaction is still running when his next blow lands.
void WriteTestData() {
    std::string table;
    for (int i = 0; i < 1024; ++i) table += std::string("\x00\x00\x80\x4b", 4);  // 16777216.0f, little-endian
    std::string model = ScratchDirectory::Read((title::GameData() / "models/hound/hound.mdl").string());
    const std::string hit = "(animation hit.caf hit ";
    const size_t at = model.find(hit);
    ASSERT_NE(at, std::string::npos) << model;
    model.insert(at + hit.size(), "(speed 0.8) ");
    MirrorData(title::GameData(), "data", {{"config/random.bin", table}, {"models/hound/hound.mdl", model}});
}

// The hit's flash: its yellow ring blended over the scene (red above 110, green near it, blue under two thirds
// of red). The grey hound, the path's ground and the rain are none of it.
bool FlashColour(uint32_t c) {
    const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    return r >= 110 && g * 10 >= r * 7 && b * 100 <= r * 62;
}

struct HoundLine {
    float time, life, head;
};

std::vector<HoundLine> HoundLines(const std::string& output) {
    std::vector<HoundLine> found;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        HoundLine h;
        if (std::sscanf(line.c_str(), "hound %f life %f head %f", &h.time, &h.life, &h.head) == 3) found.push_back(h);
    }
    return found;
}

std::vector<float> BlowTimes(const std::string& output) {
    std::vector<float> found;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        int n = 0;
        float t = 0;
        if (std::sscanf(line.c_str(), "blow %d %f", &n, &t) == 2) found.push_back(t);
    }
    return found;
}

TEST(ForgeHitReactionTest, ABlowOnTheReelingHoundTakesLifeButStartsNoSecondReaction) {
    ScratchDirectory game;
    WriteTestData();
    player_steps::WriteGame(std::string(player_steps::kLua) + player_steps::kGame + player_steps::kWorld +
                                player_steps::kShots + player_steps::kJourney + kPlayer,
                            "2.5 key enter\n0.5 key enter\n0.5 key enter\n");
    const ProgramRun run = RunProgramIn(VeltraneProgram(), {}, player_steps::PlayArgs(),
                                        player_steps::SilentEnvironment(std::filesystem::current_path()), {SIGKILL},
                                        player_steps::Choosing(), std::chrono::seconds(240));
    const std::string& out = run.output;
    EXPECT_EQ(FaultLines(out), std::vector<std::string>{}) << out;
    EXPECT_FALSE(std::filesystem::exists("script_error.log")) << ScratchDirectory::Read("script_error.log");
    ASSERT_NE(out.find("step: struck"), std::string::npos) << out;

    // Each blow that landed: how far the hound's head rose in the fifth of a second after it, over where it
    // stood at the blow. A blow that starts a reaction throws the head up by some 4 units (from a bite's lunge,
    // more); one that lands while the hound still reels from an earlier one leaves it settling as it was.
    const std::vector<HoundLine> frames = HoundLines(out);
    const std::vector<float> blows = BlowTimes(out);
    ASSERT_GE(blows.size(), 2u) << out;
    constexpr float kReeling = 1.25f;  // the test's hound model plays its hit at 0.8 of one second's speed
    float reactionFrom = -100;
    int reeling = 0, fresh = 0;
    std::vector<bool> during;
    for (const float blow : blows) {
        float atBlow = 0, highest = -1000;
        for (const HoundLine& h : frames) {
            if (h.time <= blow)
                atBlow = h.head;
            else if (h.time <= blow + 0.2f)
                highest = std::max(highest, h.head);
        }
        const float rise = highest - atBlow;
        during.push_back(blow - reactionFrom < kReeling - 0.1f);
        if (during.back()) {
            ++reeling;
            EXPECT_LT(rise, 1.0f) << "the blow at " << blow << " s, " << blow - reactionFrom
                                  << " s into a reaction, threw the hound's head up again\n"
                                  << out;
        } else {
            ++fresh;
            reactionFrom = blow;
            EXPECT_GT(rise, 2.0f) << "the blow at " << blow << " s started no reaction\n" << out;
        }
    }
    EXPECT_GE(fresh, 1) << out;
    EXPECT_GE(reeling, 1) << "no blow landed on the reeling hound\n" << out;

    // Looked at: a tenth of a second after each blow, the hit's flash about the hound's body where a reaction
    // has just begun ; where the blow fell on the reeling hound, none (the last flash is
    // long gone). The sparks of the apprentice's swing, at his hand, fly at every blow and are left out.
    std::vector<int> freshFlash, reelingFlash;
    for (size_t i = 0; i < blows.size() && i < 6; ++i) {
        const std::string name = "shot" + std::to_string(i + 1) + ".tga";
        int x = 0, y = 0, gx = 0, gy = 0;
        const size_t line = out.find(name + " body at ");
        ASSERT_NE(line, std::string::npos) << out;
        ASSERT_EQ(std::sscanf(out.c_str() + line + name.size(), " body at %d %d grip at %d %d", &x, &y, &gx, &gy), 4);
        const BitmapPtr shot = LoadRgb(name.c_str());
        ASSERT_TRUE(shot) << name;
        int flash = 0;
        for (int v = std::max(y - 70, 0); v < std::min(y + 70, kHeight); ++v)
            for (int u = std::max(x - 70, 0); u < std::min(x + 70, kWidth); ++u)
                if ((u - gx) * (u - gx) + (v - gy) * (v - gy) > 35 * 35)
                    flash += FlashColour(fixtures::PixelAt(*shot, uint32_t(u), uint32_t(v)));
        (during[i] ? reelingFlash : freshFlash).push_back(flash);
    }
    // The flash's frames change as it plays, so a fresh one shows anything from some 90 to 300 pixels in the
    // box (the brightest of them at least some 90); on the reeling hound there are a few dozen at most (the
    // flash restarted there shows some 400).
    ASSERT_FALSE(freshFlash.empty());
    const int brightest = *std::max_element(freshFlash.begin(), freshFlash.end());
    EXPECT_GT(brightest, 80);
    for (const int flash : reelingFlash) {
        EXPECT_LT(flash, 60) << "a flash on the reeling hound";
        EXPECT_LT(flash * 3, brightest) << "a flash on the reeling hound";
    }
}

}  // namespace
