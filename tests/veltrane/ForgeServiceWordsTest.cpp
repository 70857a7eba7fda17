// What the game says when an action does nothing, and how the smith's boxes look, at 1024 x 768 and at
// 800 x 600, played by replayed input alone: H with full life and B with full energy (the battery and the ward
// charm picked up first); the first hint said again while the smith is not yet found; the smith's fire chosen
// among his offers; at his shop a ware clicked on his shelf (the buy box, closed by Esc), the repair and the
// identify switches, each followed by a click on the charm, which needs neither; the charge switch, the mouse
// over the charm (the hint's price line) and a click on it (the charge box). Each action that does nothing
// leaves a word of its own on the screen; the charge box stands in a border of its own, and the boxes' buttons
// read as buttons.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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

using menu_choice::Ink;
using menu_choice::InkIn;
using menu_choice::Rect;
using menu_choice::Scaled;
using title::BitmapPtr;
using title::LoadRgb;

constexpr const char* kPlayer = R"(
function Update()
    gameUpdate()
    RunSteps(200)
end
errands = {{name = "battery", at = {x = 60, y = 5, z = 40}}, {name = "charm", at = {x = 200, y = 3, z = 200}}}
-- The words of the moment as the game holds them, with a shot of the screen.
function Word(name)
    Say(format("step: %s says [%s]", name, yard.hud or ""))
    Shoot(name .. ".tga")
end
charm = At(825, 260)
Step(function() return game and game.mode == "yard" end, function()
    enteredAt = currentTime
    Input("0 key h")
end)
Step(function() return currentTime >= at + 1 end, function() Word("h") end)
-- B once the new game's first hint has been said (it comes four seconds in).
Step(function() return Fetched() and currentTime >= enteredAt + 5 end, function() Input("0 key b") end)
Step(function() return currentTime >= at + 1 end, function() Word("b") end)
-- The first hint again, the smith not yet found: once it is gone (B's word took its place, or its time is
-- up), it comes back (looked for 40 seconds).
Step(function() return yard.hud ~= Text("yard.firstHint") end, Always)
Step(function() return yard.hud == Text("yard.firstHint") or currentTime >= at + 40 end, function() Word("hint") end)
-- The smith's offers: the second line, his fire, picked in a shot; then the first, his trade.
Step(TalkTo("smith", function() return GUIVisible("text_view") or GUIVisible("actor_list") end), Always)
Step(ToTheServiceList, function() Shoot("offers.tga", "ffeac6 " .. At(332, 226, 692, 264)) end)
Step(function() return currentTime >= at + 2 end, function()
    Say(format("step: rest says [%s], offers %s", yard.hud or "", GUIVisible("actor_list") and "up" or "down"))
    Shoot("offers_again.tga", "ffeac6 " .. At(312, 164, 712, 412))
end)
Step(PickUntil(Visible("shop"), "offers_again.tga", "ffeac6 " .. At(312, 164, 712, 412)), function()
    Input("0 move 4 300")
end)
-- A ware on his shelf clicked (the medkit, by its red): the buy box at the mouse, shot, then closed by Esc.
shelf = "c02a22 " .. At(380, 148, 680, 468)
Step(function() return currentTime >= at + 1 end, function() Shoot("shelf.tga", shelf) end)
Step(PickUntil(function() return GUIIsModal() end, "shelf.tga", shelf), Always)
Step(function() return currentTime >= at + 1 end, function() Shoot("buy_box.tga") end)
Step(Always, function() Input("0 key esc") end)
Step(function() return not GUIIsModal() end, function() Input("0 move 4 300") end)
-- A switch picked by its face (a row of its dark gradient) in a shot of the shop, then the charm clicked
-- where the pack shows it.
function NoService(name, switch)
    Step(function() return currentTime >= at + 1 end, function()
        Input("0 move 4 300")
        Shoot(%name .. "_switch.tga", "463729 " .. %switch .. " " .. charm)
    end)
    Step(function() return currentTime >= at + 2 end, function() Word(%name) end)
end
NoService("repair", At(404, 426, 480, 466))
NoService("identify", At(580, 426, 656, 466))
-- The charge switch alone, then the mouse over the charm: its hint; then a click on it: the charge box.
Step(function() return currentTime >= at + 1 end, function()
    Input("0 move 4 300")
    Shoot("charge_switch.tga", "463729 " .. At(492, 426, 568, 466))
end)
Step(function() return currentTime >= at + 1.5 end, function() Input("0 move " .. charm) end)
Step(function() return currentTime >= at + 1 end, function() Shoot("charge_hint.tga") end)
Step(Always, function()
    Input("0 down left")
    Input("0.1 up left")
end)
Step(function() return GUIIsModal() and currentTime >= at + 1 end, function() Shoot("charge_box.tga") end)
Step(function() return currentTime >= at + 2 end, function()
    Say("step: done")
    Exit()
end)
)";

// A text of the game's English texts by its key.
std::string GameText(const std::string& key) {
    const std::string texts = ScratchDirectory::Read((title::GameData() / "local/strings.txt").string());
    const size_t at = texts.find("\n" + key + " = \"");
    if (at == std::string::npos) return "(no " + key + ")";
    const size_t from = at + key.size() + 5;
    return texts.substr(from, texts.find('"', from) - from);
}

// The colours: the words of the moment, the hint line's price, the boxes' dark ground and their border.
constexpr uint32_t kHudWords = 0xFFD980;
constexpr uint32_t kPriceInk = 0xFFF4D8;
constexpr uint32_t kHintNameInk = 0xDFDFB9;
constexpr uint32_t kBrass = 0xB07A38, kBrassLight = 0xE0B070;

// A brass pixel of the boxes' border.
bool Brass(uint32_t c) { return menu_choice::Near(c, kBrass, 24) || menu_choice::Near(c, kBrassLight, 24); }

// The brass pixels of the second shot that were not brass in the first, within the rectangle.
Ink NewBrass(const Bitmap& before, const Bitmap& after, const Rect& r) {
    Ink ink;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, int(after.sy)); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, int(after.sx)); ++x)
            if (Brass(fixtures::PixelAt(after, uint32_t(x), uint32_t(y))) &&
                !Brass(fixtures::PixelAt(before, uint32_t(x), uint32_t(y)))) {
                ++ink.count;
                ink.box = {std::min(ink.box.left, x), std::min(ink.box.top, y), std::max(ink.box.right, x + 1),
                           std::max(ink.box.bottom, y + 1)};
            }
    return ink;
}

// The lines of words within a rectangle of a shot: runs of rows that hold light ink (the letters' shadows and a
// box's dark ground left out), each with its first row and its height in pixels. Rows parted by a gap of three
// or fewer are one line (a thin stroke drawn between pixels may leave a row darker).
struct Line {
    int top, height;
};
std::vector<Line> LightLines(const Bitmap& shot, const Rect& r) {
    std::vector<Line> lines;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, int(shot.sy)); ++y) {
        bool light = false;
        for (int x = std::max(r.left, 0); x < std::min(r.right, int(shot.sx)) && !light; ++x) {
            const uint32_t c = fixtures::PixelAt(shot, uint32_t(x), uint32_t(y));
            light = ((c >> 16 & 0xFF) * 3 + (c >> 8 & 0xFF) * 6 + (c & 0xFF)) / 10 > 100;
        }
        if (!light) continue;
        if (!lines.empty() && y - (lines.back().top + lines.back().height) <= 3)
            lines.back().height = y + 1 - lines.back().top;
        else
            lines.push_back({y, 1});
    }
    return lines;
}

// A pixel of a button's word: the boxes write their buttons in white (a thin stroke drawn between pixels a
// little greyer); the labels' parchment and the prices' blue are not grey.
bool ButtonInk(uint32_t c) {
    const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
    return std::min({r, g, b}) >= 150 && std::max({r, g, b}) - std::min({r, g, b}) <= 40;
}

// A row of white in a box as a player reads it: its ink, and whether it stands between a button's edges: at
// each end a vertical stroke reaching above and below the word's letters, parted from them by a gap of two
// blank columns or more.
struct ButtonRow {
    Rect ink, word;
    bool edges = false;
};
std::vector<ButtonRow> ButtonRows(const Bitmap& shot, const Rect& box) {
    const auto inked = [&](int x, int y) { return ButtonInk(fixtures::PixelAt(shot, uint32_t(x), uint32_t(y))); };
    std::vector<ButtonRow> rows;
    for (int y = box.top; y < box.bottom; ++y) {
        bool any = false;
        for (int x = box.left; x < box.right && !any; ++x) any = inked(x, y);
        if (!any) continue;
        if (!rows.empty() && rows.back().ink.bottom == y)
            rows.back().ink.bottom = y + 1;
        else
            rows.push_back({{box.right, y, box.left, y + 1}, {}, false});
    }
    for (ButtonRow& row : rows) {
        // Each column's first and last inked row, and how many of its rows are inked.
        struct Column {
            int top = 1 << 20, bottom = -1, count = 0;
        };
        std::vector<Column> columns(size_t(box.right - box.left));
        for (int x = box.left; x < box.right; ++x)
            for (int y = row.ink.top; y < row.ink.bottom; ++y)
                if (inked(x, y)) {
                    Column& c = columns[size_t(x - box.left)];
                    c.top = std::min(c.top, y);
                    c.bottom = std::max(c.bottom, y + 1);
                    ++c.count;
                    row.ink.left = std::min(row.ink.left, x);
                    row.ink.right = std::max(row.ink.right, x + 1);
                }
        const auto column = [&](int x) -> const Column& { return columns[size_t(x - box.left)]; };
        // From each end, the inked columns side by side (the edge), then the blank ones (the gap).
        int leftEdge = row.ink.left, rightEdge = row.ink.right - 1;
        while (leftEdge + 1 < row.ink.right && column(leftEdge + 1).count) ++leftEdge;
        while (rightEdge - 1 >= row.ink.left && column(rightEdge - 1).count) --rightEdge;
        int wordLeft = leftEdge + 1, wordRight = rightEdge - 1;
        while (wordLeft < rightEdge && !column(wordLeft).count) ++wordLeft;
        while (wordRight > leftEdge && !column(wordRight).count) --wordRight;
        if (wordLeft > wordRight) continue;
        row.word = {wordLeft, 1 << 20, wordRight + 1, -1};
        for (int x = wordLeft; x <= wordRight; ++x) {
            if (!column(x).count) continue;
            row.word.top = std::min(row.word.top, column(x).top);
            row.word.bottom = std::max(row.word.bottom, column(x).bottom);
        }
        // An edge's stroke: its column of the most ink, inked along most of its height, above and below the word.
        const auto stroke = [&](int from, int to) {
            const Column* most = &column(from);
            for (int x = from; x <= to; ++x)
                if (column(x).count > most->count) most = &column(x);
            return most->top < row.word.top && most->bottom > row.word.bottom &&
                   most->count * 5 >= (most->bottom - most->top) * 4;
        };
        row.edges = wordLeft - leftEdge > 2 && rightEdge - wordRight > 2 && stroke(row.ink.left, leftEdge) &&
                    stroke(rightEdge, row.ink.right - 1);
    }
    return rows;
}

struct ScreenSize {
    int width, height;
};

class ForgeServiceWordsTest : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(ForgeServiceWordsTest, EveryActionThatDoesNothingSaysSoAndTheBoxesAreFramed) {
    const ScreenSize size = GetParam();
    const int w = size.width, h = size.height;
    ScratchDirectory game;
    player_steps::WriteGame(
        std::string(player_steps::kLua) + player_steps::kGame + player_steps::kWorld + player_steps::kShots + kPlayer,
        "2.5 key enter\n0.5 key enter\n0.5 key enter\n", w, h);
    const ProgramRun run = RunProgramIn(VeltraneProgram(), {}, player_steps::PlayArgs({}, w, h),
                                        player_steps::SilentEnvironment(game.Path()), {SIGKILL},
                                        player_steps::Picking(), std::chrono::seconds(300));
    const std::string& out = run.output;
    EXPECT_EQ(FaultLines(out), std::vector<std::string>{}) << out;
    EXPECT_FALSE(std::filesystem::exists("script_error.log")) << ScratchDirectory::Read("script_error.log");
    ASSERT_NE(out.find("step: done"), std::string::npos) << out;

    // Each action that did nothing, its word: held by the game and drawn, in the yard at the top of the screen
    // below the keys, with the shop up below the shop and the pack, clear of them (the offers' word waits for
    // the talk's end: held only).
    const Rect top = {0, 0, w, h / 3}, belowShop = Scaled({0, 580, 1024, 768}, w, h);
    struct Said {
        const char* action;
        const char* key;
        const Rect* where;
    };
    for (const Said& said :
         {Said{"h", "yard.lifeFull", &top}, Said{"b", "yard.energyFull", &top}, Said{"hint", "yard.firstHint", &top},
          Said{"rest", "yard.rested", nullptr}, Said{"repair", "shop.none.bRepair", &belowShop},
          Said{"identify", "shop.none.bIdentify", &belowShop}}) {
        SCOPED_TRACE(said.action);
        EXPECT_NE(out.find(std::string("step: ") + said.action + " says [" + GameText(said.key) + "]"),
                  std::string::npos)
            << out;
        if (!said.where) continue;
        const BitmapPtr shot = LoadRgb((std::string(said.action) + ".tga").c_str());
        ASSERT_TRUE(shot);
        EXPECT_GT(InkIn(*shot, kHudWords, *said.where, 16).count, 150) << "the word on the screen";
    }

    // The hint over the charm in charge mode: its price line says what the number is, a label as wide as the
    // charm's name at least, where a bare number was.
    const BitmapPtr hint = LoadRgb("charge_hint.tga");
    ASSERT_TRUE(hint);
    // (Left of the HUD's buttons at the right, whose words' edges may take the name's colour.)
    const Rect foot = Scaled({0, 660, 840, 768}, w, h);
    const Ink name = InkIn(*hint, kHintNameInk, foot, 16), price = InkIn(*hint, kPriceInk, foot, 16);
    ASSERT_GT(name.count, 40) << "the charm's name";
    ASSERT_GT(price.count, 10) << "the price line";
    EXPECT_GE(price.box.right - price.box.left, name.box.right - name.box.left) << "a bare price";

    // The charge box over the pack and the shop: a brass border new on the screen, whole along each of its four
    // edges (the box's dark ground ran to its edge before).
    const BitmapPtr box = LoadRgb("charge_box.tga");
    ASSERT_TRUE(box);
    const Ink border = NewBrass(*hint, *box, Scaled({380, 0, 1024, 440}, w, h));
    ASSERT_GT(border.count, 400) << "the box's border";
    const Rect& c = border.box;
    ASSERT_GT(c.right - c.left, 100);
    ASSERT_GT(c.bottom - c.top, 60);
    for (const Rect& edge :
         {Rect{c.left, c.top + 8, c.left + 3, c.bottom - 8}, Rect{c.right - 3, c.top + 8, c.right, c.bottom - 8},
          Rect{c.left + 8, c.top, c.right - 8, c.top + 3}, Rect{c.left + 8, c.bottom - 3, c.right - 8, c.bottom}}) {
        int brass = 0;
        for (int y = edge.top; y < edge.bottom; ++y)
            for (int x = edge.left; x < edge.right; ++x)
                brass += Brass(fixtures::PixelAt(*box, uint32_t(x), uint32_t(y)));
        EXPECT_GT(brass, (edge.right - edge.left) * (edge.bottom - edge.top) * 3 / 4)
            << "the border at " << edge.left << ' ' << edge.top << ' ' << edge.right << ' ' << edge.bottom;
    }

    // Inside the border, its six lines (the charm's name, its charges, what the charge gives, the price, the
    // "charge" button and the "close" button) are each written in letters at least 9 pixels high, at both
    // sizes: they were 7 to 8 (the box writes at half the windows' size and less). The lines are centred: read
    // in the middle third of the box, clear of the talk alert's mark at the screen's right.
    const int third = (c.right - c.left) / 3;
    const std::vector<Line> lines = LightLines(*box, {c.left + third, c.top + 10, c.right - third, c.bottom - 10});
    ASSERT_EQ(lines.size(), 6u) << "the box's lines";
    for (const Line& line : lines) EXPECT_GE(line.height, 9) << "the line at " << line.top;

    // The boxes' buttons read as buttons: in the charge box and in the buy box, each row written in white (the
    // "now" button, when the price is paid, and the close button) stands inside the frame between two edges,
    // strokes reaching above and below its letters with a gap to them ("Charge", "Buy" and "Close" alone were
    // words like the labels around them).
    const auto expectButtons = [](const Bitmap& shot, const Rect& frame, size_t white) {
        const Rect inside = {frame.left + 6, frame.top + 6, frame.right - 6, frame.bottom - 6};
        const std::vector<ButtonRow> rows = ButtonRows(shot, inside);
        EXPECT_EQ(rows.size(), white) << "the white rows";
        for (const ButtonRow& row : rows) {
            SCOPED_TRACE("the white row at " + std::to_string(row.ink.top));
            EXPECT_TRUE(row.edges) << "its word between a button's edges";
            EXPECT_GT(row.ink.left, inside.left);
            EXPECT_LT(row.ink.right, inside.right);
        }
    };
    {
        SCOPED_TRACE("the charge box");
        expectButtons(*box, c, 2);
    }
    const BitmapPtr shelf = LoadRgb("shelf.tga"), buy = LoadRgb("buy_box.tga");
    ASSERT_TRUE(shelf && buy);
    // (Left of the pack beside the shop, where other pixels may turn brass-like between the two shots.)
    const Ink buyBorder = NewBrass(*shelf, *buy, Scaled({0, 0, 690, 560}, w, h));
    ASSERT_GT(buyBorder.count, 400) << "the buy box's border";
    {
        SCOPED_TRACE("the buy box");
        expectButtons(*buy, buyBorder.box, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ForgeServiceWordsTest, ::testing::Values(ScreenSize{1024, 768}, ScreenSize{800, 600}),
                         [](const ::testing::TestParamInfo<ScreenSize>& p) {
                             return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

}  // namespace
