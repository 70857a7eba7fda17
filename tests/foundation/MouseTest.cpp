/*
 * Feeds hand-made SDL events to a Mouse and checks what the program sees of them one pass at a
 * time. Events gather until Update makes them current, so the tests feed first, call Update, and
 * then read the fields and queries. A second Update with nothing fed shows what lasts, such as
 * held buttons and the position, and what is gone after one pass, such as struck.
 */
#include <gtest/gtest.h>

#include "foundation/Mouse.h"
#include "support/SyntheticInput.h"

namespace {

using synthetic::Button;
using synthetic::Feed;
using synthetic::Motion;
using synthetic::Wheel;

// Feed also wants a keyboard; a throwaway one keeps the tests to the mouse.
void FeedMouse(const SDL_Event& event, Mouse& pointer) {
    Keyboard unused;
    Feed(event, unused, pointer);
}

TEST(MouseTest, ClickWithinOnePassIsStruckAndDownButNotHeld) {
    Mouse m;
    FeedMouse(Button(true, SDL_BUTTON_LEFT, 10, 20), m);
    FeedMouse(Button(false, SDL_BUTTON_LEFT, 11, 21), m);
    EXPECT_FALSE(m.IsDown(kMouseLeft));  // nothing is current before the update
    m.Update();
    EXPECT_EQ(m.struck, kMouseLeft);
    // Press and release came in the same pass, so nothing is held at its end; IsDown still counts
    // the click through struck.
    EXPECT_EQ(m.buttons, 0);
    EXPECT_TRUE(m.IsDown(kMouseLeft));
    EXPECT_TRUE(m.IsDown(0));
    EXPECT_FALSE(m.IsDown(kMouseRight));
    EXPECT_EQ(m.x, 11);
    EXPECT_EQ(m.y, 21);
    m.Update();
    EXPECT_FALSE(m.IsDown(0));
    EXPECT_FALSE(m.IsStruck(0));
}

TEST(MouseTest, ButtonsHeldAcrossPassesAndMovesCarryTheirButtons) {
    Mouse m;
    FeedMouse(Button(true, SDL_BUTTON_RIGHT, 5, 5), m);
    FeedMouse(Button(true, SDL_BUTTON_MIDDLE, 5, 5), m);
    m.Update();
    EXPECT_EQ(m.buttons, kMouseRight | kMouseMiddle);
    EXPECT_TRUE(m.IsStruck(kMouseMiddle));
    m.Update();
    EXPECT_EQ(m.buttons, kMouseRight | kMouseMiddle);
    EXPECT_FALSE(m.IsStruck(0));

    // A move says which buttons are held, and may be far outside the window.
    FeedMouse(Motion(-40, 70000, SDL_BUTTON_LMASK), m);
    m.Update();
    // The mask of the move replaces the held set: right and middle go without a release event.
    EXPECT_EQ(m.buttons, kMouseLeft);
    EXPECT_EQ(m.x, -40);
    EXPECT_EQ(m.y, 70000);

    FeedMouse(Button(true, SDL_BUTTON_X1, 1, 1), m);  // side buttons are not the engine's
    m.Update();
    EXPECT_EQ(m.buttons, kMouseLeft);
    EXPECT_EQ(m.x, -40);
}

TEST(MouseTest, EverySecondPressOfASeriesIsADoubleClick) {
    Mouse m;
    // The running click count SDL sends with a press; even counts make double clicks, so four
    // quick presses give two.
    Uint8 clicks[] = {1, 2, 3, 4};
    bool doubled[] = {false, true, false, true};
    for (int i = 0; i < 4; ++i) {
        FeedMouse(Button(true, SDL_BUTTON_LEFT, 0, 0, clicks[i]), m);
        FeedMouse(Button(false, SDL_BUTTON_LEFT, 0, 0, clicks[i]), m);
        m.Update();
        EXPECT_EQ(m.IsDoubleClick(kMouseLeft), doubled[i]) << i;
        EXPECT_EQ(m.IsStruck(kMouseLeft), !doubled[i]) << i;
        EXPECT_TRUE(m.IsDown(kMouseLeft));
    }
}

TEST(MouseTest, WheelTurnsAreStruckForOnePass) {
    struct Case {
        int dy;
        bool flipped;
        int dx;
        int struck;
    } cases[] = {
        {1, false, 0, kMouseWheelUp},
        {-3, false, 0, kMouseWheelDown},
        {2, true, 0, kMouseWheelDown},
        {0, false, 1, 0},  // sideways only
    };
    for (const Case& c : cases) {
        Mouse m;
        m.SetPos(7, 8);
        FeedMouse(Wheel(c.dy, c.flipped, c.dx), m);
        m.Update();
        EXPECT_EQ(m.struck, c.struck);
        EXPECT_EQ(m.buttons, 0);
        // Sideways, c.struck is 0 and IsDown(0) asks for any button.
        EXPECT_EQ(m.IsDown(c.struck), c.struck != 0);
        EXPECT_EQ(m.x, 7);  // the wheel carries no position
        m.Update();
        EXPECT_FALSE(m.IsDown(0));
    }
}

TEST(MouseTest, ResetKeepsThePositionAndFedClicksActNextPass) {
    Mouse m;
    FeedMouse(Button(true, SDL_BUTTON_LEFT, 30, 40), m);
    m.Update();
    // Drops the held left button without a release event, and the next Update does not bring it
    // back.
    m.Reset();
    EXPECT_FALSE(m.IsDown(0));
    EXPECT_EQ(m.x, 30);
    m.Update();
    EXPECT_FALSE(m.IsDown(0));
    EXPECT_EQ(m.y, 40);

    m.FeedLeftButton(true, 50, 60);
    m.Update();
    EXPECT_TRUE(m.IsStruck(kMouseLeft));
    EXPECT_EQ(m.buttons, kMouseLeft);
    EXPECT_EQ(m.x, 50);
    m.FeedLeftButton(false, 50, 60);
    m.Update();
    EXPECT_FALSE(m.IsDown(kMouseLeft));
}

}  // namespace
