/*
 * Drives the free functions GameInit, GameUpdate, GameRenderFrame and GameShutdown directly, with
 * small scripts as input, and judges them by script globals, console state and rendered pixels.
 */
#include "foundation/Console.h"
#include "gameflow/GameHooks.h"
#include "script/BackgroundFunctions.h"
#include "support/DeviceScriptFixture.h"
#include "support/ImageFixtures.h"
#include "support/ScriptTestFixture.h"

TEST_F(ScriptTest, GameUpdateRunsUpdateThenTheTaskPass) {
    ASSERT_EQ(
        Run("log = \"\"\n"
            "function Update() log = log .. \"u\" end\n"
            "function T() while 1 do log = log .. \"t\" if strlen(log) > 3 then error(\"stop\") end NextTask() end end\n"
            "CreateTask(\"T\")\n"),
        0);
    // The first update makes the log "ut"; the second makes it "utut", whose length 4 exceeds 3,
    // so the task raises its error.
    GameUpdate();
    GameUpdate();
    EXPECT_EQ(console->GetState(), Console::kScriptError);
    GameUpdate();  // nothing runs after a script error
    EXPECT_EQ(Global("log"), "utut");
}

TEST_F(ScriptTest, GameInitGivesTheMainScriptTheCollisionObjectFunctions) {
    // Must exist before GameInit, which runs it as the main script.
    ScratchDirectory::Write("data/lua_scripts/_main.lua",
                            "state = CDOGetState(\"none\")\nknown = type(CDOLoad) == \"function\"\n");
    GameInit();
    ExpectGlobals({{"state", "nil"}, {"known", "1"}});
    GameShutdown();
}

// A full-screen bitmap replaces the scene: black around it, the picture centred.
TEST_F(DeviceScriptTest, TheFullScreenBitmapIsDrawnCentredOverBlack) {
    // Rows are stored bottom up in BGR order, so the second one, starting with red, appears on
    // top.
    ScratchDirectory::Write("data/pic.bmp", fixtures::BmpFile(24, 3, 2, 0, {},
                                                              {{255, 255, 255, 0, 0, 0, 128, 128, 128},
                                                               {0, 0, 255, 0, 255, 0, 255, 0, 0}}));
    // Starting from blue shows that the black corners come from the frame itself.
    renderDevice->Clear(kClearTarget, 0xFF0000FF, 1.0f, 0);
    ASSERT_EQ(Run("b = LoadBitmap(\"data\\\\pic.bmp\") SetBkgBitmap(b)\n"), 0) << ErrorLog();
    ASSERT_NE(fullscreenBitmap, nullptr);
    GameRenderFrame();
    // Integer division rounds down: a 64-pixel screen gives x = 30, y = 31.
    const int x = (kSize - 3) / 2, y = (kSize - 2) / 2;
    EXPECT_EQ(Pixel(x, y), 0xFF0000u);
    EXPECT_EQ(Pixel(x, y + 1), 0xFFFFFFu);
    EXPECT_EQ(Pixel(x + 2, y + 1), 0x808080u);
    EXPECT_EQ(Pixel(0, 0), 0u);
    EXPECT_EQ(Pixel(kSize - 1, kSize - 1), 0u);
    ASSERT_EQ(Run("SetBkgBitmap(nil)\n"), 0);
    EXPECT_EQ(fullscreenBitmap, nullptr);
}
