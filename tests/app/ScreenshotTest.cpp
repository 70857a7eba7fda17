#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/AppShell.h"
#include "app/TarnMain.h"
#include "foundation/Console.h"
#include "foundation/FileStream.h"
#include "foundation/Memory.h"
#include "gameflow/GameFrame.h"
#include "graphics/Background.h"
#include "graphics/BitmapFile.h"
#include "graphics/BitmapOps.h"
#include "graphics/DisplayMode.h"
#include "support/DeviceFixture.h"

namespace {

namespace fs = std::filesystem;

// The frame is rendered through the real device, F12's request writes it as a TGA file in the game
// folder, and the file holds the frame's pixels.
TEST(ScreenshotTest, RequestedShotWritesTheFrameAsTga) {
    FrameDriver game;
    void* window = devtest::SharedWindow();
    ASSERT_NE(window, nullptr);
    mainWindow = window;
    videoWidth = videoHeight = devtest::kWindowSize;
    videoBitDepth = 32;
    SetDisplayMode(window, false);
    ASSERT_NE(renderDevice, nullptr);

    fs::path folder = fs::temp_directory_path() / ("veltrane-shot-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::path previous = fs::current_path();
    fs::current_path(folder);

    console->Init(64, 4096);
    background.SetClearColor(0xFF3366CC);
    frameClock.frameCount = 1;
    quitState = 0;
    screenshotName[0] = '\0';
    std::snprintf(screenshotName, sizeof screenshotName, "%s", NextScreenshotName("scr").c_str());
    screenshotRequested = true;
    PresentRenderedFrame(RenderFrame(game));
    EXPECT_FALSE(screenshotRequested);

    ASSERT_TRUE(fs::exists(folder / "scr_00001.tga"));
    Bitmap* pShot = LoadBitmapFile("scr_00001.tga");
    ASSERT_NE(pShot, nullptr);
    EXPECT_EQ(pShot->sx, static_cast<uint32_t>(renderDevice->width));
    EXPECT_EQ(pShot->sy, static_cast<uint32_t>(renderDevice->height));
    // Every pixel is the clear colour (the console is empty, nothing else is drawn).
    const uint8_t* pixel = pShot->level[0].pPixels;
    uint32_t bytes = pShot->format.bitsPerPixel / 8;
    ASSERT_GE(bytes, 3u);
    EXPECT_EQ(pixel[0], 0xCC);  // blue, green, red in the file's order
    EXPECT_EQ(pixel[1], 0x66);
    EXPECT_EQ(pixel[2], 0x33);
    FreeMemory(pShot);
    ASSERT_GT(console->NumLines(), 0);
    EXPECT_STREQ(console->Line(0), "Saved screenshot to scr_00001.tga");

    // A name that would leave the game folder is refused: nothing is written anywhere, and no shot is
    // announced.
    std::snprintf(screenshotName, sizeof screenshotName, "%s", "..\\outside");
    screenshotRequested = true;
    const int linesBefore = console->NumLines();
    PresentRenderedFrame(RenderFrame(game));
    EXPECT_FALSE(screenshotRequested);
    EXPECT_FALSE(fs::exists(folder.parent_path() / "outside.tga"));
    EXPECT_EQ(console->NumLines(), linesBefore);

    fs::current_path(previous);
    fs::remove_all(folder);
    ShutdownRenderDevice();
    frameClock.frameCount = 0;
}

}  // namespace
