#pragma once
// GUI windows loaded from files the test writes, updated with synthetic SDL input through the engine's
// keyboard and mouse, drawn by the real device on the shared hidden window and read back. Script handlers
// append their calls to the global "log" as event(name,over,buttons);

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "foundation/FrameClock.h"
#include "foundation/Keyboard.h"
#include "foundation/Local.h"
#include "foundation/Mouse.h"
#include "graphics/Font.h"
#include "graphics/RenderStates.h"
#include "gui/GuiManager.h"
#include "gui/GuiWindow.h"
#include "gui_game/GuiGameKinds.h"
#include "gui_kit/GuiImage.h"
#include "gui_kit/GuiInputFrame.h"
#include "support/DeviceScriptFixture.h"
#include "support/FontFixtures.h"
#include "support/ImageFixtures.h"
#include "support/SyntheticInput.h"

class GuiTest : public DeviceScriptTest {
protected:
    void SetUp() override {
        DeviceScriptTest::SetUp();
        // As the game does at start-up: the game's kinds of GUI objects and windows can be made.
        RegisterGuiGameKinds();
        ResetGuiTextureFilter();
        renderDevice->SetRenderState(kRsLighting, 0);
        mouse.Reset();
        mouse.pendingButtons = mouse.buttons = 0;
        // Off every window: a test's mouse starts where no earlier test left it.
        mouse.x = mouse.pendingX = 10 * kSize;
        mouse.y = mouse.pendingY = 10 * kSize;
        keyboard.Reset();
        gui.InjectMouseEdges(0);
        gui.DragPicture(nullptr);
        frameClock.actFrameTime = 0.05;
        previousFont = cFont;
        cFont = nullptr;
    }
    void TearDown() override {
        window.reset();
        cFont = previousFont;
        font.reset();
        localTable.Clear();
        DeviceScriptTest::TearDown();
    }

    // The handlers every test may name: each logs its event with its three arguments.
    void DefineLoggingHandlers() {
        ASSERT_EQ(Run("log = ''\n"
                      "function L(e, n, o, b) log = log .. e .. '(' .. tostring(n) .. ',' .. tostring(o) .. ',' .."
                      " tostring(b) .. ');' end\n"
                      "function onChangeOver(n, o, b) L('change', n, o, b) end\n"
                      "function onOver(n, o, b) L('over', n, o, b) end\n"
                      "function onDown(n, o, b) L('down', n, o, b) end\n"
                      "function onUp(n, o, b) L('up', n, o, b) end\n"
                      "function onClick(n, o, b) L('click', n, o, b) end\n"
                      "function onRDown(n, o, b) L('rdown', n, o, b) end\n"
                      "function onRUp(n, o, b) L('rup', n, o, b) end\n"
                      "function onRClick(n, o, b) L('rclick', n, o, b) end\n"
                      "function onKey(n, o, b) L('key', n, o, b) end\n"
                      "function onVis(n, o, b) L('vis', n, o, b) end\n",
                      "handlers.lua"),
                  0);
    }
    // What the handlers logged since the last call.
    std::string TakeLog() {
        std::string text = Global("log");
        Run("log = ''\n", "clear.lua");
        return text;
    }

    // The window of the GUI file text, resized to the screen (or the size given) and shown without events.
    GuiWindow& Load(const std::string& text, int width = kSize, int height = kSize) {
        ScratchDirectory::Write("data/gui/test.gui", text);
        window = std::make_unique<GuiWindow>();
        window->LoadFile("data\\gui\\test.gui");
        window->Resize(width, height, true);
        window->SetShown(true, false);
        return *window;
    }

    // One frame: the events go to the keyboard and mouse, which take them as this frame's state, then the
    // window updates with the mouse and the input.
    void Frame(std::initializer_list<SDL_Event> events = {}, bool inputActive = true) {
        for (const SDL_Event& e : events) synthetic::Feed(e);
        mouse.Update();
        keyboard.Update();
        window->Update(GuiInputFrame::Devices(), true, inputActive);
    }

    // The window drawn over a black frame, as the GUI draws: 2D overlay, alpha blending.
    void Draw() {
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        Begin2D(0, 0);
        SetBlendingString("sa 1-sa");
        window->Render();
        End2D();
    }

    // A 32-bit TGA texture of width x height from a colour per texel (x right, y down).
    static void WriteTexture(const std::string& path, int width, int height,
                             const std::function<uint32_t(int, int)>& colour) {
        fixtures::Tga tga;
        tga.width = static_cast<int16_t>(width);
        tga.height = static_cast<int16_t>(height);
        tga.depth = 32;
        tga.descriptor = 0x28;
        fixtures::Bytes b;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) b.U32(colour(x, y));
        tga.pixels = b.s;
        ScratchDirectory::Write(path, tga.Build());
    }

    // The engine's text font: '%' a 4 x 8 block, 'd' a 5 x 3 block, ' ' no ink; 12 rows high.
    void UseTestFont() {
        fontfix::FontImage image(32, 16);
        image.Ruler(1, 12).Separator(7, 1).Separator(15, 1).Separator(23, 1);
        image.Ink(2, 3, 5, 10).Ink(9, 2, 13, 4);
        image.Write("font.tga");
        font = std::make_unique<Font>();
        font->Load("font.tga", "%d ");
        cFont = font.get();
    }

    std::unique_ptr<GuiWindow> window;
    std::unique_ptr<Font> font;
    Font* previousFont = nullptr;
};

// Windows through the GUI manager: made from GUI files the test writes, updated and drawn by the manager.
// Each colour picture "red", "green", "blue" and "white" is a texture of that colour.
class GuiManagerTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        gui.Clear();
        gui.AssumeLaidOutFor(0, 0);
        if (gui.SavingPicture()) gui.EndSavePicture();
        gui.EnableUpdate(true);
        gui.EnableRender(true);
        gui.Init();
        DefineLoggingHandlers();
        const std::pair<const char*, uint32_t> colours[] = {
            {"red", 0xFFFF0000}, {"green", 0xFF00FF00}, {"blue", 0xFF0000FF}, {"white", 0xFFFFFFFF}};
        for (const auto& [colourName, argb] : colours)
            WriteTexture(std::string("data/gui/") + colourName + ".tga", 8, 8, [argb](int, int) { return argb; });
    }
    void TearDown() override {
        gui.Clear();
        GuiTest::TearDown();
    }

    // A picture of the colour filling a window of width x height design units (64 x 64 screen).
    static std::string Fill(const char* colour, int width = 64, int height = 64) {
        return "(img (name fill) (size " + std::to_string(width) + " " + std::to_string(height) + ") (pos 0 " +
               std::to_string(height) + ") (alpha 255) (def (fileName data\\gui\\" + colour + ") (screenSize 64 64)))";
    }
    // The window "name" of data/gui/<name>.gui with the body, a 64 x 64 design screen, made by the manager.
    GuiWindow* AddWindow(const std::string& name, const std::string& body) {
        ScratchDirectory::Write("data/gui/" + name + ".gui", "(name " + name + ") (screenSize 64 64) " + body);
        return gui.CreateWindow(("data\\gui\\" + name + ".gui").c_str(), nullptr, false);
    }
    // One game frame of the manager: what it used.
    GuiUse ManagerFrame(std::initializer_list<SDL_Event> events = {}) {
        for (const SDL_Event& e : events) synthetic::Feed(e);
        mouse.Update();
        keyboard.Update();
        return gui.Update(GuiInputFrame::Devices());
    }
    void DrawManager() {
        background.ResetViewport();
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        Begin2D(0, 0);
        SetBlendingString("sa 1-sa");
        gui.Render();
        End2D();
    }
};
