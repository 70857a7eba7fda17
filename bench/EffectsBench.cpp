// The effects side by side. A thousand running "fxanim" billboards, each frame updated by the effect list
// and drawn through the location's frame lists, against a plain loop drawing the same quads with the same
// texture and colour: the cost the effect list and the lists add to drawing them. And an effect from the class
// cache (one clone of the loaded prototype) against the same effect made from its file. Each drawn frame ends
// with glFinish, so the rasteriser's work is counted in the frame that asked for it.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "EngineDevice.h"
#include "SideBySide.h"
#include "effects/EffectEntries.h"
#include "effects/FxAnim.h"
#include "effects/FxClassCache.h"
#include "effects/FxList.h"
#include "foundation/FrameClock.h"
#include "graphics/Camera.h"
#include "graphics/DebugDraw.h"
#include "graphics/Projection.h"
#include "location/Location.h"
#include "objects/ObjectsHooks.h"
#include "platform/files/PathResolver.h"
#include "support/ImageFixtures.h"

namespace {

constexpr int kEffects = 1000;
const char kBillboard[] =
    "(lifeTime 1000000)(width 6)(height 6)(billboard 1)(rotate 0.5)(color 1 0.8 0.6 1)"
    "(fileNameMask \"fx/b%02d\" 4)(frameRate 10)\n";

// The effect files and frames in a folder of the benchmark's own, made the working folder.
void MakeFiles() {
    static bool made = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltrane-fxbench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return false;
        std::filesystem::current_path(pattern);
        std::filesystem::create_directories("fx");
        for (int i = 0; i < 4; ++i) {
            const uint8_t v = static_cast<uint8_t>(60 * i);
            const std::vector<uint8_t> row{v, 200, 255, v, 200, 255};
            std::ofstream("fx/b0" + std::to_string(i) + ".bmp", std::ios::binary)
                << fixtures::BmpFile(24, 2, 2, 0, {}, {row, row});
        }
        std::ofstream("fx/b.fxanim") << kBillboard;
        pathResolver.ForgetAll();
        objectEffectHooks.newEffectList = NewEffectList;
        return true;
    }();
    (void)made;
}

struct BillboardScene {
    bool ready = false;
    Location location;
    std::vector<FxAnim*> effects;  // the list owns them
};

BillboardScene& Billboards() {
    static BillboardScene scene;
    static bool made = [] {
        MakeFiles();
        if (!bench::OpenEngineDevice(320, 240)) return false;
        Camera camera;
        camera.dir = {0, 0, -1};
        camera.zFar = 2000;
        camera.sx = 320;
        camera.sy = 240;
        if (!camera.Apply(renderDevice)) return false;
        frameClock.actFrameTime = 0.033;
        fxClassCache.Get("fx/b.fxanim", true);
        FxList& list = *EffectsOf(&scene.location);
        for (int i = 0; i < kEffects; ++i) {
            auto* fx = static_cast<FxAnim*>(fxClassCache.Instantiate("fx/b.fxanim"));
            fx->Start({static_cast<float>(i % 40) * 4 - 80, static_cast<float>(i / 40) * 4 - 50, -150}, {0, 0, 1},
                      &scene.location);
            list.Add(fx);
            scene.effects.push_back(fx);
        }
        return true;
    }();
    scene.ready = made;
    return scene;
}

void ListFrame(BillboardScene& s) {
    EffectsOf(&s.location)->Update();
    // The location draws the visible effects from its frame lists, the transparent ones back to front.
    s.location.BuildRenderLists();
    s.location.DrawObjectList(s.location.Lists().renderList, 0, false);
    s.location.DrawObjectList(s.location.Lists().renderList, 1, false);
    s.location.DrawObjectList(s.location.Lists().transparentList, 2, true);
    glFinish();
}

// The same quads, textures and colours, drawn straight.
void PlainFrame(BillboardScene& s) {
    for (FxAnim* fx : s.effects) {
        fx->frames.Bind();
        const Vector3 at = fx->GetPosition();
        DrawRotatedBillboard(&at, 6, 6, fx->angle, fx->cornerColors[0], nullptr);
    }
    glFinish();
}

void BM_BillboardsListVsPlain(benchmark::State& state) {
    bench::SideBySide<BillboardScene, Billboards, ListFrame, PlainFrame>(state, "listMs", "plainMs");
}
BENCHMARK(BM_BillboardsListVsPlain)->Unit(benchmark::kMillisecond);

struct ClassScene {
    bool ready = false;
    FxList maker;
};

ClassScene& Classes() {
    static ClassScene scene;
    MakeFiles();
    scene.ready = fxClassCache.Get("fx/b.fxanim", true) != nullptr && fxClassCache.Release("fx/b.fxanim");
    static bool held = fxClassCache.Get("fx/b.fxanim", true) != nullptr;
    scene.ready = scene.ready && held;
    return scene;
}

void FromCache(ClassScene&) { delete fxClassCache.Instantiate("fx/b.fxanim"); }
void FromFile(ClassScene& s) { delete s.maker.CreateFx("fx/b.fxanim", false); }

void BM_InstantiateVsCreateFx(benchmark::State& state) {
    bench::SideBySide<ClassScene, Classes, FromCache, FromFile>(state, "cacheMs", "fileMs");
}
BENCHMARK(BM_InstantiateVsCreateFx);

}  // namespace
