// A frame of the GUI: a window of 200 labels and buttons, each with a picture and a text, updated under the
// mouse and drawn as the GUI draws (pictures, then texts with their shadows, each label's text again over
// its children), side by side with the same quads and texts drawn raw through the device in a plain loop.
// The ratio is what the objects' bookkeeping (over tests, events, layout, filter switches) adds to the
// drawing itself. Each frame ends with glFinish, so the rasteriser's work is inside the time.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EngineDevice.h"
#include "OverlayFrame.h"
#include "ScratchFolder.h"
#include "SideBySide.h"
#include "foundation/Geometry.h"
#include "foundation/Local.h"
#include "foundation/Mouse.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Font.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "gui/GuiWindow.h"
#include "gui_kit/GuiButton.h"
#include "gui_kit/GuiImage.h"
#include "gui_kit/GuiInputFrame.h"
#include "gui_kit/GuiLabel.h"
#include "platform/files/PathResolver.h"
#include "support/FontFixtures.h"
#include "support/ImageFixtures.h"

namespace {

constexpr int kWidth = 800, kHeight = 600, kObjects = 200, kColumns = 10;
constexpr const char* kCharacters = "abcdefghijklmnopqrstuvwxyz0123456789 ";

struct Scene {
    bool ready = false;
    std::unique_ptr<bench::ScratchFolder> folder;
    std::unique_ptr<Font> font;
    std::unique_ptr<GuiWindow> window;
    TextureEntry* plainPicture = nullptr;
    float uv[8] = {};
    struct Item {
        Vector3 corner;
        float w, h;
        std::string text;
        Vector3 textPos;
    };
    std::vector<Item> items;
    int frame = 0;
};

bool MakeFiles(Scene& s) {
    s.folder = std::make_unique<bench::ScratchFolder>("veltrane-guibench");
    std::filesystem::current_path(s.folder->path);
    std::filesystem::create_directories("data/gui");
    // The font: one 6-pixel cell per character, each with a 4 x 8 block of ink.
    const int cells = static_cast<int>(std::string(kCharacters).size());
    fontfix::FontImage image(cells * 8 + 1, 16);
    image.Ruler(1, 12);
    for (int i = 0; i < cells; ++i) image.Separator(8 * i + 7, 1).Ink(8 * i + 2, 3, 8 * i + 5, 10);
    image.Write("data/gui/font.tga");
    // The picture: 64 x 32 texels of two colours.
    fixtures::Tga tga;
    tga.width = 64;
    tga.height = 32;
    tga.depth = 32;
    tga.descriptor = 0x28;
    fixtures::Bytes b;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) b.U32(x < 32 ? 0xFF3060A0u : 0xC0A06030u);
    tga.pixels = b.s;
    std::ofstream("data/gui/pic.tga", std::ios::binary) << tga.Build();
    // The window: labels and buttons in a grid, each 80 x 30 with its picture and its text.
    std::string gui = "(name bench) (screenSize 800 600) (size 800 600)\n";
    for (int i = 0; i < kObjects; ++i) {
        const int x = (i % kColumns) * 80, y = (i / kColumns) * 30 + 30;
        const std::string key = "bench.t" + std::to_string(i);
        localTable.Add(key.c_str(), ("item " + std::to_string(i)).c_str());
        gui += std::string("(field ") + (i % 2 ? "BUTTON" : "LABEL") + " (name o" + std::to_string(i) + ") (pos " +
               std::to_string(x) + " " + std::to_string(y) + ") (size 78 28) (text " + key + ")" +
               (i % 2 ? " (onClick Missing) (shortcutKey f5)" : "") +
               " (img (size 78 28) (pos 0 28) (alpha 255) (def (screenSize 800 600) (fileName data\\gui\\pic))))\n";
    }
    std::ofstream("data/gui/bench.gui") << gui;
    pathResolver.ForgetAll();
    return true;
}

Scene& TheScene() {
    static Scene scene;
    static bool made = [] {
        if (!MakeFiles(scene) || !bench::OpenEngineDevice(kWidth, kHeight)) return false;
        scene.font = std::make_unique<Font>();
        scene.font->Load("data\\gui\\font.tga", kCharacters);
        cFont = scene.font.get();
        scene.window = std::make_unique<GuiWindow>();
        scene.window->LoadFile("data\\gui\\bench.gui");
        scene.window->Resize(kWidth, kHeight, true);
        scene.window->SetShown(true, false);
        if (scene.window->Objects().size() != static_cast<size_t>(kObjects)) return false;
        // The plain loop's copies of what the objects draw.
        scene.plainPicture = textureCache.Get(0, "data\\gui\\pic");
        LoadPendingTextures();
        if (!scene.plainPicture->texture) return false;
        TexRectToQuadUV(scene.uv, 0, 0, 64, 32, 64, 32, 0);
        for (const GuiObject* object : scene.window->Objects()) {
            const auto& label = static_cast<const GuiLabel&>(*object);
            const GuiImage& picture = *object->Images().At(0);
            scene.items.push_back({{picture.screenPos.x, kHeight - picture.screenPos.y, 0},
                                   picture.screenSize.x,
                                   picture.screenSize.y,
                                   label.text,
                                   label.textPos});
        }
        return true;
    }();
    scene.ready = made;
    return scene;
}

// The mouse wanders over the grid; the window updates (over tests, events, short cuts) and draws.
void GuiFrame(Scene& s) {
    ++s.frame;
    mouse.x = (s.frame * 37) % kWidth;
    mouse.y = (s.frame * 23) % kHeight;
    s.window->Update(GuiInputFrame::Devices(), true, true);
    bench::BeginOverlay();
    s.window->Render();
    bench::EndOverlay();
}

// The same quads and texts: each picture, then each text four times (shadow and text, twice).
void PlainFrame(Scene& s) {
    bench::BeginOverlay();
    renderDevice->SetWorldMatrix(&identityMatrix);
    for (const Scene::Item& item : s.items) {
        renderDevice->SetTexture(0, s.plainPicture->texture);
        DrawQuad3D(&item.corner, item.w, item.h, 0xFFFFFFFF, s.uv);
        for (int twice = 0; twice < 2; ++twice) {
            const Vector3 shadow{item.textPos.x + 2, item.textPos.y - 2, 0};
            DrawTextf(cFont, shadow, 1, 1, 0, 0x99000000, "%s", item.text.c_str());
            DrawTextf(cFont, item.textPos, 1, 1, 0, 0xFFFFFFFF, "%s", item.text.c_str());
        }
    }
    bench::EndOverlay();
}

void BM_GuiWindowVsPlainDraws(benchmark::State& state) {
    bench::SideBySide<Scene, TheScene, GuiFrame, PlainFrame>(state, "guiMs", "plainMs");
}
BENCHMARK(BM_GuiWindowVsPlainDraws)->Unit(benchmark::kMillisecond);

void BM_GuiWindowFrame(benchmark::State& state) { bench::Frames<Scene, TheScene, GuiFrame>(state); }
BENCHMARK(BM_GuiWindowFrame)->Unit(benchmark::kMillisecond);

}  // namespace
