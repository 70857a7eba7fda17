// The smith's old tongs from the hound to the smith's bench, played headless by replayed input alone: the apprentice
// picks up a battery, a pair of medkits, the iron ward and the hammer in the yard, walks through the gate onto the
// path and kills the ash hound (a medkit when his life runs low); he takes the worn tongs it leaves and comes home.
// In his pack he puts the hammer away and the tongs in his hand, and the worn-item warning shows them at the left of
// the screen. He walks up to the smith, who knows his old tongs and gives them to him to mend; at the smith's shop
// the identify switch and a click on the tongs open the identify dialog, whose "now" tells their virtue (a point of
// strength, which the characteristics show), and the repair switch and a click open the repair dialog, whose "now"
// mends them: the warning is gone. With the tongs' point of strength he can wear the iron ward, which asks one point
// more than he has: he puts it in a gadget place and the tongs into the pack, and once the pack is closed the ward,
// its strength lost, is back in the pack. The test finds each target in a shot the player script asks for: the hammer
// and the tongs in the pack, a service's switch and its dialog's row by their colours, a teleport menu's row.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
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

// The player, over the game, the world's points and a journey's steps (PlayerSteps.h).
constexpr const char* kPlayer = R"(
limit = 330
errands = {{name = "battery", at = {x = 60, y = 5, z = 40}}, {name = "medkit", at = {x = 160, y = 5, z = 120}},
           {name = "iron_ward", at = {x = 240, y = 5, z = 40}}, {name = "hammer", at = {x = 120, y = 15, z = 260}}}
arrival = {x = 0, y = 0, z = -360}
-- The pack's places: the hand's middle, the first gadget place's middle, the pack's whole grid, its last cell's
-- middle and the one before it (left free: the pack holds fewer things than its eight cells).
hand = At(762, 256)
gadgetPlace = At(830, 256)
pack = At(722, 324, 978, 452)
lastCell = At(946, 420)
nextToLast = At(882, 420)
Step(function() return game and game.mode == "yard" end, function() Say("step: in the yard") end)
Step(Fetched, function()
    Say("step: fetched, batteries " .. Batteries())
    BeginGateWalk()
end)
-- To the gate round the fence's south end, a click a leg; the test chooses the path in the gate's menu.
Step(function() return GateLeg() end, function()
    Say(format("step: on the path at %.0f s", currentTime))
    againEvery = 0.5
    onPath = Objects()
end)
-- The hound, walked up to and struck until it lies still.
Step(HoundStruckDown, function()
    Say("step: the hound is dead")
    againEvery = 1
    Shoot("rain.tga")
end)
-- What it left (the tongs, and what else it carried): each thing on the path that was not there before,
-- clicked where the screen shows it until the apprentice has taken them all.
function Left()
    for id, _ in Objects() do
        if not onPath[id] and id ~= CodeName("hound") then
            return id
        end
    end
end
-- From here the way home's menu may come up (the hound may die on its ground): the test chooses the yard.
Step(function() return currentTime > at + 1.5 end, function() choosing = "forge_path" end)
Step(Until(function() return not Left() end, function()
    local drop = Left()
    if drop then
        local t = go(drop, "pos")
        if Near(Hero(), t, 200) then ClickOn(t) elseif not go("apprentice", "isMoving") then WalkStep(t) end
    end
end), function()
    Say(format("step: the hound's drop taken at %.0f s, tongs %s", currentTime,
               go("apprentice", "isItem", "tongs") and "in the pack" or "not in the pack"))
end)
-- Back onto the ground he arrived on: the way home's menu, where the test chooses the yard (the menu may have
-- come and gone while he took what the hound left).
Step(Until(function() return TrnName() == "forge_yard" end, function()
    StepBackOnto(arrival)
end), function()
    Say(format("step: home in the yard at %.0f s", currentTime))
    Input("0 key i")
end)
-- In the pack: the hammer from the hand to the pack's last cell, then the tongs from the pack to the hand.
Step(function() return HeroGUIVis("inv") end, function()
    Input("0 move 4 300")
    Shoot("pack.tga", "8a6238 " .. At(730, 224, 794, 288) .. " " .. lastCell)
end)
-- The pick's two clicks take a second at most.
Step(function() return currentTime >= at + 2.5 end, function()
    Input("0 move 4 300")
    Shoot("hammer_away.tga", "c0a060 " .. pack .. " " .. hand)
end)
Step(function() return currentTime >= at + 2.5 end, function()
    Input("0 move 4 300")
    Shoot("worn.tga")
    Say("step: the tongs in hand")
end)
Step(Always, function() Input("0 key i") end)
-- The apprentice's strength as the characteristics show it (the key C), read once the window is up a second.
function ReadStrength(name)
    Step(Until(function() return HeroGUIVis("char") end, function() Input("0 key c") end), Always)
    Step(function() return currentTime >= at + 1 end, function()
        Say("step: strength " .. %name .. " " .. (GUIObjText("characteristics", "strength") or "?"))
        Input("0 key c")
    end)
    Step(Until(function() return not HeroGUIVis("char") end, function() Input("0 key c") end), Always)
end
Step(function() return not HeroGUIVis("inv") end, Always)
ReadStrength("with the unknown tongs")
-- Up to the smith: he knows his old tongs as the apprentice comes near, and gives them to him to mend.
Step(TalkTo("smith", function() return quarry.toolsHome end), function()
    Say("step: the smith knows his tongs, hud [" .. (yard.hud or "") .. "], tongs " ..
        (go("apprentice", "isItem", "tongs") and "kept" or "gone"))
    Shoot("tongs_home.tga")
end)
-- His talk, read by Enter a second apart until his service list shows; its service line picked in a shot.
Step(TalkTo("smith", function() return GUIVisible("text_view") or GUIVisible("actor_list") end), Always)
servicesPick = "ffeac6 " .. At(312, 164, 712, 412)
Step(ToTheServiceList, function() Shoot("services.tga", servicesPick) end)
Step(PickUntil(Visible("shop"), "services.tga", servicesPick), function() Say("step: the shop") end)
-- A service: its switch picked by its dark outline in a shot of the shop, then the tongs clicked in the hand;
-- then the dialog's "now" row (small white letters, the first neutral grey from the top about the hand) picked;
-- done once the dialog has closed. The mouse is moved off the pack before each shot.
function Service(name, switchRect)
    local doneShot = name .. "_done.tga"
    ServiceSteps(name, "684d2e " .. switchRect .. " " .. hand, "c0c0c0 " .. At(612, 100, 912, 700),
                 function() Input("0 move 4 300") end)
    Step(function() return currentTime >= at + 1 end, function() Shoot(%doneShot) end)
end
Service("identify", At(580, 426, 656, 466))
Service("repair", At(404, 426, 480, 466))
-- The shop closed by the key I, and the strength read again.
Step(Until(function() return not GUIVisible("shop") end, function() Input("0 key i") end), Always)
ReadStrength("with the known tongs")
-- The iron ward asks one point of strength more than the apprentice has: the known tongs in hand give it. In the
-- pack, the ward (its violet band) into the first gadget place, then the tongs out of the hand into the pack.
Step(Until(function() return HeroGUIVis("inv") end, function() Input("0 key i") end), function()
    Input("0 move 4 300")
    Shoot("ward_pack.tga", "a060e0 " .. pack .. " " .. gadgetPlace)
end)
Step(function() return currentTime >= at + 2.5 end, function()
    Input("0 move 4 300")
    Shoot("ward_worn.tga", "5a5e66 " .. At(730, 224, 794, 288) .. " " .. nextToLast)
end)
Step(function() return currentTime >= at + 2.5 end, function()
    Input("0 move 4 300")
    Shoot("tongs_off.tga")
    Say("step: the tongs off")
end)
-- The pack closed (the worn things are checked against the strength left), opened again and looked at.
Step(Until(function() return not HeroGUIVis("inv") end, function() Input("0 key i") end), Always)
Step(Until(function() return HeroGUIVis("inv") end, function() Input("0 key i") end), Always)
Step(function() return currentTime >= at + 1 end, function()
    Shoot("ward_back.tga")
    Say("step: the pack again")
end)
Step(function() return currentTime >= at + 1 end, function()
    Say("step: done")
    Exit()
end)
)";

// The pixels of the rectangle that differ between two shots by more than a little (and, when yellow is asked
// for, are yellowish in the second: the warning's tint).
int Changed(const Bitmap& a, const Bitmap& b, int left, int top, int right, int bottom, bool yellow) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint32_t p = fixtures::PixelAt(a, uint32_t(x), uint32_t(y)),
                           q = fixtures::PixelAt(b, uint32_t(x), uint32_t(y));
            int difference = 0;
            for (int shift : {16, 8, 0}) difference += std::abs(int(p >> shift & 0xFF) - int(q >> shift & 0xFF));
            const int r = int(q >> 16 & 0xFF), g = int(q >> 8 & 0xFF), bl = int(q & 0xFF);
            count += difference > 30 && (!yellow || (r > bl + 12 && g > bl + 12));
        }
    return count;
}

// The pixels of the rectangle in the violet of the iron ward's band, plain or tinted red (a picture whose
// requirement is not met).
int Violet(const Bitmap& shot, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint32_t p = fixtures::PixelAt(shot, uint32_t(x), uint32_t(y));
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            count += r > g + 40 && b > g + 40;
        }
    return count;
}

// A text of the game's English texts by its key.
std::string GameText(const std::string& key) {
    const std::string texts = ScratchDirectory::Read((title::GameData() / "local/strings.txt").string());
    const size_t at = texts.find(key + " = \"");
    if (at == std::string::npos) return "(no " + key + ")";
    const size_t from = at + key.size() + 4;
    return texts.substr(from, texts.find('"', from) - from);
}

// The price of identifying an item, as the random items' table gives it.
int IdentifyPrice() {
    const std::string table = ScratchDirectory::Read((title::GameData() / "items/random_items.txt").string());
    const size_t at = table.find("(identifyPrice ");
    return at == std::string::npos ? -1 : std::atoi(table.c_str() + at + 15);
}

TEST(ForgeWornTongsTest, TheHoundsWornTongsInHandAndTheSmithsIdentifyAndRepairByInputAlone) {
    ScratchDirectory game;
    player_steps::WriteGame(std::string(player_steps::kLua) + player_steps::kGame + player_steps::kWorld +
                                player_steps::kShots + player_steps::kJourney + kPlayer,
                            "2.5 key enter\n0.5 key enter\n0.5 key enter\n");
    menu_choice::Chooser chooser{"input.txt"};
    menu_choice::Picker picker{"input.txt"};
    const ProgramRun run = RunProgramIn(
        VeltraneProgram(), {}, player_steps::PlayArgs(),
        player_steps::SilentEnvironment(std::filesystem::current_path()), {SIGKILL},
        [&](const std::string& output, std::chrono::duration<double>) {
            chooser(output);
            return picker(output);
        },
        std::chrono::seconds(480));
    const std::string& out = run.output;
    EXPECT_EQ(FaultLines(out), std::vector<std::string>{}) << out;
    EXPECT_FALSE(std::filesystem::exists("script_error.log")) << ScratchDirectory::Read("script_error.log");
    ASSERT_NE(out.find("step: done"), std::string::npos) << out;

    size_t at = 0;
    for (const char* line :
         {"step: in the yard", "step: fetched", "arrived in forge_path", "step: on the path", "step: the hound is dead",
          "step: the hound's drop taken", "arrived in forge_yard", "step: home in the yard", "step: the tongs in hand",
          "step: strength with the unknown tongs", "step: the smith knows his tongs", "step: the shop",
          "step: identify, batteries", "step: repair, batteries", "step: strength with the known tongs",
          "step: the tongs off", "step: the pack again", "step: done"}) {
        const size_t found = out.find(std::string("\n") + line, at);
        ASSERT_NE(found, std::string::npos) << "missing after the steps before: " << line << "\n" << out.substr(at);
        at = found + 1;
    }
    EXPECT_NE(out.find(", tongs in the pack"), std::string::npos) << out;

    // The worn tongs in the hand: the warning's tinted picture at the left of the screen, where the same spot
    // showed the sky while the hammer was in the hand; the rest of the still scene unchanged.
    const BitmapPtr before = LoadRgb("pack.tga"), worn = LoadRgb("worn.tga");
    ASSERT_TRUE(before && worn);
    EXPECT_GT(Changed(*before, *worn, 16, 395, 66, 455, true), 40);
    EXPECT_LT(Changed(*before, *worn, 116, 395, 166, 455, false), 5);

    // The smith knew his tongs and gave them back to be mended.
    EXPECT_NE(out.find("step: the smith knows his tongs, hud [" + GameText("quarry.toolsHome") + "], tongs kept"),
              std::string::npos)
        << out;

    // Each service took its price in batteries: the identifying the table's price, the mending something.
    const auto paid = [&](const std::string& name) {
        int from = 0, to = 0;
        const size_t line = out.find("step: " + name + ", batteries ");
        if (line == std::string::npos ||
            std::sscanf(out.c_str() + line + 6 + name.size(), ", batteries %d to %d", &from, &to) != 2)
            return -1;
        return from - to;
    };
    EXPECT_EQ(paid("identify"), IdentifyPrice()) << out;
    EXPECT_GT(paid("repair"), 0) << out;

    // Known, the tongs' virtue counts: a point of strength more with them in hand.
    const auto strength = [&](const std::string& when) {
        int value = -1;
        const size_t line = out.find("step: strength " + when + " ");
        if (line != std::string::npos) std::sscanf(out.c_str() + line + 16 + when.size(), "%d", &value);
        return value;
    };
    ASSERT_GT(strength("with the unknown tongs"), 0) << out;
    EXPECT_EQ(strength("with the known tongs"), strength("with the unknown tongs") + 1) << out;

    // Mended, the tongs are worn no more: the warning's tinted picture, still there after the identifying, is
    // gone after the mending, the shop and the scene about it unchanged.
    const BitmapPtr identified = LoadRgb("identify_done.tga"), repaired = LoadRgb("repair_done.tga");
    ASSERT_TRUE(identified && repaired);
    EXPECT_GT(Changed(*repaired, *identified, 16, 395, 66, 455, true), 40);
    EXPECT_LT(Changed(*repaired, *identified, 116, 395, 166, 455, false), 5);

    // The iron ward, worn while the known tongs gave the strength it asks, leaves its gadget place once the tongs
    // are out of the hand and the pack closed: its picture is back in the pack.
    // The path's rain falls across its sky, but not while the way home's menu waits (the last menu shot): drawn
    // after the windows, it would streak over the menu's words.
    // The sky is read above the menu's frame, whose brass beads stand out as rain would.
    const BitmapPtr rain = LoadRgb("rain.tga"), wayHome = LoadRgb("menu.tga");
    ASSERT_TRUE(rain && wayHome);
    EXPECT_GT(menu_choice::PalePoints(*rain, {0, 60, 1024, 300}, 100), 200) << "the path's rain";
    EXPECT_LT(menu_choice::PalePoints(*wayHome, {0, 60, 1024, 300}, 100), 20) << "rain over the way home's menu";

    const BitmapPtr inPack = LoadRgb("ward_pack.tga"), tongsOff = LoadRgb("tongs_off.tga"),
                    back = LoadRgb("ward_back.tga");
    ASSERT_TRUE(inPack && tongsOff && back);
    constexpr int kPack[] = {722, 324, 978, 452}, kGadgetPlace[] = {802, 226, 858, 286};
    const auto violet = [](const Bitmap& shot, const int(&r)[4]) { return Violet(shot, r[0], r[1], r[2], r[3]); };
    EXPECT_GT(violet(*inPack, kPack), 200);
    EXPECT_LT(violet(*inPack, kGadgetPlace), 20);
    EXPECT_GT(violet(*tongsOff, kGadgetPlace), 200);
    EXPECT_LT(violet(*tongsOff, kPack), 20);
    EXPECT_LT(violet(*back, kGadgetPlace), 20);
    EXPECT_GT(violet(*back, kPack), 200);
}

}  // namespace
