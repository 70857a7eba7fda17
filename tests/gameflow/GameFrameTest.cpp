#include <filesystem>
#include <memory>
#include <string>

#include "audio/AviPlayer.h"
#include "collision/Area.h"
#include "collision/CDO.h"
#include "foundation/AppState.h"
#include "foundation/CommandLine.h"
#include "foundation/Console.h"
#include "foundation/FoundationHooks.h"
#include "foundation/InputFrame.h"
#include "foundation/KeyMap.h"
#include "foundation/Local.h"
#include "foundation/Random.h"
#include "gameflow/GameFrame.h"
#include "gameflow/GameManager.h"
#include "graphics/Background.h"
#include "graphics/ImageLibrary.h"
#include "gui/GuiManager.h"
#include "location/Location.h"
#include "script/BackgroundFunctions.h"
#include "script/ScriptErrorLog.h"
#include "script/ScriptHooks.h"
#include "script/ScriptHost.h"
#include "support/AviFixtures.h"
#include "support/DeviceScriptFixture.h"
#include "support/GameTexts.h"
#include "support/ImageFixtures.h"
#include "support/ScriptTestFixture.h"
#include "support/SyntheticInput.h"

TEST_F(ScriptTest, TheGameUpdateRunsUpdateThenTheTaskPass) {
    ASSERT_EQ(
        Run("log = \"\"\n"
            "function Update() log = log .. \"u\" end\n"
            "function T() while 1 do log = log .. \"t\" if strlen(log) > 3 then error(\"stop\") end NextTask() end end\n"
            "CreateTask(\"T\")\n"),
        0);
    FrameDriver().Update(InputFrame::Devices());
    FrameDriver().Update(InputFrame::Devices());
    EXPECT_EQ(console->GetState(), Console::kScriptError);
    FrameDriver().Update(InputFrame::Devices());  // nothing runs after a script error
    EXPECT_EQ(Global("log"), "utut");
}

// The error that stops the update reaches script_error.log once, whether the engine's reporter writes it or the
// game's own _ERRORMESSAGE takes it and writes nothing.
TEST_F(ScriptTest, TheErrorThatStopsTheUpdateIsInTheScriptErrorLogOnce) {
    struct Case {
        const char* script;
        const char* logged;
    } cases[] = {
        {"function _ERRORMESSAGE(m) caught = m end\n"
         "function Deeper(n) return Deeper(n + 1) + 1 end\n"
         "function Update() Deeper(0) end\n",
         "stack overflow"},
        {"function _ERRORMESSAGE(m) caught = m end\n"
         "function Update() end\n"
         "function T() NextTask() error(\"the task gave up\") end\n"
         "CreateTask(\"T\")\n",
         "the task gave up"},
        {"function Update() error(\"reported as ever\") end\n", "reported as ever"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        ScratchDirectory scratch;
        Console caseConsole;  // a script error leaves a console in its error state for good
        caseConsole.Init(256, 16384);
        console = &caseConsole;
        ASSERT_EQ(Run(c.script), 0);
        for (int frame = 0; frame < 3; ++frame) FrameDriver().Update(InputFrame::Devices());
        EXPECT_EQ(console->GetState(), Console::kScriptError);
        const std::string log = ScratchDirectory::Read("script_error.log");
        const size_t at = log.find(c.logged);
        EXPECT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.find(c.logged, at + 1), std::string::npos) << log;
        CloseScripting();
        FlushScriptErrorLog();
        caseConsole.Free();
        console = &testConsole;
        RegisterScriptFunctions();
    }
}

TEST_F(ScriptTest, GameInitGivesTheMainScriptTheCollisionObjectFunctions) {
    scriptHostHooks.functionGroups[kScriptGroupCollision] = CDOScriptFunctions();
    RegisterScriptFunctions();
    ScratchDirectory::Write("data/lua_scripts/_main.lua",
                            "state = CDOGetState(\"none\")\nknown = type(CDOLoad) == \"function\"\n");
    WriteGameTexts();
    GameInit();
    ExpectGlobals({{"state", "nil"}, {"known", "1"}});
    GameShutdown();
    scriptHostHooks.functionGroups[kScriptGroupCollision] = {};
}

// The start-up hands the command line's choices to the main script, reads the texts of the language, the
// key map of both configuration files and the random table.
TEST_F(ScriptTest, GameInitHandsTheCommandLineToTheScriptsAndReadsTextsKeysAndRandomTable) {
    WriteGameTexts("data/local/pl/");
    ScratchDirectory::Write("data/local/pl/strings.txt", "zor.gameTitle = \"Gra\"\n");
    ScratchDirectory::Write("data/config/config.txt",
                            "# keys\n(shortCutKeys (begin enter) (leave esc))\n(other (x f1))\n");
    ScratchDirectory::Write("data/local/pl/config.txt", "(shortCutKeys (leave f10))\n");
    ScratchDirectory::Write("data/config/random.bin", std::string(16, '\0'));
    ScratchDirectory::Write("mine.lua",
                            "ran = 1 names = format(\"%s|%s|%s|%s\", qz_config, qz_config_local, "
                            "tostring(qz_config_local2), qz_language)\n");
    const char* words[] = {"veltrane", "-CONFIG", "mine.lua", "-Lang", "pl", "-luamain", "mine.lua", "-config_local2"};
    SetCommandLine(8, words);
    GameInit();
    ExpectGlobals({{"ran", "1"}, {"names", "mine.lua|config_local.lua|nil|pl"}});
    EXPECT_STREQ(localTable.Get("zor.gameTitle", true), "Gra");
    EXPECT_EQ(localTable.Dir(), "data\\local\\pl\\");
    ASSERT_EQ(keyMap.Count(), 2);
    KeyBinding leave;
    ASSERT_NE(keyMap.Find(&leave, "LEAVE", false), nullptr);
    ASSERT_EQ(leave.Keys().size(), 1u);  // the language's file replaced the binding
    EXPECT_EQ(leave.Keys()[0], 10);
    EXPECT_EQ(randomTable.Count(), 4);
    EXPECT_TRUE(std::filesystem::is_directory("save")) << "the configuration's default save folder";
    // What shutdown lets go of: the portraits and balloons, and a video still open.
    faceImages.AddImage("data\\faces\\smith");
    balloonImages.AddImage("data\\balloons\\quest");
    std::filesystem::create_directories("data/video");
    ASSERT_TRUE(avifix::WriteAvi("data/video/left.avi", avifix::AviSpec{}));
    AviPlayer player;
    ASSERT_TRUE(player.Open("data\\video\\left.avi"));
    GameShutdown();
    EXPECT_EQ(keyMap.Count(), 0);
    EXPECT_EQ(languageCode, nullptr);
    EXPECT_EQ(faceImages.images.count, 0);
    EXPECT_EQ(balloonImages.images.count, 0);
    EXPECT_FALSE(player.file.IsOpen());

    // Without "-lang" the texts come from data\local itself and qz_language stays undefined; "-luamain"
    // as the last word runs no main script, not even the default one.
    WriteGameTexts();
    ScratchDirectory::Write("data/lua_scripts/_main.lua", "ran = 2\n");
    const char* bare[] = {"veltrane", "-luamain"};
    SetCommandLine(2, bare);
    ASSERT_EQ(Run("ran = nil qz_language = nil\n"), 0);
    GameInit();
    ExpectGlobals({{"ran", "nil"}, {"qz_language", "nil"}, {"qz_config", "config.lua"}});
    EXPECT_EQ(localTable.Dir(), "data\\local\\");
    GameShutdown();
}

// A full-screen bitmap replaces the scene: black around it, the picture centred.
TEST_F(DeviceScriptTest, TheFullScreenBitmapIsDrawnCentredOverBlack) {
    ScratchDirectory::Write("data/pic.bmp", fixtures::BmpFile(24, 3, 2, 0, {},
                                                              {{255, 255, 255, 0, 0, 0, 128, 128, 128},
                                                               {0, 0, 255, 0, 255, 0, 255, 0, 0}}));
    renderDevice->Clear(kClearTarget, 0xFF0000FF, 1.0f, 0);
    ASSERT_EQ(Run("b = LoadBitmap(\"data\\\\pic.bmp\") SetBkgBitmap(b)\n"), 0) << ErrorLog();
    ASSERT_NE(fullscreenBitmap, nullptr);
    FrameDriver().Render(InputFrame::Devices());
    const int x = (kSize - 3) / 2, y = (kSize - 2) / 2;
    EXPECT_EQ(Pixel(x, y), 0xFF0000u);
    EXPECT_EQ(Pixel(x, y + 1), 0xFFFFFFu);
    EXPECT_EQ(Pixel(x + 2, y + 1), 0x808080u);
    EXPECT_EQ(Pixel(0, 0), 0u);
    EXPECT_EQ(Pixel(kSize - 1, kSize - 1), 0u);
    ASSERT_EQ(Run("SetBkgBitmap(nil)\n"), 0);
    EXPECT_EQ(fullscreenBitmap, nullptr);
}

// With a location current the scene lies over the full-screen bitmap as over any background: the top margin
// hides the bitmap's upper row, the half-transparent fade tints its lower row.
TEST_F(DeviceScriptTest, TheSceneIsDrawnOverTheFullScreenBitmap) {
    ScratchDirectory::Write("data/pic.bmp", fixtures::BmpFile(24, 3, 2, 0, {},
                                                              {{255, 255, 255, 255, 255, 255, 255, 255, 255},
                                                               {0, 0, 255, 0, 0, 255, 0, 0, 255}}));
    ASSERT_EQ(Run("SetBkgBitmap(LoadBitmap(\"data\\\\pic.bmp\"))\n"), 0) << ErrorLog();
    const int x = (kSize - 3) / 2, y = (kSize - 2) / 2;  // red upper row at y, white lower row at y + 1
    Location location;
    Location* const previous = CurrentLocation();
    SetCurrentLocation(&location);
    background.SetMarginTop(y + 1);
    background.SetFade(0x8000FF00, 0);
    FrameDriver().Render(InputFrame::Devices());
    EXPECT_EQ(Pixel(x + 1, y), 0u) << "the margin over the bitmap's upper row";
    const uint32_t tinted = Pixel(x + 1, y + 1);
    const uint32_t red = tinted >> 16, green = (tinted >> 8) & 0xFF, blue = tinted & 0xFF;
    EXPECT_GT(green, 0xF0u) << std::hex << tinted;
    EXPECT_GT(red, 0x60u) << std::hex << tinted << ": the white row shows through the fade";
    EXPECT_LT(red, 0xA0u) << std::hex << tinted << ": the fade lies over the bitmap";
    EXPECT_EQ(red, blue);
    const uint32_t around = Pixel(0, kSize - 1);
    EXPECT_EQ(around & 0xFF00FFu, 0u) << std::hex << around << ": the fade over the black around the bitmap";
    EXPECT_NEAR(static_cast<int>(around >> 8), 0x80, 2) << std::hex << around;
    SetCurrentLocation(previous);
    background.SetFade(0, 0);
    background.SetMarginTop(0);
    ASSERT_EQ(Run("SetBkgBitmap(nil)\n"), 0);
}

// The scene's screen fade lies under what the script "Render" draws; a location drawing its own picture
// gets the scene without the script's drawing; with no location there is no fade.
TEST_F(DeviceScriptTest, TheScriptDrawsOverTheScreenFadeAndALocationsOwnPictureLeavesItOut) {
    ASSERT_EQ(Run("function Render()\n"
                  "    HUDBegin() DrawRectangle({x = 8, y = 8, z = 0}, 16, 16, RGBA(1, 0, 0)) HUDEnd()\n"
                  "end\n"),
              0)
        << ErrorLog();
    // y up in the overlay: the square covers screen rows kSize - 24 to kSize - 8.
    Location location;
    Location* const previous = CurrentLocation();
    SetCurrentLocation(&location);
    background.SetFade(0xFF00FF00, 0);
    FrameDriver().Render(InputFrame::Devices());
    EXPECT_EQ(Pixel(16, kSize - 16), 0xFF0000u) << "the script's square over the fade";
    EXPECT_EQ(Pixel(kSize - 2, 1), 0x00FF00u) << "the fade over the scene";

    location.Placed().mapImageMode = 1;
    renderDevice->Clear(kClearTarget, 0xFF0000FF, 1.0f, 0);
    FrameDriver().Render(InputFrame::Devices());
    EXPECT_EQ(Pixel(16, kSize - 16), 0x00FF00u) << "no script drawing in the location's own picture";
    location.Placed().mapImageMode = 0;

    SetCurrentLocation(nullptr);
    renderDevice->Clear(kClearTarget, 0xFF0000FF, 1.0f, 0);
    FrameDriver().Render(InputFrame::Devices());
    EXPECT_EQ(Pixel(16, kSize - 16), 0xFF0000u);
    EXPECT_NE(Pixel(kSize - 2, 1), 0x00FF00u) << "no fade without a location";
    SetCurrentLocation(previous);
    background.SetFade(0, 0);
}

// The windows and the cursor lie over the scene in screen pixels, whatever camera the scene was drawn with:
// a window whose bottom-left corner stands at (8, 8) of the 64 x 64 screen, the cursor's picture with its top
// left corner at the mouse.
TEST_F(DeviceScriptTest, WindowsAndTheCursorAreDrawnInScreenPixelsOverTheScene) {
    ASSERT_EQ(Run("function Render() end\n"), 0) << ErrorLog();
    for (const auto& [name, bgr] :
         {std::pair{"red", std::string("\x00\x00\xff", 3)}, {"green", std::string("\x00\xff\x00", 3)}}) {
        fixtures::Tga tga;
        tga.width = tga.height = 8;
        for (int i = 0; i < 64; ++i) tga.pixels += bgr;
        ScratchDirectory::Write(std::string("data/gui/") + name + ".tga", tga.Build());
    }
    ScratchDirectory::Write("data/gui/w.gui",
                            "(name w) (screenSize 64 64) (screenPos 8 8) (size 16 16)\n"
                            "(img (name fill) (pos 0 16) (size 16 16) (alpha 255) (def (fileName data\\gui\\red)))\n");
    ScratchDirectory::Write("data/gui/c.gui",
                            "(name c) (screenSize 64 64) (size 8 8)\n"
                            "(img (name normal) (pos 0 0) (size 8 8) (alpha 255)"
                            " (def (fileName data\\gui\\green)))\n");
    gui.Clear();
    gui.AssumeLaidOutFor(0, 0);
    gui.Init();
    GuiWindow* window = gui.CreateWindow("data\\gui\\w.gui", nullptr, false);
    ASSERT_NE(window, nullptr);
    gui.ShowWindow(window, true);
    gui.LoadCursors("data\\gui\\c.gui");
    gui.SetCursor("normal");
    gui.CursorWindow().MoveTo(40, 40);
    // The scene's camera is a perspective one looking down on the world from afar, as a location's is.
    background.cs.sx = background.cs.sy = kSize;
    background.cs.pos = {0, 300, -2000};
    background.cs.dir = {0, -0.3f, 1};
    Location location;
    Location* const previous = CurrentLocation();
    for (Location* current : {&location, static_cast<Location*>(nullptr)}) {
        SetCurrentLocation(current);
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        FrameDriver().Render(InputFrame::Devices());
        EXPECT_EQ(CountPixels(0xFF0000, 8, 40, 24, 56), 16 * 16) << (current ? "location" : "none");
        EXPECT_EQ(CountPixels(0xFF0000), 16 * 16);
        EXPECT_EQ(CountPixels(0x00FF00, 40, 40, 48, 48), 8 * 8) << "the cursor";
    }
    SetCurrentLocation(previous);
    gui.Clear();
}

// The load screen's hook runs in each of its frames, over the picture; a failing hook is ignored. Every
// frame is presented, none for zero frames.
TEST_F(DeviceScriptTest, TheLoadScreenRunsItsHookInEachFrameAndPresentsEach) {
    ASSERT_EQ(Run("n = 0\n"
                  "function Loading()\n"
                  "    n = n + 1\n"
                  "    HUDBegin() DrawRectangle({x = 8, y = 8, z = 0}, 16, 16, RGBA(1, 0, 0)) HUDEnd()\n"
                  "end\n"
                  "function Broken() error(\"no text\") end\n"),
              0)
        << ErrorLog();
    const unsigned char parity = framePresentedParity;
    ShowLoadScreen(nullptr, 0, "Loading");
    EXPECT_EQ(Global("n"), "0");
    EXPECT_EQ(framePresentedParity, parity);
    ShowLoadScreen(nullptr, 3, "Loading");
    EXPECT_EQ(Global("n"), "3");
    EXPECT_NE(framePresentedParity, parity) << "three frames presented";
    EXPECT_EQ(Pixel(16, kSize - 16), 0xFF0000u);
    EXPECT_EQ(Pixel(kSize - 2, 1), 0u);
    ShowLoadScreen(nullptr, 1, "Broken");
    ShowLoadScreen(nullptr, 1, "NoSuchHook");
    EXPECT_EQ(console->GetState(), Console::kClosed);
    EXPECT_EQ(Pixel(16, kSize - 16), 0u);
}

// The console open for typing lays a veil of 0xB4 black over the frame; after a script error the frame is
// black and nothing else is drawn.
TEST_F(DeviceScriptTest, TheOpenConsoleVeilsTheFrameAndAScriptErrorBlackensIt) {
    ASSERT_EQ(Run("function Render() end\n"), 0) << ErrorLog();
    background.SetClearColor(0xFFFFFFFF);
    cheatMode = 1;
    synthetic::Press(SDL_SCANCODE_TAB);
    keyboard.Update();
    console->HandleKeys(InputFrame::Devices());
    ASSERT_EQ(console->GetState(), Console::kTyping);
    renderDevice->Clear(kClearTarget, 0xFFFFFFFF, 1.0f, 0);
    FrameDriver().Render(InputFrame::Devices());
    // White under a veil of alpha 0xB4: 255 x (255 - 180) / 255.
    const uint32_t veiled = Pixel(kSize / 2, kSize / 2);
    for (int shift : {0, 8, 16}) EXPECT_NEAR(static_cast<int>((veiled >> shift) & 0xFF), 75, 2) << std::hex << veiled;
    EXPECT_EQ(Pixel(0, 0), veiled);
    EXPECT_EQ(Pixel(kSize - 1, kSize - 1), veiled);

    console->SetScriptError();
    renderDevice->Clear(kClearTarget, 0xFFFFFFFF, 1.0f, 0);
    FrameDriver().Render(InputFrame::Devices());
    EXPECT_EQ(Pixel(kSize / 2, kSize / 2), 0u);
    cheatMode = 0;
    keyboard.Reset();
    background.SetClearColor(0);
}

namespace {

class BlockEditorModeTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        keyboard.Reset();
        timerResets = 0;
        foundationHooks.resetFrameTimer = [] { ++timerResets; };
    }
    void TearDown() override {
        foundationHooks = FoundationHooks{};
        gameEditorMode = 0;
        cdoList.Clear();
        cdoFileName.clear();
        keyboard.Reset();
        FreeCommandLine();
        ScriptTest::TearDown();
    }

    // A key struck in the pass the game update then runs; what the editor says on standard error.
    static std::string StrikeAndUpdate(SDL_Scancode key) {
        synthetic::Press(key);
        keyboard.Update();
        testing::internal::CaptureStderr();
        FrameDriver().Update(InputFrame::Devices());
        keyboard.Update();
        return testing::internal::GetCapturedStderr();
    }

    static std::unique_ptr<CDO> Prism(const char* name) {
        auto object = std::make_unique<CDO>();
        Area* outline = object->GetOutline();
        const Vector3 c[3] = {{0, 0, 0}, {6, 0, 0}, {0, 0, -6}};
        for (int i = 0; i < 3; ++i) outline->AddEditEdge(c[i], c[(i + 1) % 3], false);
        outline->BuildPreview();
        EXPECT_TRUE(object->MakePrism());
        object->SetName(name);
        return object;
    }

    static inline int timerResets = 0;
};

}  // namespace

TEST_F(BlockEditorModeTest, F2SavesF3ReloadsEveryRecordAndTheScriptUpdateWaits) {
    ASSERT_EQ(Run("updates = 0\nfunction Update() updates = updates + 1 end\n"), 0);
    gameEditorMode = 2;
    cdoFileName = "data\\cdo.dat";
    cdoList.objects.push_back(Prism("gate"));
    cdoList.objects.push_back(Prism("wall"));
    cdoList.objects[0]->top[2].y = 14;  // edited in the editor
    cdoList.objects[1]->bottomCap = 1;

    EXPECT_NE(StrikeAndUpdate(SDL_SCANCODE_F2).find("Bryly: zapisano!"), std::string::npos);
    EXPECT_EQ(timerResets, 1);
    const std::string saved = ScratchDirectory::Read("data/cdo.dat");
    ASSERT_FALSE(saved.empty());

    // Later edits go; f3 brings back what was saved, models built.
    cdoList.objects[0]->top[2].y = 99;
    cdoList.objects.push_back(std::make_unique<CDO>());
    StrikeAndUpdate(SDL_SCANCODE_F3);
    ASSERT_EQ(cdoList.objects.size(), 2u);
    EXPECT_EQ(cdoList.objects[0]->top[2].y, 14);
    EXPECT_STREQ(cdoList.objects[1]->name, "wall");
    EXPECT_NE(cdoList.objects[1]->pColModel, nullptr);
    ASSERT_TRUE(SaveCDOFile("data\\again.dat", nullptr));
    EXPECT_EQ(ScratchDirectory::Read("data/again.dat"), saved);

    // A place the list cannot be written to.
    cdoFileName = "..\\outside.dat";
    EXPECT_NE(StrikeAndUpdate(SDL_SCANCODE_F2).find("Bryly: plik cdo.dat tylko do odczytu!"), std::string::npos);
    EXPECT_EQ(timerResets, 2);

    EXPECT_EQ(Global("updates"), "0");
    gameEditorMode = 0;
    FrameDriver().Update(InputFrame::Devices());
    EXPECT_EQ(Global("updates"), "1");
}

TEST_F(BlockEditorModeTest, TheCommandLineOptionEntersTheModeWithItsFile) {
    cdoList.objects.push_back(Prism("door"));
    ASSERT_TRUE(SaveCDOFile("data\\blocks.dat", nullptr));
    cdoList.Clear();
    ScratchDirectory::Write("data/lua_scripts/_main.lua", "");
    WriteGameTexts();
    const char* words[] = {"veltrane", "-window", "-cdoeditor", "data\\blocks.dat"};
    SetCommandLine(4, words);
    GameInit();
    EXPECT_TRUE(InBlockEditor());
    EXPECT_EQ(cdoFileName, "data\\blocks.dat");
    ASSERT_EQ(cdoList.objects.size(), 1u);
    EXPECT_STREQ(cdoList.objects[0]->name, "door");
    GameShutdown();
    EXPECT_FALSE(InBlockEditor());

    // Without a file the mode waits for the one the scripts load.
    const char* bare[] = {"veltrane", "-cdoeditor", "-window"};
    SetCommandLine(3, bare);
    GameInit();
    EXPECT_TRUE(InBlockEditor());
    EXPECT_TRUE(cdoFileName.empty());
    GameShutdown();
}
