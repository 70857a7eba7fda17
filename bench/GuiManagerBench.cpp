// A frame of 20 windows of 10 labels and buttons each through the GUI manager (its update with the mouse
// for the topmost window, five windows hidden and shown again, its render by render level), side by side
// with the same windows updated and drawn directly in a plain loop, hidden and shown by themselves. The
// ratio is what the manager's bookkeeping adds. Each frame ends with glFinish.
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
#include "graphics/DrawHelpers.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "gui/GuiManager.h"
#include "gui/GuiWindow.h"
#include "gui_kit/GuiInputFrame.h"
#include "platform/files/PathResolver.h"
#include "support/ImageFixtures.h"

namespace {

// kShown is how many windows are hidden and shown again in each frame.
constexpr int kWidth = 800, kHeight = 600, kWindows = 20, kObjects = 10, kShown = 5;

struct Scene {
    bool ready = false;
    std::unique_ptr<bench::ScratchFolder> folder;
    // Plain pointers obtained from the manager, which the scene does not delete; the windows in
    // direct are its own. The same index in both means the same .gui file.
    std::vector<GuiWindow*> managed;
    std::vector<std::unique_ptr<GuiWindow>> direct;
    int frame = 0;
};

// Writes relative paths, so the scratch folder must already be the current one.
void MakeFiles() {
    std::filesystem::create_directories("data/gui");
    fixtures::Tga tga;
    tga.width = 32;
    tga.height = 16;
    tga.depth = 32;
    tga.descriptor = 0x28;
    fixtures::Bytes b;
    for (int i = 0; i < 32 * 16; ++i) b.U32(i % 32 < 16 ? 0xFF3060A0u : 0xC0A06030u);
    tga.pixels = b.s;
    std::ofstream("data/gui/pic.tga", std::ios::binary) << tga.Build();
    for (int w = 0; w < kWindows; ++w) {
        // Five columns and four rows of 160 x 150 tile the 800 x 600 screen without overlap.
        // Window 7 gets x = 320, y = 150 and render level 1.
        const int x = (w % 5) * 160, y = (w / 5) * 150;
        std::string text = "(name w" + std::to_string(w) + ") (screenSize 800 600) (size 160 150) (screenPos " +
                           std::to_string(x) + " " + std::to_string(y) + ") (renderLevel " + std::to_string(w % 3) +
                           ")\n";
        // Labels and buttons alternate, 15 units apart and 14 high; the last has y = 150, the
        // window's height.
        for (int i = 0; i < kObjects; ++i)
            text += std::string("(field ") + (i % 2 ? "BUTTON" : "LABEL") + " (name o" + std::to_string(i) +
                    ") (pos 0 " + std::to_string(i * 15 + 15) + ") (size 150 14)" +
                    (i % 2 ? " (onClick Missing)" : "") +
                    " (img (size 150 14) (pos 0 14) (alpha 255) (def (screenSize 800 600) "
                    "(fileName data\\gui\\pic))))\n";
        std::ofstream("data/gui/w" + std::to_string(w) + ".gui") << text;
    }
    // The files have just been written directly to disk, so whatever the resolver remembers is
    // dropped before the first load.
    pathResolver.ForgetAll();
}

Scene& TheScene() {
    static Scene scene;
    // Runs once, and a failure is remembered as well: ready then stays false for every later call
    // instead of the setup being tried again.
    static bool made = [] {
        scene.folder = std::make_unique<bench::ScratchFolder>("veltrane-guimanagerbench");
        std::filesystem::current_path(scene.folder->path);
        MakeFiles();
        if (!bench::OpenEngineDevice(kWidth, kHeight)) return false;
        gui.Init();
        for (int w = 0; w < kWindows; ++w) {
            const std::string file = "data\\gui\\w" + std::to_string(w) + ".gui";
            GuiWindow* window = gui.CreateWindow(file.c_str(), nullptr, false);
            gui.ShowWindow(window, true);
            scene.managed.push_back(window);
            // The twin is loaded from the same file but never given to the manager, so only
            // DirectFrame updates and draws it.
            auto plain = std::make_unique<GuiWindow>();
            plain->LoadFile(file.c_str());
            plain->Resize(kWidth, kHeight, true);
            plain->SetShown(true, false);
            scene.direct.push_back(std::move(plain));
        }
        // Called once both sets exist, so that neither side pays for loading the picture during
        // its frames.
        LoadPendingTextures();
        // Guards against timing empty windows: a file that was not read properly would leave the
        // first window without its ten objects.
        return scene.managed.size() == static_cast<size_t>(kWindows) &&
               scene.managed[0]->Objects().size() == static_cast<size_t>(kObjects);
    }();
    scene.ready = made;
    return scene;
}

void MoveMouse(Scene& s) {
    // Both sides advance this one counter, so successive frames get new positions whichever side
    // runs. Frame 30 puts the mouse at 310, 90.
    ++s.frame;
    mouse.x = (s.frame * 37) % kWidth;
    mouse.y = (s.frame * 23) % kHeight;
}

void ManagerFrame(Scene& s) {
    MoveMouse(s);
    gui.Update(GuiInputFrame::Devices());
    for (int i = 0; i < kShown; ++i) {
        // Picks five different windows four apart, wrapping at 20: frame 18 takes 18, 2, 6, 10 and
        // 14. Four frames in a row reach all twenty. Each is shown again at once, so all are
        // visible when drawing starts.
        GuiWindow* window = s.managed[static_cast<size_t>((s.frame + i * 4) % kWindows)];
        gui.ShowWindow(window, false);
        gui.ShowWindow(window, true);
    }
    bench::BeginOverlay();
    gui.Render();
    bench::EndOverlay();
}

// The same windows, each updated (the mouse for the first one over it from the top) and drawn in order.
void DirectFrame(Scene& s) {
    MoveMouse(s);
    bool mouseFree = true;
    // Goes backwards because the last window drawn lies on top and has first claim on the mouse.
    // Once an Update returns true the rest are told the mouse is taken, but they are still
    // updated, so the work stays equal.
    for (auto it = s.direct.rbegin(); it != s.direct.rend(); ++it)
        if ((*it)->Update(GuiInputFrame::Devices(), mouseFree, true)) mouseFree = false;
    // The same choice of windows as in ManagerFrame; the two must change together or the ratio
    // compares different work.
    for (int i = 0; i < kShown; ++i) {
        GuiWindow& window = *s.direct[static_cast<size_t>((s.frame + i * 4) % kWindows)];
        window.SetShown(false, true);
        window.SetShown(true, true);
    }
    bench::BeginOverlay();
    // Draws in order of creation, leaving render levels aside; as the windows do not overlap, the
    // order does not alter the picture.
    for (const auto& window : s.direct) window->Render();
    bench::EndOverlay();
}

void BM_GuiManagerVsDirectWindows(benchmark::State& state) {
    // The labels follow the order of the two frame functions; swapping one pair without the other
    // would exchange the reported times.
    bench::SideBySide<Scene, TheScene, ManagerFrame, DirectFrame>(state, "managerMs", "directMs");
}
BENCHMARK(BM_GuiManagerVsDirectWindows)->Unit(benchmark::kMillisecond);

}  // namespace
