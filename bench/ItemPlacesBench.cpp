// A frame of an inventory: a grid of 150 item pictures, one more dragged over it with its drop test and a
// hint line, updated and drawn as the GUI does it, side by side with the same quads (pictures, the cells they
// hold, the drop rectangle) drawn raw. Then automatic placing: 100 pictures put into an empty 10 x 10 place
// one after another, each finding its free cell. Each frame ends with glFinish.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EngineDevice.h"
#include "OverlayFrame.h"
#include "ScratchFolder.h"
#include "SideBySide.h"
#include "foundation/Mouse.h"
#include "graphics/TextureCache.h"
#include "gui/GuiWindow.h"
#include "gui_game/GuiGameKinds.h"
#include "gui_game/ItemPlaces.h"
#include "gui_kit/GuiInputFrame.h"
#include "gui_kit/GuiLabel.h"
#include "platform/files/PathResolver.h"
#include "support/ImageFixtures.h"

namespace {

constexpr int kWidth = 800, kHeight = 600, kCols = 15, kRows = 10, kPictures = 150;

struct Scene {
    bool ready = false;
    std::unique_ptr<bench::ScratchFolder> folder;
    std::unique_ptr<GuiWindow> window;
    GuiPlace* grid = nullptr;
    GuiPlace* spare = nullptr;
    GuiLabel* hint = nullptr;
    GuiDynamic* dragged = nullptr;
    std::vector<GuiDynamic*> pictures;
    int frame = 0;
};

std::string PictureField(const std::string& name) {
    return "(field DYNAMIC (name " + name +
           ") (pos 0 600) (size 30 30) (img (size 30 30) (pos 0 600) (alpha 255) (def (screenSize 800 600) "
           "(fileName data\\gui\\pic))))\n";
}

void MakeFiles() {
    std::filesystem::create_directories("data/gui");
    fixtures::Tga tga;
    tga.width = 16;
    tga.height = 16;
    tga.depth = 32;
    tga.descriptor = 0x28;
    fixtures::Bytes b;
    for (int i = 0; i < 16 * 16; ++i) b.U32(i % 16 < 8 ? 0xFF3060A0u : 0xC0A06030u);
    tga.pixels = b.s;
    std::ofstream("data/gui/pic.tga", std::ios::binary) << tga.Build();
    std::string text =
        "(name inv) (screenSize 800 600) (size 800 600)\n"
        "(field PLACE (name grid) (pos 0 320) (size 480 320) (acceptClass ALL) (cells 15 10";
    for (int i = 0; i < kCols * kRows; ++i) text += " 1";
    text += "))\n(field PLACE (name spare) (pos 500 320) (size 320 320) (acceptClass ALL) (cells 10 10";
    for (int i = 0; i < 100; ++i) text += " 1";
    text += "))\n(field LABEL (name hint) (pos 0 360) (size 480 20))\n";
    for (int i = 0; i <= kPictures; ++i) text += PictureField("p" + std::to_string(i));
    std::ofstream("data/gui/inv.gui") << text;
    pathResolver.ForgetAll();
}

Scene& TheScene() {
    static Scene scene;
    static bool made = [] {
        scene.folder = std::make_unique<bench::ScratchFolder>("veltrane-itemplacesbench");
        std::filesystem::current_path(scene.folder->path);
        MakeFiles();
        if (!bench::OpenEngineDevice(kWidth, kHeight)) return false;
        RegisterGuiGameKinds();
        scene.window = std::make_unique<GuiWindow>();
        scene.window->LoadFile("data\\gui\\inv.gui");
        scene.window->Resize(kWidth, kHeight, true);
        scene.window->SetShown(true, false);
        scene.grid = dynamic_cast<GuiPlace*>(scene.window->FindObject("grid", kGuiKindPlace));
        scene.spare = dynamic_cast<GuiPlace*>(scene.window->FindObject("spare", kGuiKindPlace));
        scene.hint = dynamic_cast<GuiLabel*>(scene.window->FindObject("hint", kGuiKindLabel));
        for (GuiObject* object : scene.window->ItemObjects())
            scene.pictures.push_back(static_cast<GuiDynamic*>(object));
        if (!scene.grid || !scene.spare || !scene.hint || scene.pictures.size() != kPictures + 1) return false;
        scene.dragged = scene.pictures.back();
        scene.pictures.pop_back();
        for (GuiDynamic* picture : scene.pictures)
            if (scene.grid->PlaceItem(picture) != 1) return false;
        LoadPendingTextures();
        return true;
    }();
    scene.ready = made;
    return scene;
}

void MoveDragged(Scene& s) {
    ++s.frame;
    mouse.x = (s.frame * 37) % 480;
    mouse.y = 280 + (s.frame * 23) % 320;
    s.dragged->MoveTo(static_cast<float>(mouse.x) - 15, static_cast<float>(mouse.y) + 15);
}

// As the GUI does it: the window's update, the drop test and the hint, the window drawn and the dragged
// picture over it.
void GuiFrame(Scene& s) {
    MoveDragged(s);
    s.window->Update(GuiInputFrame::Devices(), true, true);
    GuiDynamic* occupant = nullptr;
    const int fit = s.grid->FitItem(s.dragged, nullptr, &occupant, nullptr);
    s.hint->SetText(fit == 1 && occupant ? std::string(occupant->Name()) : std::string("p150"));
    bench::BeginOverlay();
    s.window->Render();
    s.dragged->Render();
    bench::EndOverlay();
}

// The same quads without the GUI: every picture, the cells held and a drop rectangle.
void RawFrame(Scene& s) {
    MoveDragged(s);
    bench::BeginOverlay();
    const float height = static_cast<float>(kHeight);
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col)
            GuiFillQuad(col * 32.0f, height - 320 + row * 32.0f, 32, 32, GuiPlace::kCellColour);
    GuiFillQuad(static_cast<float>(mouse.x / 32 * 32), height - static_cast<float>(mouse.y), 32, 32,
                GuiPlace::kDropOkColour);
    for (GuiDynamic* picture : s.pictures) picture->DrawPictures(0, 0, 1.0f);
    s.dragged->DrawPictures(0, 0, 1.0f);
    bench::EndOverlay();
}

void BM_ItemGridFrameVsRawQuads(benchmark::State& state) {
    bench::SideBySide<Scene, TheScene, GuiFrame, RawFrame>(state, "guiMs", "rawMs");
}
BENCHMARK(BM_ItemGridFrameVsRawQuads)->Unit(benchmark::kMillisecond);

// 100 pictures put one after another into an empty 10 x 10 place, then taken out again.
void BM_AutoPlace100Items(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ready) {
        state.SkipWithError("the scene could not be made (no render device, or its data missing)");
        return;
    }
    std::vector<GuiDynamic*> hundred(s.pictures.begin(), s.pictures.begin() + 100);
    for (auto _ : state) {
        for (GuiDynamic* picture : hundred) benchmark::DoNotOptimize(s.spare->PlaceItem(picture));
        state.PauseTiming();
        for (GuiDynamic* picture : hundred) s.grid->PlaceItem(picture);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AutoPlace100Items)->Unit(benchmark::kMicrosecond);

}  // namespace
