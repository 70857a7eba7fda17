#include "graphics/DisplayMode.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "base/Letterbox.h"
#include "foundation/AppState.h"
#include "foundation/CommandLine.h"
#include "foundation/Exception.h"
#include "graphics/GraphicsHooks.h"
#include "graphics/Lights.h"
#include "graphics/TextureCache.h"
#include "support/CapturedLog.h"
#include "support/DeviceFixture.h"
#include "support/RecordingDevice.h"

namespace {

using devtest::RecordingDevice;

// The mip filter a hardware adapter asks for: linear between levels where the device offers it (not on a
// software rasterizer such as llvmpipe), else the nearest level.
std::string HardwareMipFilter(const RenderDevice& device) {
    return (device.textureFilterCaps & kTextureFilterCapsLinearMip) ? "tss 0 18=3" : "tss 0 18=2";
}

std::vector<std::string> HardwareDefaults(const RenderDevice& device) {
    return {"rs 26=1",       "tss 0 17=2", "tss 0 16=2", HardwareMipFilter(device),
            "tss 0 11=0",    "tss 1 1=1",  "tss 1 4=1",  "tss 0 2=2",
            "tss 0 3=0",     "tss 0 1=4",  "tss 0 5=2",  "tss 0 6=0",
            "tss 0 4=4",     "rs 22=2",    "rs 143=1",   "vb 338 32768 36",
            "vb 260 1024 24"};
}

class DisplayModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = devtest::SharedWindow();
        ASSERT_NE(window, nullptr);
        mainWindow = window;
        videoWidth = devtest::kWindowSize;
        videoHeight = devtest::kWindowSize;
        videoBitDepth = 32;
        videoFsaa = false;
        displayModeHooks = DisplayModeHooks{};
        hookCalls.clear();
        // Mode changes write the settings file: each test process keeps its own, as tests run in parallel.
        static const std::string settingsHome = [] {
            const char* base = std::getenv("XDG_CONFIG_HOME");
            return std::string(base ? base : "/tmp") + "/display-mode-" + std::to_string(getpid());
        }();
        setenv("XDG_CONFIG_HOME", settingsHome.c_str(), 1);
    }
    void TearDown() override {
        ShutdownRenderDevice();
        // Mode changes resize the shared window: later tests in this program draw into it as made.
        platform::SetNativeWindowSize(window, devtest::kWindowSize, devtest::kWindowSize);
        FreeCommandLine();
        displayModeHooks = DisplayModeHooks{};
    }

    // Brings the device up through a recorder.
    RecordingDevice* BringUp(bool fullscreen, bool refuseScaled = false) {
        RenderDevice* pReal = nullptr;
        CreateRenderDevice(&pReal);
        auto* pRecorder = new RecordingDevice(pReal);
        pRecorder->refuseScaled = refuseScaled;
        renderDevice = pRecorder;
        SetDisplayMode(window, fullscreen);
        return pRecorder;
    }

    // The frame point the window gives for a client point.
    std::pair<int, int> FramePoint(int x, int y) {
        platform::ClientToFramePoint(window, &x, &y);
        return {x, y};
    }

    static int32_t ModeIndex(uint32_t w, uint32_t h, uint32_t bits) {
        const AdapterInfo* a = renderDevice->pAdapter;
        for (uint32_t i = 0; i < a->numModes; ++i)
            if (a->modes[i].width == w && a->modes[i].height == h && a->modes[i].bitsPerPixel == bits)
                return static_cast<int32_t>(i);
        return -1;
    }

    void* window = nullptr;
    static inline std::vector<std::string> hookCalls;
};

TEST_F(DisplayModeTest, WindowedBringUpSendsTheDefaultStatesInOrder) {
    RecordingDevice* pDevice = BringUp(false);
    ASSERT_EQ(renderDevice, pDevice);
    ASSERT_NE(pDevice->pAdapter, nullptr);
    EXPECT_EQ(pDevice->pAdapter->level, kAdapterHardwareTnl);
    EXPECT_LT(pDevice->mode, 0);
    std::vector<std::string> expected = {"mode -1"};
    const std::vector<std::string> defaults = HardwareDefaults(*pDevice);
    expected.insert(expected.end(), defaults.begin(), defaults.end());
    EXPECT_EQ(pDevice->calls, expected);
    EXPECT_EQ(stencilShadows, 1);
    EXPECT_EQ(renderStateWord, kDefaultRenderStateWord);
    int32_t first = -1;
    EXPECT_NE(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, kVertexBuffer3DSize), nullptr);
    EXPECT_EQ(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, kVertexBuffer3DSize + 1), nullptr);
    EXPECT_NE(renderDevice->LockVertexBuffer(vertexBuffer2D, &first, kVertexBuffer2DSize), nullptr);

    // A second bring-up reuses the device.
    SetDisplayMode(window, false);
    EXPECT_EQ(renderDevice, pDevice);
    EXPECT_EQ(pDevice->calls.size(), 2 * expected.size());

    ShutdownRenderDevice();
    EXPECT_EQ(renderDevice, nullptr);
    EXPECT_EQ(vertexBuffer3D, 0u);
    EXPECT_EQ(vertexBuffer2D, 0u);
}

TEST_F(DisplayModeTest, OptionsChooseTheAdapterLevel) {
    struct Case {
        std::vector<const char*> words;
        int level;
    } cases[] = {{{"veltrane"}, 2},
                 {{"veltrane", "-nohwt&l"}, 1},
                 {{"veltrane", "-NOHW"}, 0},
                 {{"veltrane", "-nohw", "-nohwt&l"}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.size());
        SetCommandLine(static_cast<int>(c.words.size()), c.words.data());
        RecordingDevice* pDevice = BringUp(false);
        EXPECT_EQ(pDevice->pAdapter->level, c.level);
        // A software adapter gets no dithering and point sampling.
        const char* dither = c.level == 0 ? "rs 26=0" : "rs 26=1";
        const std::string mip = c.level == 0 ? "tss 0 18=2" : HardwareMipFilter(*pDevice);
        EXPECT_EQ(pDevice->calls.at(1), dither);
        EXPECT_EQ(pDevice->calls.at(4), mip);
        ShutdownRenderDevice();
        FreeCommandLine();
    }
}

TEST_F(DisplayModeTest, FullScreenBringUpSetsTheModeAndHidesTheCursor) {
    videoWidth = 800;
    videoHeight = 600;
    RecordingDevice* pDevice = BringUp(true);
    EXPECT_EQ(pDevice->width, 800);
    EXPECT_EQ(pDevice->height, 600);
    ASSERT_GE(pDevice->mode, 0);
    EXPECT_EQ(pDevice->pAdapter->modes[pDevice->mode].width, 800u);
    EXPECT_FALSE(cursorShown);
    ShutdownRenderDevice();
    EXPECT_TRUE(cursorShown);
}

// A full-screen mode the display does not offer is shown scaled on the desktop's full screen, and the
// window gives mouse positions in the mode's pixels; where the window system will not give the desktop's
// full screen either, the mode gets a centred window. The log says which and why; the settings keep what
// the player chose.
TEST_F(DisplayModeTest, AModeTheDisplayLacksIsShownScaledElseInAWindow) {
    ASSERT_TRUE(WriteVideoSettings(1234, 567, 32, 0));
    videoWidth = 1234;
    videoHeight = 567;
    {
        CapturedLog log;
        RecordingDevice* pDevice = BringUp(true);
        ASSERT_FALSE(pDevice->calls.empty());
        EXPECT_EQ(pDevice->calls[0], "scaled 1234x567");  // no mode of the list was tried: none has that size
        EXPECT_EQ(pDevice->scaled, 1);
        EXPECT_EQ(pDevice->mode, -1);
        EXPECT_EQ(pDevice->width, 1234);
        EXPECT_EQ(pDevice->height, 567);
        EXPECT_FALSE(cursorShown);
        EXPECT_NE(log.written.find("SetDisplayMode() : full screen 1234x567 cannot be set (the display offers no "
                                   "such mode): shown scaled on the desktop's full screen"),
                  std::string::npos)
            << log.written;
        int w = 0, h = 0;
        SDL_GetWindowSize(static_cast<SDL_Window*>(window), &w, &h);
        // The frame is wider than the window: bars above and below, which give the frame's edge rows.
        const int step = 1234 / w + 1;  // frame pixels per window pixel, at most
        const auto [topX, topY] = FramePoint(w / 2, 0);
        const auto [bottomX, bottomY] = FramePoint(w - 1, h - 1);
        const auto [cx, cy] = FramePoint(w / 2, h / 2);
        EXPECT_EQ(topY, 0);
        EXPECT_EQ(bottomY, 566);
        EXPECT_NEAR(bottomX, 1233, step);
        EXPECT_NEAR(topX, 617, step);
        EXPECT_NEAR(cx, 617, step);
        EXPECT_NEAR(cy, 283, step);
        ShutdownRenderDevice();
        EXPECT_EQ(FramePoint(w - 1, h - 1), std::make_pair(w - 1, h - 1));  // the window's own pixels again
    }
    {
        CapturedLog log;
        RecordingDevice* pDevice = BringUp(true, true);
        // Every adapter level was asked for the scaled frame, then the first for a window.
        const std::vector<std::string> expected = {"scaled 1234x567", "scaled 1234x567", "scaled 1234x567", "mode -1"};
        ASSERT_GE(pDevice->calls.size(), expected.size());
        EXPECT_EQ(std::vector<std::string>(pDevice->calls.begin(), pDevice->calls.begin() + 4), expected);
        EXPECT_EQ(pDevice->scaled, 0);
        EXPECT_TRUE(cursorShown);
        EXPECT_NE(log.written.find("SetDisplayMode() : full screen 1234x567 cannot be set (the display offers no "
                                   "such mode), nor the desktop's full screen: running in a window"),
                  std::string::npos)
            << log.written;
        auto* pWindow = static_cast<SDL_Window*>(window);
        EXPECT_EQ(SDL_GetWindowFlags(pWindow) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_BORDERLESS), 0u);
        int w = 0, h = 0;
        SDL_GetWindowSize(pWindow, &w, &h);
        EXPECT_EQ(w, 1234);
        EXPECT_EQ(h, 567);
        EXPECT_EQ(FramePoint(1000, 500), std::make_pair(1000, 500));
    }
    int w = 0, h = 0, bits = 0, fsaa = -1;
    ASSERT_TRUE(ReadVideoSettings(&w, &h, &bits, &fsaa));
    EXPECT_EQ(w, 1234);
    EXPECT_EQ(h, 567);
}

// "Could not set video mode." stays for a start where no window of any kind can be had.
TEST_F(DisplayModeTest, NoWindowOfAnyKindIsFatal) {
    try {
        RenderDevice* pReal = nullptr;
        CreateRenderDevice(&pReal);
        renderDevice = new RecordingDevice(pReal);
        SetDisplayMode(nullptr, true);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.message, "Could not set video mode.");
    }
}

// A change that keeps the window (mode -1, here switching antialiasing on) keeps a scaled frame at its
// size, and the settings get that size, not the desktop's; a mode of the list leaves it.
TEST_F(DisplayModeTest, AScaledFrameStaysThroughAChangeThatKeepsTheWindow) {
    videoWidth = 1234;
    videoHeight = 567;
    RecordingDevice* pDevice = BringUp(true);
    ASSERT_EQ(pDevice->scaled, 1);
    ASSERT_TRUE(ChangeDisplayMode(-1, true, false));
    EXPECT_EQ(pDevice->scaled, 1);
    EXPECT_EQ(pDevice->width, 1234);
    EXPECT_NE(pDevice->rasterCaps & kRasterCapsAntialiasSortIndependent, 0u);
    int w = 0, h = 0, bits = 0, fsaa = -1;
    ASSERT_TRUE(ReadVideoSettings(&w, &h, &bits, &fsaa));
    EXPECT_EQ(w, 1234);
    EXPECT_EQ(h, 567);
    EXPECT_EQ(fsaa, 1);

    ASSERT_TRUE(ChangeDisplayMode(ModeIndex(640, 480, 32), false, false));
    EXPECT_EQ(pDevice->scaled, 0);
    EXPECT_EQ(pDevice->width, 640);
    // Full screen, the mode's frame is shown fitted to the size the system gave the window (pixel for pixel
    // when it is the mode's): points follow that, not the scaled frame left behind.
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window), &windowWidth, &windowHeight);
    int x = 20, y = 30;
    AreaToFrame(FitLetterbox(640, 480, windowWidth, windowHeight), &x, &y);
    EXPECT_EQ(FramePoint(20, 30), std::make_pair(x, y));
}

TEST_F(DisplayModeTest, FindDisplayModeByLevelSizeAndDepth) {
    DisplayModeInfo tnlModes[] = {{800, 600, 16}, {640, 480, 16}, {640, 480, 32}};
    DisplayModeInfo hwModes[] = {{1024, 768, 32}};
    AdapterInfo software{nullptr, "soft", kAdapterSoftware, 1, 0, nullptr};
    AdapterInfo hardware{&software, "hw", kAdapterHardware, 1, 1, hwModes};
    AdapterInfo tnl{&hardware, "tnl", kAdapterHardwareTnl, 0, 3, tnlModes};
    RenderDevice* pDevice = nullptr;
    CreateRenderDevice(&pDevice);
    pDevice->pAdapterList = &tnl;
    struct Case {
        bool fullscreen;
        int8_t level;
        uint32_t w, h;
        uint8_t bits;
        bool found;
        const AdapterInfo* adapter;
        int32_t mode;
    } cases[] = {
        {true, 2, 640, 480, 0, true, &tnl, 1},  // depth 0: the first of that size
        {true, 2, 640, 480, 32, true, &tnl, 2},
        {true, 2, 1024, 768, 32, false, nullptr, -1},  // only the level-1 adapter has it
        {true, 1, 1024, 768, 32, true, &hardware, 0},
        {false, 2, 640, 480, 32, false, nullptr, -1},  // cannot render into a window
        {false, 1, 640, 480, 32, true, &hardware, -1},
        {false, 0, 0, 0, 0, true, &software, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fullscreen << " " << int{c.level} << " " << c.w);
        AdapterInfo* pAdapter = &software;
        int32_t mode = 99;
        EXPECT_EQ(FindDisplayMode(pDevice, c.fullscreen, c.level, &pAdapter, &mode, c.w, c.h, c.bits), c.found);
        EXPECT_EQ(pAdapter, c.adapter);
        EXPECT_EQ(mode, c.mode);
    }
    pDevice->Release();
}

TEST_F(DisplayModeTest, FindBestDisplayMode) {
    uint32_t w = 640, h = 480;
    int32_t bits = 32;
    EXPECT_EQ(FindBestDisplayMode(&w, &h, &bits), -1);  // no device

    RenderDevice* pDevice = nullptr;
    CreateRenderDevice(&pDevice);
    renderDevice = pDevice;
    struct Case {
        std::vector<DisplayModeInfo> modes;
        uint32_t w, h;
        int32_t bits;
        int32_t best;
    } cases[] = {
        {{{800, 600, 16}, {640, 480, 16}, {640, 480, 32}}, 640, 480, 32, 2},
        {{{1024, 768, 32}, {1280, 600, 32}}, 640, 480, 32, 1},  // the smaller height wins
        {{{640, 480, 32}, {640, 480, 16}}, 640, 480, 16, 1},
        {{{640, 480, 16}, {640, 480, 32}}, 640, 480, 24, 0},  // equally near: the first stays
        {{{320, 240, 32}, {640, 400, 32}}, 640, 480, 32, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.best);
        AdapterInfo adapter{nullptr,
                            "a",
                            kAdapterHardwareTnl,
                            1,
                            static_cast<uint32_t>(c.modes.size()),
                            const_cast<DisplayModeInfo*>(c.modes.data())};
        pDevice->pAdapter = &adapter;
        w = c.w;
        h = c.h;
        bits = c.bits;
        EXPECT_EQ(FindBestDisplayMode(&w, &h, &bits), c.best);
        if (c.best >= 0) {
            EXPECT_EQ(w, c.modes[c.best].width);
            EXPECT_EQ(h, c.modes[c.best].height);
            EXPECT_EQ(bits, static_cast<int32_t>(c.modes[c.best].bitsPerPixel));
        } else {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
            EXPECT_EQ(bits, c.bits);
        }
    }
    pDevice->pAdapter = nullptr;
    pDevice->Release();
    renderDevice = nullptr;
}

TEST_F(DisplayModeTest, ChangeDisplayModeSwitchesAndStoresTheMode) {
    EXPECT_FALSE(ChangeDisplayMode(0, false, false));  // before bring-up
    EXPECT_EQ(videoWidth, devtest::kWindowSize);

    videoWidth = 800;
    videoHeight = 600;
    RecordingDevice* pDevice = BringUp(true);
    int32_t mode = ModeIndex(640, 480, 32);
    ASSERT_GE(mode, 0);
    pDevice->calls.clear();
    displayModeChanged = false;
    framePresentedParity = 1;
    static int presents;
    presents = 0;
    displayModeHooks.presentFrame = [](bool) { ++presents; };
    ASSERT_TRUE(ChangeDisplayMode(mode, false, false));
    EXPECT_EQ(presents, 1);  // an odd frame count is evened out before the switch
    EXPECT_EQ(videoWidth, 640);
    EXPECT_EQ(videoHeight, 480);
    EXPECT_EQ(videoBitDepth, 32);
    EXPECT_EQ(pDevice->width, 640);
    EXPECT_TRUE(displayModeChanged);
    EXPECT_EQ(framePresentedParity, 0);
    int w = 0, h = 0, bits = 0, fsaa = -1;
    ASSERT_TRUE(ReadVideoSettings(&w, &h, &bits, &fsaa));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(bits, 32);
    EXPECT_EQ(fsaa, 0);
    // The mode set, then the default states and fresh vertex buffers again.
    std::vector<std::string> expected = {"mode " + std::to_string(mode)};
    const std::vector<std::string> defaults = HardwareDefaults(*pDevice);
    expected.insert(expected.end(), defaults.begin(), defaults.end());
    EXPECT_EQ(pDevice->calls, expected);
    int32_t first = 0;
    EXPECT_NE(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, 3), nullptr);
}

// "-fsaa 1" and the settings' fsaa: the mode asks for antialiasing and the default states turn it on; a
// change at run time switches it either way.
TEST_F(DisplayModeTest, FullScreenAntialiasingFollowsTheSetting) {
    videoFsaa = true;
    RecordingDevice* pDevice = BringUp(false);
    EXPECT_NE(pDevice->rasterCaps & kRasterCapsAntialiasSortIndependent, 0u);
    ASSERT_GE(pDevice->calls.size(), 2u);
    EXPECT_EQ(pDevice->calls[1], "rs 2=2");
    pDevice->calls.clear();
    ASSERT_TRUE(ChangeDisplayMode(-1, false, false));
    EXPECT_EQ(pDevice->rasterCaps & kRasterCapsAntialiasSortIndependent, 0u);
    EXPECT_EQ(pDevice->calls[1], HardwareDefaults(*pDevice)[0]);
    int w = 0, h = 0, bits = 0, fsaa = -1;
    ASSERT_TRUE(ReadVideoSettings(&w, &h, &bits, &fsaa));
    EXPECT_EQ(fsaa, 0);
    pDevice->calls.clear();
    ASSERT_TRUE(ChangeDisplayMode(-1, true, false));
    EXPECT_NE(pDevice->rasterCaps & kRasterCapsAntialiasSortIndependent, 0u);
    EXPECT_EQ(pDevice->calls[1], "rs 2=2");
}

// A refused mode is reported, and the device, the settings and the vertex buffers stay as they were.
TEST_F(DisplayModeTest, RefusedModeChangesNothing) {
    videoWidth = 800;
    videoHeight = 600;
    BringUp(true);
    uint32_t oldBuffer = vertexBuffer3D;
    ASSERT_TRUE(WriteVideoSettings(800, 600, 32, 0));
    displayModeChanged = false;
    EXPECT_FALSE(ChangeDisplayMode(9999, true, true));
    EXPECT_EQ(videoWidth, 800);
    EXPECT_EQ(videoHeight, 600);
    EXPECT_FALSE(videoFsaa);
    EXPECT_FALSE(displayModeChanged);
    EXPECT_EQ(renderDevice->width, 800);
    EXPECT_EQ(vertexBuffer3D, oldBuffer);
    int32_t first = 0;
    EXPECT_NE(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, 3), nullptr);
    int w = 0, h = 0, bits = 0, fsaa = -1;
    ASSERT_TRUE(ReadVideoSettings(&w, &h, &bits, &fsaa));
    EXPECT_EQ(w, 800);
}

// A change that is not to be remembered (a video's mode and the way back from it) sets the mode and leaves the
// settings as they were; an ordinary change writes the mode set.
TEST_F(DisplayModeTest, OnlyARememberedChangeWritesTheSettings) {
    videoWidth = 800;
    videoHeight = 600;
    BringUp(true);
    ASSERT_TRUE(WriteVideoSettings(800, 600, 32, 0));
    const int32_t small = ModeIndex(640, 480, 32);
    ASSERT_GE(small, 0);
    struct Case {
        bool remember;
        int settingsWidth;
    } cases[] = {{false, 800}, {true, 640}};
    for (const Case& c : cases) {
        ASSERT_TRUE(ChangeDisplayMode(small, false, false, c.remember));
        EXPECT_EQ(videoWidth, 640);
        int w = 0, h = 0, bits = 0, fsaa = -1;
        ASSERT_TRUE(ReadVideoSettings(&w, &h, &bits, &fsaa));
        EXPECT_EQ(w, c.settingsWidth) << c.remember;
    }
}

// A reload gives the texture cache the new device and has it load its textures again, and empties the
// game's lights; any change shows the load screen first when more than 200 textures are cached.
TEST_F(DisplayModeTest, ReloadFollowsTheDisplayAndAnyChangeShowsTheLoadScreenAboveTwoHundredTextures) {
    videoWidth = 800;
    videoHeight = 600;
    BringUp(true);
    displayModeHooks.showLoadScreen = [] { hookCalls.push_back("load screen"); };
    displayModeHooks.locationModeChanged = [] { hookCalls.push_back("location"); };
    displayModeHooks.requestTimerReset = [] { hookCalls.push_back("timer"); };
    int32_t mode = ModeIndex(640, 480, 32);
    struct Case {
        int textures;
        bool reload;
        std::vector<std::string> expected;
    } cases[] = {
        {200, true, {"location", "timer"}},
        {201, true, {"load screen", "location", "timer"}},
        {500, false, {"load screen", "timer"}},
    };
    // Entries without files: a reload queues them again and finds nothing, so the handle the first one
    // holds is gone afterwards (it is no real texture, and is never released).
    constexpr uint32_t kStaleHandle = 0x7FFF0000u;
    DeviceLight light;
    FillPointLight(&light, {0, 0, 0}, 0xFFFFFFFF, 100, 0, 1, 0.75f, 0.4f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textures);
        while (textureCache.entries.count < c.textures)
            textureCache.Get(0, ("t" + std::to_string(textureCache.entries.count)).c_str());
        TextureEntry* first = static_cast<TextureEntry*>(textureCache.entries[0]);
        first->texture = kStaleHandle;
        textureCache.pDevice = nullptr;
        lightManager.Reset();
        lightManager.Add(&light, 0);
        hookCalls.clear();
        ASSERT_TRUE(ChangeDisplayMode(mode, false, c.reload));
        EXPECT_EQ(hookCalls, c.expected);
        EXPECT_EQ(textureCache.pDevice, renderDevice);
        EXPECT_EQ(first->texture, c.reload ? 0u : kStaleHandle);
        EXPECT_EQ(lightManager.NumLights(), c.reload ? 0 : 1);
        first->texture = 0;
    }
    lightManager.Reset();
}

// The caps of lights the game's configuration set hold through a change of the display mode: the location's
// lights come back under them, not under the device's own count.
TEST_F(DisplayModeTest, AChangeKeepsTheLightCapsTheGameSet) {
    BringUp(true);
    const int device = static_cast<int>(std::min<uint32_t>(renderDevice->maxActiveLights, 8));
    ASSERT_GT(device, 2);
    const int32_t mode = ModeIndex(640, 480, 32);
    struct Case {
        int withDynamic, withoutDynamic;
        bool dynamicOn, reload;
        int expected;
    } cases[] = {
        {0, 0, true, true, 0},
        {2, 1, true, true, std::min(2, device)},
        {2, 1, false, true, std::min(1, device)},
        {20, 20, true, true, device},
        {0, 0, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.withDynamic << " " << c.withoutDynamic << " " << c.dynamicOn);
        lightManager.Reset();
        lightManager.SetMaxLights(c.withDynamic, c.withoutDynamic);
        lightManager.EnableDynamic(c.dynamicOn);
        ASSERT_TRUE(ChangeDisplayMode(mode, false, c.reload));
        EXPECT_EQ(lightManager.MaxActive(), c.expected);
        EXPECT_EQ(lightManager.DynamicOff(), !c.dynamicOn);
    }
    lightManager.EnableDynamic(true);
    lightManager.Reset();
}

}  // namespace
