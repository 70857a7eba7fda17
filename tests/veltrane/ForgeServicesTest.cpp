// The smith's services and what calls at the smith, played headless by replayed input alone: the apprentice picks up
// the battery, the ward charm, a medkit pair, the apron and the iron ward in the yard; the talk alert at the top right
// shows that the smith and a villager have something to say, and goes once all is heard; he walks round the fence
// toward the villager who calls, who stops his round and waits for him, and reads the letter he carries in the text
// view; at the smith's service list he opens the shop, whose repair, charge and identify switches start their cursors,
// and has the charm charged through the charge dialog, paid in batteries. With a right click he buys the smith's
// jerkin, which fills his pack, and then a medkit, which the full pack refuses: paid for, it stays at the mouse, also
// once the trade has closed, until a click puts it down on the ground. Then the console, open with cheats on, takes a
// typed line and closes again. The test finds each target on the screen: the service line, the switch and the dialog's
// row by their colours in shots the player asks for.

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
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
using title::LoadRgb;

// The player, over the game, the world's points and the shots with their picks (PlayerSteps.h): talks, errands,
// the smith's charge service.
constexpr const char* kPlayer = R"(
-- The things on the yard's ground, each picked up by a click on it (walked toward while it is far).
errands = {{name = "battery", at = {x = 60, y = 5, z = 40}}, {name = "charm", at = {x = 200, y = 3, z = 200}},
           {name = "medkit", at = {x = 160, y = 5, z = 120}}, {name = "apron", at = {x = -60, y = 5, z = 320}},
           {name = "iron_ward", at = {x = 240, y = 5, z = 40}}}
function Update()
    gameUpdate()
    RunSteps(150)
end
-- A service: its switch picked from a shot of the shop, then the item clicked where the pack shows it, then
-- the dialog's first white row ("now") picked; done once the batteries went down.
function Service(name, switchRect, itemX, itemY)
    -- The switch by its dark outline; the dialog opens at the item: its "now" row, small white letters, the
    -- first neutral grey from the top.
    ServiceSteps(name, "684d2e " .. switchRect .. " " .. itemX .. " " .. itemY,
                 "c0c0c0 " .. (itemX - 150) .. " 100 " .. (itemX + 150) .. " 700")
end

Step(function() return game and game.mode == "yard" end, function() Say("step: in the yard") end)
Step(Fetched, function()
    Say("step: fetched, batteries " .. Batteries())
    Shoot("called.tga")
end)
-- Round the fence's south end toward the carrier's lane, a click each second while the apprentice stands; by
-- the lane the carrier waits for him (how far he went on in a second and a half is said).
carrierLegs = {{x = -100, z = -140}, {x = -450, z = -40}, {x = -700, z = 160}}
Step(function()
    legAt = legAt or 1
    if Near(Hero(), carrierLegs[legAt], 60) then
        if legAt == getn(carrierLegs) then
            return 1
        end
        legAt = legAt + 1
    end
    if currentTime >= (nearAt or 0) + 1 and not go("apprentice", "isMoving") then
        nearAt = currentTime
        ClickToward(carrierLegs[legAt])
    end
end, function() carrierAt = go("villager1", "pos") end)
Step(function() return currentTime >= at + 1.5 end, function()
    local v = go("villager1", "pos")
    Say(format("step: by the carrier, he went on %d", abs(v.x - carrierAt.x) + abs(v.z - carrierAt.z)))
end)
Step(TalkTo("villager1", Visible("text_view")), function() Shoot("letter.tga") end)
Step(Always, function()
    Say(format("step: the letter in the text view, talk alert %s", GUIVisible("talk_alert") and "up" or "down"))
    Input("0 key enter")
end)
Step(Hidden("text_view"), Always)
Step(TalkTo("smith", function() return GUIVisible("text_view") or GUIVisible("actor_list") end), Always)
Step(ToTheServiceList, function() Shoot("services.tga", "ffeac6 312 164 712 412") end)
Step(PickUntil(function() return GUIVisible("shop") end, "services.tga", "ffeac6 312 164 712 412"), function()
    Say("step: the shop and its services")
    Shoot("shop.tga")
end)
-- The charge switch picked in a shot of the shop, then the charm clicked in the pack's charm place (its
-- middle on the 1024 x 768 screen), then the dialog's "now" row picked.
Service("charge", "492 426 568 466", 850, 256)
-- The smith's goods bought by right clicks, each found on his shelf by its picture's colour: the jerkin (two
-- cells by two) fills the pack's last four cells beside the batteries, the medkits, the apron and the iron
-- ward, and a medkit bought then stays at the mouse. Done once the batteries went down, or after four seconds.
function Buy(name, colour)
    Step(Always, function()
        buyFrom = Batteries()
        Shoot(%name .. "_buy.tga", %colour .. " 380 190 690 640 right")
    end)
    Step(function() return Batteries() ~= buyFrom or currentTime >= at + 4 end, function()
        Say(format("step: %s, batteries %s to %s", %name, buyFrom, Batteries()))
    end)
end
Buy("jerkin", "e8d070")
Buy("medkit", "c02a22")
-- The mouse moved off the shelf: what it holds goes with it.
Step(Always, function() Input("0 move 200 460") end)
Step(Always, function() Shoot("held.tga") end)
Step(Always, function()
    Input("0 key i")
end)
-- The trade over, the medkit is still the player's to put down, at the mouse.
Step(Hidden("shop"), function()
    Input("0 move 120 300")
end)
Step(Always, function() Shoot("closed.tga") end)
-- A click on the ground beside the apprentice puts it down there: a new thing in the yard.
Step(Always, function()
    before = Objects()
    local s = Screen({x = Hero().x - 60, z = Hero().z})
    Click(s.x, s.y)
end)
Step(function() return currentTime >= at + 1 end, function()
    local n = 0
    for id, _ in Objects() do
        if not before[id] then
            n = n + 1
        end
    end
    Say(format("step: new things on the ground %d", n))
    Shoot("dropped.tga")
end)
-- The console stops the game's update while it is open: the whole line is given at once.
Step(Hidden("shop"), function()
    Input("0.2 key tab")
    Input("0.3 text immortal")
    Input("0.3 key enter")
end)
Step(function() return currentTime >= at + 2 end, function()
    Say("step: after the console, batteries " .. Batteries())
    Exit()
end)
)";

int PixelsNear(const Bitmap& shot, int left, int top, int right, int bottom, uint32_t rgb, int tolerance) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint32_t c = fixtures::PixelAt(shot, uint32_t(x), uint32_t(y));
            bool near = true;
            for (int shift : {16, 8, 0})
                near = near && std::abs(int(c >> shift & 0xFF) - int(rgb >> shift & 0xFF)) <= tolerance;
            count += near;
        }
    return count;
}

// A service's batteries before and after, from its step line: "step: NAME, batteries A to B".
bool Paid(const std::string& output, const std::string& name, int* before, int* after) {
    const std::string line = "step: " + name + ", batteries ";
    const size_t at = output.find(line);
    return at != std::string::npos && std::sscanf(output.c_str() + at + line.size(), "%d to %d", before, after) == 2;
}

TEST(ForgeServicesTest, TheCarriersLetterTheTalkAlertAndTheSmithsChargeServiceByInputAlone) {
    ScratchDirectory game;
    player_steps::WriteGame(
        std::string(player_steps::kLua) + player_steps::kGame + player_steps::kWorld + player_steps::kShots + kPlayer,
        "2.5 key enter\n0.5 key enter\n0.5 key enter\n");
    const ProgramRun run = RunProgramIn(VeltraneProgram(), {}, player_steps::PlayArgs({"-cheat"}),
                                        RecordedGameEnvironment(game.Path(), (game.Path() / "sound.raw").string()),
                                        {SIGKILL}, player_steps::Picking(), std::chrono::seconds(240));
    const std::string& out = run.output;
    EXPECT_EQ(FaultLines(out), std::vector<std::string>{}) << out;
    EXPECT_FALSE(std::filesystem::exists("script_error.log")) << ScratchDirectory::Read("script_error.log");
    ASSERT_NE(out.find("step: after the console"), std::string::npos) << out;

    // The talk alert at the top right, below the key hints: on the way in, the gold mark of the smith's task
    // and the blue mark of words not yet heard (the carrier's letter, the smith's news); once the letter is
    // read, the task taken and the smith has said all he had, neither is left.
    BitmapPtr called = LoadRgb("called.tga"), shop = LoadRgb("shop.tga");
    ASSERT_TRUE(called && shop) << out;
    EXPECT_GT(PixelsNear(*called, 936, 116, 1008, 148, 0xF0C050, 24), 40) << "the task mark";
    EXPECT_GT(PixelsNear(*called, 936, 116, 1008, 148, 0xA8C8F0, 24), 20) << "the word mark";
    EXPECT_EQ(PixelsNear(*shop, 936, 116, 1008, 148, 0xF0C050, 24), 0) << "no task left to give";
    EXPECT_EQ(PixelsNear(*shop, 936, 116, 1008, 148, 0xA8C8F0, 24), 0) << "no word left unheard";
    EXPECT_NE(out.find("talk alert up"), std::string::npos) << out;

    // The carrier waits for the apprentice who comes near him (he walked on a second and a half before).
    const size_t by = out.find("step: by the carrier, he went on ");
    ASSERT_NE(by, std::string::npos) << out;
    EXPECT_LT(std::atoi(out.c_str() + by + 33), 5) << out;

    // The letter: the text view over the yard with the carrier's words.
    BitmapPtr letter = LoadRgb("letter.tga");
    ASSERT_TRUE(letter) << out;
    EXPECT_GT(PixelsNear(*letter, 192, 160, 832, 480, 0xFFEAC6, 40), 300) << "the letter's text";

    // The charge took its price: the charm's two missing charges at one battery each.
    int before = 0, after = 0;
    ASSERT_TRUE(Paid(out, "charge", &before, &after)) << out;
    EXPECT_EQ(before - after, 2) << out;

    // Right-click buys at five batteries each: the jerkin goes into the pack and fills it; the medkit bought
    // with the pack full is lifted to the mouse, refused by the pack and still paid for.
    for (const char* name : {"jerkin", "medkit"}) {
        ASSERT_TRUE(Paid(out, name, &before, &after)) << name << "\n" << out;
        EXPECT_EQ(before - after, 5) << name << "\n" << out;
    }
    // The medkit's red cross follows the mouse off the shelf, and is still there once the trade has closed:
    // bought goods are never lost.
    BitmapPtr held = LoadRgb("held.tga"), closed = LoadRgb("closed.tga");
    ASSERT_TRUE(held && closed) << out;
    EXPECT_GT(PixelsNear(*held, 140, 400, 260, 520, 0xC02A22, 24), 40) << "the medkit at the mouse";
    EXPECT_GT(PixelsNear(*closed, 60, 240, 180, 360, 0xC02A22, 24), 40) << "the medkit at the mouse after the trade";
    EXPECT_LT(PixelsNear(*closed, 140, 400, 260, 520, 0xC02A22, 24), 10) << "it moved with the mouse";
    // Put down on the ground, it lies in the yard.
    EXPECT_NE(out.find("step: new things on the ground 1\n"), std::string::npos) << out;
}

// The letter the carrier brings (the words the text view shows) tells the smith where his old tongs are to be
// found: every thing the game's data leaves them with when it dies or breaks is named in it, with the place
// that holds that thing (its location's name after "forge_"), so that a player who reads it looks there.
TEST(ForgeServicesTest, TheCarriersLetterNamesEveryPlaceTheTongsLie) {
    namespace fs = std::filesystem;
    const auto lower = [](std::string text) {
        for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    const std::string letter = lower(ScratchDirectory::Read((title::GameData() / "local/dialogs/letter.txt").string()));
    ASSERT_FALSE(letter.empty());
    std::vector<std::string> holders;
    for (const auto& entry : fs::directory_iterator(title::GameData() / "objects")) {
        const std::string text = ScratchDirectory::Read(entry.path().string());
        if (text.find("(itemOnDie \"data\\items\\tongs.weapon\")") == std::string::npos) continue;
        holders.push_back(entry.path().filename().string());
        // The thing by the last word of its name ("tool_chest": the chest).
        const std::string stem = entry.path().stem().string();
        const std::string word = stem.substr(stem.rfind('_') + 1);
        EXPECT_NE(letter.find(word), std::string::npos) << stem << " holds the tongs: " << letter;
        // The location that places it.
        int places = 0;
        for (const auto& location : fs::directory_iterator(title::GameData() / "locations")) {
            if (location.path().extension() != ".dyn") continue;
            if (ScratchDirectory::Read(location.path().string()).find(entry.path().filename().string()) ==
                std::string::npos)
                continue;
            ++places;
            const std::string name = location.path().stem().string();
            const std::string place = name.substr(name.find('_') + 1);
            EXPECT_NE(letter.find(place), std::string::npos) << stem << " lies in " << name << ": " << letter;
        }
        EXPECT_GT(places, 0) << stem << " placed nowhere";
    }
    EXPECT_EQ(holders.size(), 2u) << "the hound and the quarry's chest";
}

}  // namespace
