// The sample game's save menu at 1024 x 768 (data/gui/saves.txt: its panel, four slot buttons, the close button
// and their labels, with a save's 256 x 256 picture beside it, drawn as the game draws its windows) over a
// cleared frame, side by side with the same frame without it. What the menu adds to a frame is the difference;
// each frame is finished (glFinish), and timed by the program's processor time, since the rasterizer draws on
// threads of its own.

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <time.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "EngineDevice.h"
#include "ScratchFolder.h"
#include "SideBySide.h"
#include "device_api/RenderDevice.h"
#include "gameflow/GameFrame.h"
#include "graphics/DebugDraw.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "gui/GuiManager.h"
#include "gui/GuiWindow.h"
#include "gui_kit/GuiImage.h"
#include "platform/files/PathResolver.h"
#include "support/ImageFixtures.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768, kPictureSize = 256;

struct Scene {
    bool ready = false;
    bench::ScratchFolder folder{"veltrane-save-menu-bench"};
    GuiWindow* menu = nullptr;
    TextureEntry* picture = nullptr;
};

// A save's picture: a 256 x 256 opaque gradient.
void MakePicture() {
    fixtures::Tga tga;
    tga.width = kPictureSize;
    tga.height = kPictureSize;
    tga.depth = 32;
    tga.descriptor = 0x28;
    fixtures::Bytes b;
    for (int y = 0; y < kPictureSize; ++y)
        for (int x = 0; x < kPictureSize; ++x)
            b.U32(0xFF000000u | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8 |
                  static_cast<uint32_t>((x ^ y) & 0xFF));
    tga.pixels = b.s;
    std::filesystem::create_directories("pictures");
    std::ofstream("pictures/save.tga", std::ios::binary) << tga.Build();
}

Scene& GetScene() {
    static Scene& scene = *[] {
        auto* s = new Scene;
        std::filesystem::current_path(s->folder.path);
        std::error_code linked;
        std::filesystem::create_directory_symlink(std::filesystem::path(VELT_SOURCE_DIR) / "data", "data", linked);
        if (linked) return s;
        MakePicture();
        pathResolver.ForgetAll();
        if (!bench::OpenEngineDevice(kWidth, kHeight)) return s;
        gui.Init();
        s->menu = gui.CreateWindow("data\\gui\\saves.txt", nullptr, false);
        if (!s->menu) return s;
        gui.ShowWindow(s->menu, true);
        s->picture = textureCache.Get(0, "pictures\\save");
        LoadPendingTextures();
        s->ready = s->picture && s->picture->texture != 0 && s->menu->Objects().size() > 4;
        return s;
    }();
    return scene;
}

// The windows as the game draws them each frame: in screen pixels, blended by their alpha, point-sampled; then
// the save's picture beside them, unblended, as the menu's script draws it.
void DrawMenu(Scene& s) {
    ApplyBlendingString("sa 1-sa");
    Begin2D(0, 0);
    ResetGuiTextureFilter();
    SetGuiTextureFilter(false);
    gui.Render();
    End2D();
    ApplyRenderStateString("tf1");
    ApplyBlendingString("1 0");
    Begin2D(0, 0);
    SetBlendingString("1 0");
    renderDevice->SetTexture(0, s.picture->texture);
    renderDevice->SetWorldMatrix(&identityMatrix);
    const Vector3 corner{600, 240, 0};
    DrawQuad3D(&corner, kPictureSize, kPictureSize, 0xFFFFFFFFu, nullptr);
    End2D();
}

void Finish() {
    PresentFrame(true);
    glFinish();
}

void MenuFrame(Scene& s) {
    renderDevice->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF203040u, 1.0f, 0);
    DrawMenu(s);
    Finish();
}

void EmptyFrame(Scene&) {
    renderDevice->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF203040u, 1.0f, 0);
    Finish();
}

// The two frames in turn, each timed by the program's processor time; "addedMs" is what the menu adds.
void SaveMenuSideBySideWithAnEmptyFrame(benchmark::State& state) {
    bench::SideBySide<Scene, GetScene, MenuFrame, EmptyFrame, bench::ProcessCpuMs>(state, "menuMs", "emptyMs");
    if (state.error_occurred()) return;
    state.counters["addedMs"] = state.counters["menuMs"].value - state.counters["emptyMs"].value;
}
BENCHMARK(SaveMenuSideBySideWithAnEmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
