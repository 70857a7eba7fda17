// What the shell does for the background: the gamma of bring-up and mode changes, the frame timer
// of a mode change, clearing only what the background leaves, and following a window resize with the tile
// grid and the scene camera.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "app/AppShell.h"
#include "app/EngineHooks.h"
#include "foundation/AppState.h"
#include "foundation/Console.h"
#include "foundation/Memory.h"
#include "gameflow/GameFrame.h"
#include "graphics/Background.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/GraphicsHooks.h"
#include "graphics/RenderStates.h"
#include "graphics/ScreenTiles.h"
#include "graphics/TextureCache.h"
#include "lua4/Lua4.h"
#include "platform/window/Window.h"
#include "script/BackgroundFunctions.h"
#include "script/ScriptHost.h"
#include "support/DeviceFixture.h"

namespace {

class BackgroundShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(devtest::SharedWindow(), nullptr);
        // A window of its own: this test resizes it.
        static void* own = platform::CreateNativeWindow("shell", false, 0, 0, 64, 64);
        window = own;
        ASSERT_NE(window, nullptr);
        platform::SetNativeWindowSize(window, 64, 64);
        mainWindow = window;
        InstallEngineHooks();
        background = Background{};
        old2dMode = 0;
    }
    void TearDown() override {
        ShutdownRenderDevice();
        background = Background{};
        old2dMode = 0;
        screen.Free();
        displayModeHooks = DisplayModeHooks{};
        frameClock.frameCount = 0;
    }
    // The window's device and console, ready for the shell's frames over the clear colour 3366CC.
    void ReadyForFrames() {
        SetDisplayMode(window, false);
        ASSERT_NE(renderDevice, nullptr);
        console->Init(64, 4096);
        // Left without a "Render", a script state would put the console into its error state.
        if (luaState) {
            ASSERT_EQ(lua4::DoString(luaState, "function Render() end"), 0);
        }
        frameClock.frameCount = 1;
        quitState = 0;
        background.SetClearColor(0xFF3366CC);
    }
    // The back buffer's pixel at the window's centre, without alpha.
    static uint32_t Centre() {
        Bitmap b;
        if (!renderDevice->LockBackBuffer(&b, false)) return 0u;
        uint32_t v = 0;
        std::memcpy(&v, b.level[0].pPixels + 32 * b.level[0].pitch + 32 * 4, 4);
        renderDevice->UnlockBackBuffer();
        return v & 0xFFFFFF;
    }
    static uint16_t RampStart() {
        void* pInterface = nullptr;
        if (!renderDevice->GetInterface(kInterfaceGammaControl, &pInterface)) return 0xFFFF;
        auto* pGamma = static_cast<GammaControl*>(pInterface);
        uint16_t ramp[768];
        pGamma->GetGammaRamp(ramp);
        pGamma->Release();
        return ramp[0];
    }
    void* window = nullptr;
    FrameDriver game;
};

TEST_F(BackgroundShellTest, BringUpSendsANeutralRampAndAModeChangeTheCurrentOne) {
    background.gammaFader.value[kGammaBrightness] = 0.5f;  // whatever the fader held before
    SetDisplayMode(window, false);
    ASSERT_NE(renderDevice, nullptr);
    EXPECT_EQ(background.gammaFader.value[kGammaBrightness], 0);
    EXPECT_EQ(background.gammaFader.dirty, 0);
    EXPECT_EQ(RampStart(), 0);

    background.SetGamma(0, 0.5f);
    background.UpdateGamma();
    EXPECT_EQ(RampStart(), 32767);
    ASSERT_TRUE(ChangeDisplayMode(-1, false, false));
    EXPECT_EQ(RampStart(), 32767);
}

// A mode change with more than 200 textures to bring back shows the game's load screen first: two frames, each
// with the scripts' waiting text drawn over it.
TEST_F(BackgroundShellTest, AModeChangeWithManyTexturesShowsTheLoadScreenFirst) {
    RegisterScriptFunctions();
    ReadyForFrames();
    ASSERT_EQ(lua4::DoString(luaState, "waits = 0 function C_DrawTextWait() waits = waits + 1 end"), 0);
    while (textureCache.entries.count <= 200)
        textureCache.Get(0, ("t" + std::to_string(textureCache.entries.count)).c_str());
    ASSERT_TRUE(ChangeDisplayMode(-1, false, false));
    EXPECT_EQ(GetScriptNumber("waits"), 2);
    textureCache.Clear();
    CloseScripting();
}

// The time a mode change takes is no frame time: the next frame starts from the timer's fresh values.
TEST_F(BackgroundShellTest, AModeChangeRestartsTheFrameTimer) {
    SetDisplayMode(window, false);
    ASSERT_NE(renderDevice, nullptr);
    frameClock.actFrameTime = 5;
    frameClock.renderFrameTime = 5;
    ASSERT_TRUE(ChangeDisplayMode(-1, false, false));
    EXPECT_FLOAT_EQ(static_cast<float>(frameClock.actFrameTime), 0.01f);
    EXPECT_FLOAT_EQ(static_cast<float>(frameClock.renderFrameTime), 0.1f);
}

TEST_F(BackgroundShellTest, TheFrameIsClearedOnlyWhereTheBackgroundLeavesIt) {
    ASSERT_NO_FATAL_FAILURE(ReadyForFrames());
    // Depth-blit mode with a picture: the target is left for the copy (which draws nothing here, the
    // camera shows no rectangle).
    old2dMode = 1;
    background.image.reset(NewBitmap(renderDevice->backBufferFormat, 1, 1));
    renderDevice->Clear(kClearTarget, 0xFF00FF00, 1, 0);
    RenderFrame(game);
    EXPECT_EQ(Centre(), 0x00FF00u);
    background.image.reset();
    RenderFrame(game);
    EXPECT_EQ(Centre(), 0x3366CCu);
    // A full-screen bitmap covers the target: only depth is cleared.
    std::unique_ptr<Bitmap, void (*)(void*)> shown(NewBitmap(renderDevice->backBufferFormat, 1, 1), FreeMemory);
    fullscreenBitmap = shown.get();
    EXPECT_EQ(background.FrameClearFlags(), uint32_t{kClearZBuffer});
    fullscreenBitmap = nullptr;
    EXPECT_NE(background.FrameClearFlags(), uint32_t{kClearZBuffer});
}

// The stencil shadows count up from 0 in every frame, and the depth-blit mode's pictures draw no stencil:
// a mark left by one frame's shadows must not darken the next frame, with or without a picture.
TEST_F(BackgroundShellTest, EveryDepthBlitFrameStartsFromAClearStencil) {
    ASSERT_NO_FATAL_FAILURE(ReadyForFrames());
    old2dMode = 1;
    // Black over the whole window through the stencil: blended away, marking it as a shadow does, or
    // darkening where it is marked, as the shadow overlay does.
    auto stencilQuad = [](uint32_t func, uint32_t pass, const char* blending) {
        SetBlendingString(blending);
        renderDevice->SetTexture(0, 0);
        renderDevice->SetRenderState(kRsStencilEnable, 1);
        renderDevice->SetRenderState(kRsStencilRef, 1);
        renderDevice->SetRenderState(kRsStencilMask, 0xFFFFFFFF);
        renderDevice->SetRenderState(kRsStencilWriteMask, 0xFFFFFFFF);
        renderDevice->SetRenderState(kRsStencilFunc, func);
        renderDevice->SetRenderState(kRsStencilPass, pass);
        const Vector3 corner{0, 0, 0};
        DrawQuad3D(&corner, 64, 64, 0xFF000000, nullptr);
        renderDevice->SetRenderState(kRsStencilEnable, 0);
        SetBlendingString("1 0");
    };
    // A first frame sets up the screen's projection, in which the quads cover the window.
    RenderFrame(game);
    for (const bool picture : {false, true}) {
        SCOPED_TRACE(picture ? "with a picture" : "without a picture");
        // With a picture the target is left for its copy, which draws nothing here.
        if (picture) background.image.reset(NewBitmap(renderDevice->backBufferFormat, 1, 1));
        renderDevice->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF00FF00, 1, 0);
        stencilQuad(kCmpAlways, kStencilIncr, "0 1");
        RenderFrame(game);
        const uint32_t before = Centre();
        EXPECT_EQ(before, picture ? 0x00FF00u : 0x3366CCu);
        stencilQuad(kCmpLessEqual, kStencilKeep, "1 0");
        EXPECT_EQ(Centre(), before);
        background.image.reset();
    }
}

// In a window a resize moves the tile grid and the scene camera to the new size; a full-screen mode keeps
// both as they are, whatever size the window system reports: the view a script set on the device stays.
TEST_F(BackgroundShellTest, AResizeMovesTheTileGridAndTheSceneCameraOnlyInAWindow) {
    for (const bool fullscreen : {false, true}) {
        SCOPED_TRACE(fullscreen ? "full screen" : "in a window");
        // The default mode, which the display offers (an earlier test may have asked for another).
        videoWidth = 1024;
        videoHeight = 768;
        videoBitDepth = 32;
        SetDisplayMode(window, fullscreen);
        ASSERT_NE(renderDevice, nullptr);
        ASSERT_EQ(renderDevice->mode >= 0, fullscreen);
        ASSERT_TRUE(screen.Init(16, 16));
        const int32_t width = renderDevice->width, height = renderDevice->height;
        const int32_t gridWidth = screen.width;
        // A scene camera at z = 10 looking down -z, and another view set on the device since.
        background.cs.pos = {0, 0, 10};
        background.cs.dir = {0, 0, -1};
        background.cs.up = {0, 1, 0};
        background.cs.fov = 60;
        background.cs.aspect = 0.75f;
        background.cs.zNear = 1;
        background.cs.zFar = 100;
        background.cs.sx = width + 32;
        background.cs.sy = height + 16;
        Vector3 elsewhere{5, 6, 7}, back{0, 0, 1}, up{0, 1, 0};
        renderDevice->SetView(&elsewhere, &back, &up);
        const Matrix4x3 before = renderDevice->view;
        if (!fullscreen) platform::SetNativeWindowSize(window, width + 32, height + 16);
        platform::WindowMessage message;
        message.kind = platform::WindowMessageKind::kSize;
        message.width = width + 32;
        message.height = height + 16;
        OnWindowMovedOrResized(message);
        const bool viewKept = (renderDevice->view.t - before.t).Length() < 1e-4f;
        if (fullscreen) {
            EXPECT_EQ(renderDevice->width, width);
            EXPECT_EQ(screen.width, gridWidth);
            EXPECT_TRUE(viewKept) << "the scene camera was applied again";
        } else {
            EXPECT_EQ(renderDevice->width, width + 32);
            EXPECT_EQ(screen.width, width + 32);
            EXPECT_EQ(screen.height, height + 16);
            EXPECT_EQ(background.cs.viewRight, width + 32);  // the camera was applied to the new size
            EXPECT_FALSE(viewKept);
        }
        ShutdownRenderDevice();
        screen.Free();
        background = Background{};
        platform::SetNativeWindowSize(window, width, height);
    }
}

}  // namespace
