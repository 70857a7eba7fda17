#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

#include "ProgramRun.h"
#include "foundation/Memory.h"
#include "graphics/BitmapFile.h"
#include "graphics/BitmapOps.h"
#include "support/GameTexts.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"

namespace {

// The game's script draws a red rectangle and a blue triangle in overlay coordinates (y up), saves the
// screen on its third frame and ends the program.
const char* const kDrawingGame = R"(
frames = 0
function Update() end
function Render()
    frames = frames + 1
    HUDBegin()
    DrawRectangle({x = 20, y = 20, z = 0}, 100, 50, RGBA(1, 0, 0))
    DrawTriangle({x = 200, y = 150, z = 0}, {x = 300, y = 150, z = 0}, {x = 200, y = 230, z = 0}, RGBA(0, 0, 1))
    HUDEnd()
    if frames == 3 then
        SaveBitmap("shot.tga", GetScreenBitmap())
        Exit()
    end
end
)";

TEST(DrawProgramTest, AScriptDrawsSavesTheScreenAndEndsTheProgram) {
    const std::filesystem::path program = VeltraneProgram();
    ScratchDirectory game;
    ScratchDirectory::Write("data/lua_scripts/_main.lua", kDrawingGame);
    WriteGameTexts();
    // Nothing signals the program: it has to end by itself.
    ProgramRun run = RunProgram(
        program, {"-window", "-size", "320", "240"}, {}, SIGTERM,
        [](const std::string&, std::chrono::duration<double>) { return false; }, std::chrono::seconds(20));
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_FALSE(std::filesystem::exists("script_error.log")) << ScratchDirectory::Read("script_error.log");
    EXPECT_EQ(run.output.find("Message:"), std::string::npos) << run.output;

    ASSERT_TRUE(std::filesystem::exists("shot.tga")) << run.output;
    std::unique_ptr<Bitmap, void (*)(Bitmap*)> shot(LoadBitmapFile("shot.tga"), [](Bitmap* p) { FreeMemory(p); });
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->sx, 320u);
    ASSERT_EQ(shot->sy, 240u);
    std::unique_ptr<Bitmap, void (*)(Bitmap*)> rgb(ConvertBitmap(shot.get(), kPixelFormatRgb32, 0, 0),
                                                   [](Bitmap* p) { FreeMemory(p); });
    ASSERT_TRUE(rgb);
    auto at = [&](uint32_t x, uint32_t y) { return fixtures::PixelAt(*rgb, x, y) & 0xFFFFFF; };
    // The rectangle covers overlay rows 20..70: file rows 170..220 from the top.
    EXPECT_EQ(at(70, 195), 0xFF0000u);
    EXPECT_EQ(at(21, 219), 0xFF0000u);
    EXPECT_EQ(at(70, 165), 0u);
    EXPECT_EQ(at(70, 225), 0u);
    // The triangle's right angle is at overlay (200, 150): file row 90, its tip above at row 10.
    EXPECT_EQ(at(210, 85), 0x0000FFu);
    EXPECT_EQ(at(202, 15), 0x0000FFu);
    EXPECT_EQ(at(290, 20), 0u);  // beyond the hypotenuse
    EXPECT_EQ(at(250, 100), 0u);
}

}  // namespace
