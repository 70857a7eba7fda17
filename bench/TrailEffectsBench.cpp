// Trail effects side by side with plain loops drawing the same vertices: a 500-sprite shaft and a 500-node
// ribbon, each updated and drawn, against a loop filling the same billboards or the same ribbon vertices;
// and a 200-ring tube of 16 points a ring against a loop filling the same vertex list. Each drawn frame
// ends with glFinish, so the rasteriser's work is counted in the frame that asked for it.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "EngineDevice.h"
#include "SideBySide.h"
#include "device_api/RenderDevice.h"
#include "effects/FxCrossEx.h"
#include "effects/FxList.h"
#include "effects/FxTube.h"
#include "effects/FxWShaft.h"
#include "foundation/FrameClock.h"
#include "graphics/Camera.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"
#include "platform/files/PathResolver.h"

namespace {

// Times a shaft, a ribbon and a tube effect against hand-written loops that draw from the effects'
// own records. The trails are laid once into a static scene that both sides of each pair share, so
// the loops read the very sprites, nodes and rings the effects render. Only the effect side
// advances the records. The ready flag is set from a check that the trails came out at exactly the
// expected counts.
struct TrailScene {
    bool ready = false;
    std::unique_ptr<FxWShaft> shaft;
    std::unique_ptr<FxCrossEx> ribbon;
    std::unique_ptr<FxTube> tube;
};

// Effects that never age out, laid once in a folder of the benchmark's own.
TrailScene& Trails() {
    // The set-up lambda uses this static without a capture, so it has to be declared first. The
    // lambda runs on the first call only, and a set-up that failed leaves ready false on every
    // later call.
    static TrailScene scene;
    static bool made = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltrane-trailbench-XXXXXX").string();
        // mkdtemp writes the folder's final name over the X's in place, so it needs the string's
        // writable buffer, and pattern then holds the real path.
        if (!::mkdtemp(pattern.data())) return false;
        std::filesystem::current_path(pattern);
        // Each stream is a temporary, flushed and closed at the end of its statement, so the files
        // are complete on disk before CreateFx asks for them by their relative names.
        std::ofstream("s.fxwshaft") << "(distance 1)(lifeTime 1000000)(sourceSize 2)(destSize 3)(sourceColor 1 0 0 1)"
                                       "(destColor 0 0 1 1)(rotate 0.5)\n";
        std::ofstream("r.fxcrossEx") << "(lifeTime 1000000)(sourceColorOutside 1 0 0 1)(destColorInside 0 1 0 1)\n";
        std::ofstream("t.fxtube") << "(ringPoints 16)(lifeTime 1000000)(size 2)(sourceColor 1 1 0 1)\n";
        pathResolver.ForgetAll();
        if (!bench::OpenEngineDevice(320, 240)) return false;
        Camera camera;
        camera.dir = {0, 0, -1};
        camera.zFar = 2000;
        camera.sx = 320;
        camera.sy = 240;
        if (!camera.Apply(renderDevice)) return false;
        // No game loop runs here to set the frame time, so it is fixed at about 30 frames a
        // second.
        frameClock.actFrameTime = 0.033;
        FxList maker;
        // A failed cast gives null, which the check below turns into a failed set-up. The scene
        // takes ownership, since maker goes when the lambda returns.
        scene.shaft.reset(dynamic_cast<FxWShaft*>(maker.CreateFx("s.fxwshaft", false)));
        scene.ribbon.reset(dynamic_cast<FxCrossEx*>(maker.CreateFx("r.fxcrossEx", false)));
        scene.tube.reset(dynamic_cast<FxTube*>(maker.CreateFx("t.fxtube", false)));
        if (!scene.shaft || !scene.ribbon || !scene.tube) return false;
        scene.shaft->Start({-250, -20, -300}, {1, 0, 0}, nullptr);
        // The shaft runs 500.5 units from -250 to 250.5 at a distance of 1, which gives 500
        // sprites; the spare half unit keeps the last one clear of rounding.
        scene.shaft->SetPosition({250.5f, -20, -300});
        scene.ribbon->Start({-500, 20, -600}, {1, 0, 0}, nullptr);
        scene.ribbon->SetPosition({500.5f, 20, -600});
        scene.tube->Start({-100, 0, -300}, {1, 0, 0}, nullptr);
        // Start and the 199 moves of one unit each, from x = -99 to 99, should leave the 200 rings
        // checked below.
        for (int i = 1; i < 200; ++i) scene.tube->SetPosition({-100 + static_cast<float>(i), 0, -300});
        return scene.shaft->SpriteCount() == 500 && scene.ribbon->NodeCount() == 500 && scene.tube->RingCount() == 200;
    }();
    scene.ready = made;
    return scene;
}

void ShaftAndRibbonFrame(TrailScene& s) {
    s.shaft->Advance();
    s.shaft->Render(1, 0);
    s.ribbon->Advance();
    s.ribbon->Render(1, 0);
    glFinish();
}

// The same billboards and ribbon vertices from the effects' own records, written straight.
void PlainShaftAndRibbonFrame(TrailScene& s) {
    renderDevice->SetTexture(0, 0);
    for (int i = 0; i < s.shaft->SpriteCount(); ++i) {
        const FxWShaft::Sprite& sprite = s.shaft->SpriteAt(i);
        DrawRotatedBillboard(&sprite.position, sprite.size, sprite.size, sprite.angle, sprite.color, nullptr);
    }
    // The node positions go into the vertices unchanged, so the world matrix must not move them.
    renderDevice->SetWorldMatrix(&identityMatrix);
    // Five vertices a node, its centre and four corners: 500 nodes make 2500, well within the
    // 16-bit indices.
    const auto count = static_cast<uint32_t>(s.ribbon->NodeCount() * 5);
    int32_t first = 0;
    auto* v = static_cast<Vertex3D*>(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, count));
    if (!v) return;
    // The u of the corners: 1 for the first two and 0 for the last two, with the centre halfway at
    // 0.5.
    static constexpr float kU[4] = {1, 1, 0, 0};
    for (int i = 0; i < s.ribbon->NodeCount(); ++i) {
        const FxCrossEx::Node& node = s.ribbon->NodeAt(i);
        *v++ = {node.centre.x, node.centre.y, node.centre.z, 0, 0, 1, node.insideColor, 0.5f, node.v};
        for (int c = 0; c < 4; ++c)
            *v++ = {node.corners[c].x, node.corners[c].y, node.corners[c].z, 0, 0, 1, node.outsideColor, kU[c], node.v};
    }
    renderDevice->UnlockVertexBuffer(vertexBuffer3D);
    // The ribbon's own index list is reused, so the vertices above must keep its order: the centre
    // first, then corners 0 to 3, node by node.
    const std::vector<uint16_t>& indices = s.ribbon->Indices();
    renderDevice->DrawIndexedPrimitive(kPrimTriangleList, vertexBuffer3D, static_cast<uint32_t>(first), count,
                                       indices.data(), static_cast<uint32_t>(indices.size()));
    glFinish();
}

void TubeFrame(TrailScene& s) {
    s.tube->Advance();
    s.tube->Render(1, 0);
    glFinish();
}

// Writes one vertex for each ring point into a single locked range, 200 x 16 = 3200 of them, and
// draws them with the tube's own indices. A failed lock ends the frame before anything is drawn.
void PlainTubeFrame(TrailScene& s) {
    renderDevice->SetWorldMatrix(&identityMatrix);
    renderDevice->SetTexture(0, 0);
    const auto count = static_cast<uint32_t>(s.tube->RingCount() * s.tube->ringPoints);
    int32_t first = 0;
    auto* v = static_cast<Vertex3D*>(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, count));
    if (!v) return;
    for (int i = 0; i < s.tube->RingCount(); ++i) {
        const FxTube::Ring& ring = s.tube->RingAt(i);
        // The range was sized by ringPoints, so each ring must hold exactly that many points for
        // the writes to fill it.
        for (const FxTube::Point& p : ring.points)
            *v++ = {p.position.x, p.position.y, p.position.z, 0, 0, 1, ring.color, p.u, p.v};
    }
    renderDevice->UnlockVertexBuffer(vertexBuffer3D);
    const std::vector<uint16_t>& indices = s.tube->Indices();
    renderDevice->DrawIndexedPrimitive(kPrimTriangleList, vertexBuffer3D, static_cast<uint32_t>(first), count,
                                       indices.data(), static_cast<uint32_t>(indices.size()));
    glFinish();
}

void BM_ShaftAndRibbonVsPlain(benchmark::State& state) {
    bench::SideBySide<TrailScene, Trails, ShaftAndRibbonFrame, PlainShaftAndRibbonFrame>(state, "effectsMs", "plainMs");
}
BENCHMARK(BM_ShaftAndRibbonVsPlain)->Unit(benchmark::kMillisecond);

void BM_TubeVsPlain(benchmark::State& state) {
    bench::SideBySide<TrailScene, Trails, TubeFrame, PlainTubeFrame>(state, "tubeMs", "plainMs");
}
BENCHMARK(BM_TubeVsPlain)->Unit(benchmark::kMillisecond);

}  // namespace
