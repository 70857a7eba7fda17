// A frame with the hero's inventory, a characteristics window and a trader's shop open: 150 item pictures in
// the inventory's and the shop's places, one more dragged over the shop with its drop test, a hint, the
// characteristics' lines, updated (the shop tints its goods for the buyer) and drawn as the GUI does it,
// side by side with the same quads and texts drawn raw. Each frame ends with glFinish.
#include <benchmark/benchmark.h>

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
#include "graphics/DrawHelpers.h"
#include "graphics/Font.h"
#include "graphics/TextureCache.h"
#include "gui/GuiWindow.h"
#include "gui_game/GuiGameKinds.h"
#include "gui_game/ItemContainerWindow.h"
#include "gui_game/ItemPlaces.h"
#include "gui_game/ShopWindow.h"
#include "gui_kit/GuiInputFrame.h"
#include "gui_kit/GuiLabel.h"
#include "platform/files/PathResolver.h"
#include "support/FontFixtures.h"
#include "support/ImageFixtures.h"

namespace {

constexpr int kWidth = 800, kHeight = 600, kPerWindow = 75, kLines = 12;
constexpr const char* kCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ():";
constexpr const char* kLineText = "Strength 20 (23)";
constexpr const char* kHintText = "Price:  120";

struct Scene {
    bool ready = false;
    std::unique_ptr<bench::ScratchFolder> folder;
    std::unique_ptr<ItemContainerWindow> inventory;
    std::unique_ptr<ShopWindow> shop;
    std::unique_ptr<GuiWindow> characteristics;
    std::unique_ptr<Font> font;
    GuiPlace* shelf = nullptr;
    GuiLabel* hint = nullptr;
    GuiDynamic* dragged = nullptr;
    std::vector<GuiDynamic*> pictures;
    std::vector<GuiLabel*> lines;
    int frame = 0;
};

std::string Cells(int cols, int rows) {
    std::string text = "(cells " + std::to_string(cols) + " " + std::to_string(rows);
    for (int i = 0; i < cols * rows; ++i) text += " 1";
    return text + ")";
}

std::string Pictures(const char* prefix, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::string("(field DYNAMIC (name ") + prefix + std::to_string(i) +
                ") (pos 0 600) (size 30 30) (img (size 30 30) (pos 0 600) (alpha 255) (def (screenSize 800 600) "
                "(fileName data\\gui\\pic))))\n";
    return text;
}

void MakeFiles() {
    std::filesystem::create_directories("data/gui");
    // The font: one cell per character, each with a 4 x 8 block of ink.
    const int cells = static_cast<int>(std::string(kCharacters).size());
    fontfix::FontImage image(cells * 8 + 1, 16);
    image.Ruler(1, 12);
    for (int i = 0; i < cells; ++i) image.Separator(8 * i + 7, 1).Ink(8 * i + 2, 3, 8 * i + 5, 10);
    image.Write("data/gui/font.tga");
    fixtures::Tga tga;
    tga.width = 16;
    tga.height = 16;
    tga.depth = 32;
    tga.descriptor = 0x28;
    fixtures::Bytes b;
    for (int i = 0; i < 16 * 16; ++i) b.U32(i % 16 < 8 ? 0xFF3060A0u : 0xC0A06030u);
    tga.pixels = b.s;
    std::ofstream("data/gui/pic.tga", std::ios::binary) << tga.Build();
    std::ofstream("data/gui/inv.gui") << "(name inv) (screenSize 800 600) (size 800 600)\n"
                                         "(field PLACE (name bag) (pos 0 320) (size 480 160) (acceptClass ALL) " +
                                             Cells(15, 5) + ")\n" + Pictures("i", kPerWindow);
    std::ofstream("data/gui/shop.gui") << "(name shop) (screenSize 800 600) (size 800 600)\n"
                                          "(field PLACE (name shelf) (pos 0 160) (size 480 160) (acceptClass ALL) " +
                                              Cells(15, 5) +
                                              ")\n"
                                              "(field LABEL (name hint) (pos 500 600) (size 300 20))\n" +
                                              Pictures("s", kPerWindow + 1);
    std::string lines = "(name chars) (screenSize 800 600) (size 800 600)\n";
    for (int i = 0; i < kLines; ++i)
        lines += "(field LABEL (name l" + std::to_string(i) + ") (pos 500 " + std::to_string(560 - 20 * i) +
                 ") (size 200 20))\n";
    std::ofstream("data/gui/chars.gui") << lines;
    pathResolver.ForgetAll();
}

template <typename Window>
std::unique_ptr<Window> Open(const char* file) {
    auto window = std::make_unique<Window>();
    window->LoadFile(file);
    window->Resize(kWidth, kHeight, true);
    window->SetShown(true, false);
    return window;
}

// The window's loose pictures into its place.
bool Fill(GuiWindow& window, GuiPlace* place, std::vector<GuiDynamic*>& pictures) {
    std::vector<GuiDynamic*> loose;
    for (GuiObject* object : window.ItemObjects()) loose.push_back(static_cast<GuiDynamic*>(object));
    for (GuiDynamic* picture : loose) {
        if (place->PlaceItem(picture) != 1) return false;
        pictures.push_back(picture);
    }
    return true;
}

Scene& TheScene() {
    static Scene scene;
    static bool made = [] {
        scene.folder = std::make_unique<bench::ScratchFolder>("veltrane-shopframebench");
        std::filesystem::current_path(scene.folder->path);
        MakeFiles();
        if (!bench::OpenEngineDevice(kWidth, kHeight)) return false;
        RegisterGuiGameKinds();
        scene.font = std::make_unique<Font>();
        scene.font->Load("data\\gui\\font.tga", kCharacters);
        cFont = scene.font.get();
        scene.inventory = Open<ItemContainerWindow>("data\\gui\\inv.gui");
        scene.shop = Open<ShopWindow>("data\\gui\\shop.gui");
        scene.characteristics = Open<GuiWindow>("data\\gui\\chars.gui");
        auto* bag = dynamic_cast<GuiPlace*>(scene.inventory->FindObject("bag", kGuiKindPlace));
        scene.shelf = dynamic_cast<GuiPlace*>(scene.shop->FindObject("shelf", kGuiKindPlace));
        scene.hint = dynamic_cast<GuiLabel*>(scene.shop->FindObject("hint", kGuiKindLabel));
        if (!bag || !scene.shelf || !scene.hint) return false;
        for (int i = 0; i < kLines; ++i) {
            auto* line = dynamic_cast<GuiLabel*>(
                scene.characteristics->FindObject(("l" + std::to_string(i)).c_str(), kGuiKindLabel));
            if (!line) return false;
            line->SetText(kLineText);
            scene.lines.push_back(line);
        }
        // The shop's last picture is the one dragged.
        for (GuiObject* object : scene.shop->ItemObjects())
            if (object->NameIs(("s" + std::to_string(kPerWindow)).c_str()))
                scene.dragged = static_cast<GuiDynamic*>(object);
        if (!scene.dragged) return false;
        scene.shop->RemoveObject(scene.dragged);
        if (!Fill(*scene.inventory, bag, scene.pictures) || !Fill(*scene.shop, scene.shelf, scene.pictures))
            return false;
        if (scene.pictures.size() != 2 * kPerWindow) return false;
        LoadPendingTextures();
        return true;
    }();
    scene.ready = made;
    return scene;
}

void MoveDragged(Scene& s) {
    ++s.frame;
    mouse.x = (s.frame * 37) % 480;
    mouse.y = 440 + (s.frame * 23) % 160;
    s.dragged->MoveTo(static_cast<float>(mouse.x) - 15, static_cast<float>(mouse.y) + 15);
}

// As the GUI does it: the windows' updates (the shop tinting its goods), the drop test and the hint, the
// windows drawn and the dragged picture over them.
void GuiFrame(Scene& s) {
    MoveDragged(s);
    s.inventory->Update(GuiInputFrame::Devices(), true, true);
    s.characteristics->Update(GuiInputFrame::Devices(), true, true);
    s.shop->Update(GuiInputFrame::Devices(), true, true);
    GuiDynamic* occupant = nullptr;
    const int fit = s.shelf->FitItem(s.dragged, nullptr, &occupant, nullptr);
    s.hint->SetText(fit == 1 && occupant ? std::string(occupant->Name()) : std::string(kHintText));
    bench::BeginOverlay();
    s.inventory->Render();
    s.characteristics->Render();
    s.shop->Render();
    s.dragged->Render();
    bench::EndOverlay();
}

// The same quads and texts without the GUI: the cells held, every picture, the drop rectangle, the lines.
void RawFrame(Scene& s) {
    MoveDragged(s);
    bench::BeginOverlay();
    const float height = static_cast<float>(kHeight);
    for (int place = 0; place < 2; ++place)
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 15; ++col)
                GuiFillQuad(col * 32.0f, height - 320 - 160.0f * place + row * 32.0f, 32, 32, GuiPlace::kCellColour);
    GuiFillQuad(static_cast<float>(mouse.x / 32 * 32), height - static_cast<float>(mouse.y), 32, 32,
                GuiPlace::kDropOkColour);
    for (GuiDynamic* picture : s.pictures) picture->DrawPictures(0, 0, 1.0f);
    s.dragged->DrawPictures(0, 0, 1.0f);
    // A label draws its text twice: a shadow, then the text.
    const auto text = [](float x, float y, const char* line) {
        DrawTextf(cFont, Vector3{x + 2, y - 2, 0}, 1, 1, 0, 0x99000000, "%s", line);
        DrawTextf(cFont, Vector3{x, y, 0}, 1, 1, 0, 0xFFFFFFFF, "%s", line);
    };
    for (const GuiLabel* line : s.lines)
        text(static_cast<float>(line->ScreenRect().left), height - line->ScreenRect().bottom, kLineText);
    text(static_cast<float>(s.hint->ScreenRect().left), height - s.hint->ScreenRect().bottom, kHintText);
    bench::EndOverlay();
}

void BM_ShopInventoryFrameVsRawQuads(benchmark::State& state) {
    bench::SideBySide<Scene, TheScene, GuiFrame, RawFrame>(state, "guiMs", "rawMs");
}
BENCHMARK(BM_ShopInventoryFrameVsRawQuads)->Unit(benchmark::kMillisecond);

}  // namespace
