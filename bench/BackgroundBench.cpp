// The sample game's title background at 1024 x 768: a frame that puts its picture and depth into the frame
// (as the game's render does before the scene) beside a frame that draws the same picture as one textured
// quad without depth, the cheapest way to cover the screen with it. Each frame clears what the engine's frame
// rule clears for it: the title's, the depth buffer (its placed forge carries the depth, the scene's own
// background none); the quad's, the depth buffer too, as for any background with a picture and no depth.
// Each frame ends with glFinish, so the rasteriser's work is counted. The sample game's data is read from the
// source tree.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "EngineDevice.h"
#include "SideBySide.h"
#include "device_api/RenderDevice.h"
#include "foundation/Exception.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "graphics/ScreenTiles.h"
#include "platform/files/PathResolver.h"
#include "platform/window/Window.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

struct Scene {
    bool ready = false;
    uint32_t texture = 0;  // the forge's picture as a texture of one level
};

void BackgroundFrame(Scene&);
void TexturedQuadFrame(Scene&);

// After a frame over black, the back buffer holds the picture's pixels along its diagonal.
bool ShowsPicture(void (*frame)(Scene&), Scene& s, const Bitmap& picture) {
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
    frame(s);
    Bitmap locked;
    if (!renderDevice->LockBackBuffer(&locked, false)) return false;
    bool same = true;
    for (uint32_t i = 0; i < 16 && same; ++i) {
        uint32_t x = (picture.sx - 1) * i / 15, y = (picture.sy - 1) * i / 15, a = 0, b = 0;
        std::memcpy(&a, locked.level[0].pPixels + y * locked.level[0].pitch + x * 4, 4);
        std::memcpy(&b, picture.level[0].pPixels + y * picture.level[0].pitch + x * 4, 4);
        same = (a & 0xFFFFFF) == (b & 0xFFFFFF);
    }
    renderDevice->UnlockBackBuffer();
    return same;
}

Scene& GetScene() {
    static Scene scene;
    static bool made = [] {
        if (!bench::OpenEngineDevice(kWidth, kHeight)) return false;
        std::filesystem::current_path(VELT_SOURCE_DIR);
        pathResolver.ForgetAll();
        if (!screen.Init(64, 64)) return false;
        background.Reset(1.0f);  // as the game's start-up: the global background's loads are scene-only
        try {
            background.Load("data\\bkg\\title.txt", renderDevice);
        } catch (const Exception&) {
            return false;
        }
        // The title places the forge, which carries the picture and depth the frames draw.
        if (!old2dMode || background.placements.empty()) return false;
        const Background& forge = *background.placements.front().pBackground;
        if (!forge.image || !forge.depth) return false;
        scene.texture = renderDevice->CreateTexture(0, forge.image.get(), 1, 0);
        // Both frames must show the picture, or the comparison means nothing.
        scene.ready = scene.texture != 0 && ShowsPicture(BackgroundFrame, scene, *forge.image) &&
                      ShowsPicture(TexturedQuadFrame, scene, *forge.image);
        return scene.ready;
    }();
    (void)made;
    return scene;
}

void BackgroundFrame(Scene&) {
    if (uint32_t flags = background.FrameClearFlags()) renderDevice->Clear(flags, background.ClearColor(), 1, 0);
    DrawBackgroundFrame();
    glFinish();
}

void TexturedQuadFrame(Scene& s) {
    RenderDevice* d = renderDevice;
    d->Clear(kClearZBuffer, 0xFF000000, 1, 0);
    d->SetRenderState(kRsZEnable, 0);
    d->SetRenderState(kRsZWriteEnable, 0);
    d->SetRenderState(kRsAlphaBlendEnable, 0);
    d->SetRenderState(kRsCullMode, kCullNone);
    d->SetTextureStageState(0, kTssMinFilter, kFilterPoint);
    d->SetTextureStageState(0, kTssMagFilter, kFilterPoint);
    d->SetTextureStageState(0, kTssMipFilter, kMipNone);
    d->SetTexture(0, s.texture);
    int32_t first = 0;
    if (auto* v = static_cast<Vertex2D*>(d->LockVertexBuffer(vertexBuffer2D, &first, 4))) {
        const float w = kWidth, h = kHeight;
        v[0] = {0, 0, 0, 1, 0, 0};
        v[1] = {w, 0, 0, 1, 1, 0};
        v[2] = {w, h, 0, 1, 1, 1};
        v[3] = {0, h, 0, 1, 0, 1};
        d->UnlockVertexBuffer(vertexBuffer2D);
        d->DrawPrimitive(kPrimTriangleFan, vertexBuffer2D, static_cast<uint32_t>(first), 4);
    }
    d->SetTexture(0, 0);
    d->SetRenderState(kRsZEnable, 1);
    d->SetRenderState(kRsZWriteEnable, 1);
    glFinish();
}

// Both frames in turn, the counter "ratio" the background's time over the quad's.
void BackgroundOverTexturedQuad(benchmark::State& state) {
    bench::SideBySide<Scene, GetScene, BackgroundFrame, TexturedQuadFrame>(state, "backgroundMs", "texturedQuadMs");
}

BENCHMARK((bench::Frames<Scene, GetScene, BackgroundFrame>))
    ->Name("BackgroundWithDepth")
    ->Unit(benchmark::kMillisecond);
BENCHMARK((bench::Frames<Scene, GetScene, TexturedQuadFrame>))->Name("TexturedQuad")->Unit(benchmark::kMillisecond);
BENCHMARK(BackgroundOverTexturedQuad)->Unit(benchmark::kMillisecond);

}  // namespace
