// A model layer over a 5000-vertex skinned model beside the model's own draw, on the engine's render device:
// each frame moves the pose, so both skin it (the layer reuses the vertices the model's draw skinned and
// adds one pass of its own over them).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "EngineDevice.h"
#include "SideBySide.h"
#include "effects/ModelLayer.h"
#include "foundation/Parcon.h"
#include "graphics/Projection.h"
#include "models/CoreModel.h"
#include "models/ModelInstance.h"

namespace {

constexpr int kColumns = 100, kRows = 50;  // 5000 vertices

struct LayerScene {
    bool ready = false;
    std::map<std::string, std::string> files;
    CoreModelCache cache;
    ModelInstance* instance = nullptr;
    ModelLayer layer;
    Matrix4x3 world = Matrix4x3::Identity();
    float time = 0;

    LayerScene() {
        if (!bench::OpenEngineDevice(320, 240)) return;
        // A grid of vertices on the second bone of a two-bone chain; "move" carries the chain along x, so
        // every frame has a new pose to skin.
        const char* bone =
            " origin %g 0 0 len 1 QUATERNIONabsmatrix 0 0 0 1 QUATERNION-PRISM 0 0 0 1 "
            "QUATERNION 0 0 0 1 end\n";
        char line[256];
        std::string influences, mesh = "SubMeshCount 1\n(SubMesh id 0 VertexCount " + std::to_string(kColumns * kRows) +
                                       " FacesCount " + std::to_string(2 * (kColumns - 1) * (kRows - 1)) +
                                       " Material TextureName skin.tga none TextureCoordinateCount 1\n";
        for (int i = 0; i < kColumns * kRows; ++i) {
            const int x = i % kColumns, y = i / kColumns;
            std::snprintf(line, sizeof line, " (vertex v %d OryginalId %d position %d %d 0 normal 0 0 1 uv %g %g)\n", i,
                          i, x, y, x / 100.0, y / 50.0);
            mesh += line;
            influences += " Influence 0 v " + std::to_string(i) + " b 1 w 1.0 x 0\n";
        }
        for (int y = 0; y + 1 < kRows; ++y)
            for (int x = 0; x + 1 < kColumns; ++x) {
                const int a = y * kColumns + x;
                std::snprintf(line, sizeof line, " (face vertices %d %d %d) (face vertices %d %d %d)\n", a, a + 1,
                              a + kColumns, a + 1, a + kColumns + 1, a + kColumns);
                mesh += line;
            }
        mesh += ")\n";
        auto bones = [&](float rootX) {
            char text[512];
            std::snprintf(text, sizeof text, bone, rootX);
            std::string both = text;
            std::snprintf(text, sizeof text, bone, 1.0);
            return both + text;
        };
        const std::string skeleton =
            "(Skeleton SkeletonName Body SkeletonId 7 BonesCount 2\n" + influences + "(Bones\n" + bones(0) + "))\n";
        const std::string anim =
            "(Animation duration 1 SkeletonName Body SkeletonId 7 Frames 2 BonesCount 2\n"
            " (Frame time 0\n" +
            bones(0) + ")\n (Frame time 1\n" + bones(4) + ")\n)\n";
        files["b\\s.raw.skl"] = skeleton;
        files["b\\m.raw.msh"] = mesh;
        files["b\\a.raw.anm"] = anim;
        files["b\\b.mdl"] = "(skeleton s.raw.skl)\n(mesh m.raw.msh)\n(animation a.raw.anm move)\n";
        cache.Init();
        cache.fileOpener = MemoryFileOpener(&files);
        coreModelCache = &cache;
        instance = cache.CreateModelInstance("b\\b.mdl");
        if (!instance) return;
        instance->PlayAnimByName(0, "move", 0, 1000000, 1);
        world.t = {-50, -25, -120};
        ready = true;
    }
};

LayerScene& Scene() {
    static LayerScene scene;
    return scene;
}

void NextPose(LayerScene& s) {
    s.time += 0.016f;
    s.instance->Update(0.016f);
}

void ModelDraw(LayerScene& s) {
    NextPose(s);
    s.instance->Render(s.world, 0);
}

void LayerDraw(LayerScene& s) { s.layer.Draw(s.instance, s.world, s.time, 0.5f); }

void LayerBesideModel(benchmark::State& state) {
    bench::SideBySide<LayerScene, Scene, LayerDraw, ModelDraw>(state, "layerMs", "modelMs");
}
BENCHMARK(LayerBesideModel);

}  // namespace
