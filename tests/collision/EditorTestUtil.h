#pragma once
// The editors' tests: the real device on the shared window, a camera straight down on the working plane,
// and synthetic mouse and key events, handed to the editor one main-loop pass at a time.

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Keyboard.h"
#include "foundation/Mouse.h"
#include "graphics/Camera.h"
#include "support/DrawFixture.h"
#include "support/SyntheticInput.h"

struct Pixel2 {
    int x, y;
};

class EditorTest : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        renderDevice->SetRenderState(kRsLighting, 0);
        keyboard.Reset();
        mouse.Reset();
        held = 0;
        // Straight down from 200 above the working plane: one pixel is 6.25 units, x right, z down.
        Camera& c = background.cs;
        c.pos = {0, 200, 0};
        c.dir = {0, -1, 0};
        c.up = {0, 0, -1};
        c.zFar = 1000;
        c.sx = c.sy = kSize;
        ASSERT_TRUE(c.Apply(renderDevice));
    }
    void TearDown() override {
        keyboard.Reset();
        mouse.Reset();
        DrawTest::TearDown();
    }

    // The editor's pass.
    virtual void RunEditor() = 0;
    // One pass of the main loop: the input gathered since the last becomes current, then the editor runs.
    void Frame() {
        keyboard.Update();
        mouse.Update();
        RunEditor();
    }
    // Moves carry the buttons held, as the window's motion events do.
    static void Move(Pixel2 p) { synthetic::Feed(synthetic::Motion(p.x, p.y, held)); }
    static void Button(bool down, Uint8 button, Pixel2 p) {
        held = down ? held | SDL_BUTTON(button) : held & ~SDL_BUTTON(button);
        synthetic::Feed(synthetic::Button(down, button, p.x, p.y));
    }
    static void Hold(SDL_Scancode key, bool down) { synthetic::Feed(synthetic::Key(down, key)); }
    // A key pressed and released within one pass.
    void Tap(SDL_Scancode key) {
        synthetic::Press(key);
        Frame();
    }
    // Presses the left button at from, drags to to and lets go there.
    void DrawEdge(Pixel2 from, Pixel2 to) {
        Move(from);
        Button(true, SDL_BUTTON_LEFT, from);
        Frame();
        Move(to);
        Frame();
        Button(false, SDL_BUTTON_LEFT, to);
        Frame();
    }
    // The square (20, 20)..(44, 44) on the screen, 150 units a side, counter-clockwise seen from above,
    // each side started a little off the previous end so that only snapping closes it.
    void DrawSquare() {
        DrawEdge({20, 20}, {20, 44});
        DrawEdge({21, 45}, {44, 44});
        DrawEdge({45, 43}, {44, 20});
        DrawEdge({43, 19}, {21, 21});
    }
    static Pixel2 ScreenOf(const Vector3& world) {
        renderDevice->SetWorldMatrix(&identityMatrix);
        Vector3 s;
        WorldToScreen(&world, &s);
        return {static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y))};
    }

    static inline Uint32 held = 0;
};
