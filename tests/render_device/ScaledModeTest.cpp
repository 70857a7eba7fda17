// A mode shown scaled on the desktop's full screen: the engine draws and reads a frame of the mode's size,
// and Present shows it in the window scaled with its aspect kept, between black bars.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "base/Letterbox.h"
#include "render_device/GlRenderDevice.h"
#include "support/DeviceFixture.h"

namespace {

// Wider than tall, so that the window shows bars above and below it. The offscreen driver has no desktop
// to fill and keeps the test window's 64 x 64: each frame pixel shows as a block of 4 x 4.
constexpr int kFrameWidth = 16, kFrameHeight = 8;

class ScaledModeTest : public devtest::DeviceTest {
protected:
    void TearDown() override {
        // Later tests draw into the window as it was made.
        platform::SetNativeWindowSize(window, devtest::kWindowSize, devtest::kWindowSize);
        pDevice->SetDisplayMode(window, pDevice->pAdapterList, -1, kModeStencil);
    }

    void Scaled(uint32_t flags) {
        ASSERT_EQ(pDevice->SetScaledDisplayMode(window, pDevice->pAdapterList, kFrameWidth, kFrameHeight, flags), 0);
        colorBuffer = pDevice->CreateVertexBuffer(devtest::kFvfColorVertex2D, 256, sizeof(devtest::ColorVertex2D));
        pDevice->SetRenderState(kRsCullMode, kCullNone);
    }

    // The frame: red on its left half, green on its right, one blue pixel at (10, 2).
    void DrawFrame() {
        pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        ScreenRect(0, 0, 8, 8, 0xFFFF0000);
        ScreenRect(8, 0, 16, 8, 0xFF00FF00);
        ScreenRect(10, 2, 11, 3, 0xFF0000FF);
    }

    // What the window shows (the offscreen surface keeps its one buffer after Present), top row first.
    struct Shown {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(height - 1 - y) * width + x] & 0xFFFFFF; }
    };
    Shown WindowPixels() {
        const auto& gl = static_cast<render_gl::GlRenderDevice*>(pDevice)->Gl();
        Shown shown;
        SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window), &shown.width, &shown.height);
        shown.pixels.resize(static_cast<size_t>(shown.width) * shown.height);
        GLint reading = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &reading);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, shown.width, shown.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, shown.pixels.data());
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(reading));
        return shown;
    }

    // The frame as the window showed it: bars black, each half in its colour, scaled into the letterbox.
    void ExpectShownScaled(const Shown& shown, uint32_t left, uint32_t right, uint32_t blue) {
        const Letterbox box = FitLetterbox(kFrameWidth, kFrameHeight, shown.width, shown.height);
        ASSERT_GE(box.width, 4 * kFrameWidth);
        ASSERT_GT(box.y, 0);
        EXPECT_EQ(box.width, shown.width);
        const int midY = box.y + box.height / 2;
        EXPECT_EQ(shown.At(shown.width / 2, box.y / 2), 0u) << "bar above";
        EXPECT_EQ(shown.At(shown.width / 2, box.y + box.height + box.y / 2), 0u) << "bar below";
        EXPECT_EQ(shown.At(10, box.y - 1), 0u);
        EXPECT_TRUE(devtest::SameRgb(shown.At(10, box.y + 1), left));
        EXPECT_TRUE(devtest::SameRgb(shown.At(box.width / 4, midY), left));
        EXPECT_TRUE(devtest::SameRgb(shown.At(box.width * 3 / 4, midY + box.height / 4), right));
        // Frame pixel (10, 2) is blue: its centre lands on the area point FrameToArea gives (the smooth
        // scaling mixes in some of the green around it).
        int x = 10, y = 2;
        FrameToArea(box, &x, &y);
        EXPECT_TRUE(devtest::SameRgb(shown.At(x, y), blue, 0x48));
    }
};

TEST_F(ScaledModeTest, TheEngineSeesTheFrameAndTheWindowShowsItScaled) {
    for (uint32_t flags : {uint32_t{kModeStencil}, uint32_t{kModeStencil | kModeAntialias}}) {
        SCOPED_TRACE(flags);
        Scaled(flags);
        EXPECT_EQ(pDevice->width, kFrameWidth);
        EXPECT_EQ(pDevice->height, kFrameHeight);
        EXPECT_EQ(pDevice->mode, -1);
        EXPECT_EQ(pDevice->scaled, 1);
        EXPECT_EQ(pDevice->viewport.width, uint32_t{kFrameWidth});
        EXPECT_GE(pDevice->stencilBits, 8);
        DrawFrame();
        // Surface locks are the frame's, in its pixels.
        Bitmap b;
        ASSERT_TRUE(pDevice->LockBackBuffer(&b, false));
        EXPECT_EQ(b.sx, uint32_t{kFrameWidth});
        EXPECT_EQ(b.sy, uint32_t{kFrameHeight});
        pDevice->UnlockBackBuffer();
        EXPECT_EQ(Pixel(3, 3), 0xFF0000u);
        EXPECT_EQ(Pixel(10, 2), 0x0000FFu);
        EXPECT_EQ(Pixel(15, 7), 0x00FF00u);
        pDevice->Present(false);
        ExpectShownScaled(WindowPixels(), 0xFF0000, 0x00FF00, 0x0000FF);
        // The frame is still there after the present: it is drawn on, not the window.
        EXPECT_EQ(Pixel(3, 3), 0xFF0000u);

        // The window's size changes nothing the engine sees.
        pDevice->WindowResized(300, 200);
        EXPECT_EQ(pDevice->width, kFrameWidth);
        EXPECT_EQ(pDevice->viewport.width, uint32_t{kFrameWidth});
    }
}

// The gamma ramp reaches the shown frame, and not the pixels the engine reads back.
TEST_F(ScaledModeTest, TheGammaRampAppliesToTheShownFrame) {
    Scaled(kModeStencil);
    GammaControl* pGamma = nullptr;
    ASSERT_TRUE(pDevice->GetInterface(kInterfaceGammaControl, reinterpret_cast<void**>(&pGamma)));
    uint16_t ramp[768];
    for (int i = 0; i < 768; ++i) ramp[i] = static_cast<uint16_t>((i % 256) * 257 / 2);  // all halved
    ASSERT_TRUE(pGamma->SetGammaRamp(0, ramp));
    DrawFrame();
    pDevice->Present(false);
    Shown shown = WindowPixels();
    uint16_t identity[768];
    for (int i = 0; i < 768; ++i) identity[i] = static_cast<uint16_t>((i % 256) * 257);
    pGamma->SetGammaRamp(0, identity);
    ExpectShownScaled(shown, 0x7F0000, 0x007F00, 0x00007F);
}

// A mode set of either kind afterwards leaves the scaled frame behind; a frame no framebuffer can hold
// is refused with the device as it was.
TEST_F(ScaledModeTest, LeavingAndRefusals) {
    Scaled(kModeStencil);
    ASSERT_EQ(pDevice->SetDisplayMode(window, pDevice->pAdapterList, -1, kModeStencil), 0);
    EXPECT_EQ(pDevice->scaled, 0);
    EXPECT_NE(pDevice->width, kFrameWidth);  // the window's own size again
    EXPECT_EQ(SDL_GetWindowFlags(static_cast<SDL_Window*>(window)) & SDL_WINDOW_FULLSCREEN, 0u);

    Scaled(kModeStencil);
    EXPECT_NE(pDevice->SetScaledDisplayMode(window, pDevice->pAdapterList, 1 << 20, 16, kModeStencil), 0);
    EXPECT_NE(pDevice->SetScaledDisplayMode(window, pDevice->pAdapterList, 0, 16, kModeStencil), 0);
    EXPECT_NE(pDevice->SetScaledDisplayMode(nullptr, pDevice->pAdapterList, 32, 16, kModeStencil), 0);
    EXPECT_EQ(pDevice->width, kFrameWidth);
    EXPECT_EQ(pDevice->scaled, 1);
    DrawFrame();
    EXPECT_EQ(Pixel(10, 2), 0x0000FFu);
}

}  // namespace
