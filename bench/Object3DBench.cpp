// 500 animated objects, each with its own instance of one small skinned model: a frame of the object layer
// (the manager's update, each object's visibility, the opaque and the translucent draw pass) beside the same
// model updates and draws in a plain loop over the instances. Every other object and instance is half
// transparent and drawn in the second pass. The difference is what the object layer adds.

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EngineDevice.h"
#include "ScratchFolder.h"
#include "SideBySide.h"
#include "device_api/RenderDevice.h"
#include "foundation/AppState.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawGlobals.h"
#include "models/CoreModel.h"
#include "models/ModelInstance.h"
#include "objects/GoList.h"
#include "objects/LocationView.h"
#include "objects/Object3D.h"
#include "platform/window/Window.h"

namespace {

constexpr int kObjects = 500;

class BenchLocation : public LocationView {
public:
    BenchLocation() { objects.location = this; }
    ~BenchLocation() override { objects.Clear(); }
    uint32_t MapColor() const override { return 0xFFFFFFFF; }
    float RectSizeX() const override { return 40; }
    GoList* Objects() override { return &objects; }
    const SceneObject* CurrentObject() const override { return nullptr; }
    const char* Path() const override { return ""; }
    void DetachGameObject(GameObject* object) override { object->location = nullptr; }
    void RemoveFromModelRecords(GameObject*) override {}
    GoList objects;
};

void Write(const std::string& path, const std::string& text) {
    if (std::filesystem::path(path).has_parent_path())
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A two-bone chain holding a quad, and an animation that swings it, under a scratch folder.
void WriteModel() {
    const char* bone = " origin %s len 1 QUATERNIONabsmatrix 0 0 0 1 QUATERNION-PRISM 0 0 0 1 QUATERNION 0 0 0 1 end\n";
    auto bones = [&](const char* a, const char* b) {
        char line[2][256];
        std::snprintf(line[0], sizeof line[0], bone, a);
        std::snprintf(line[1], sizeof line[1], bone, b);
        return std::string(line[0]) + line[1];
    };
    std::string influences;
    for (int i = 0; i < 4; ++i) influences += " Influence 0 v " + std::to_string(10 + i) + " b 1 w 1.0 x 0\n";
    Write("m/c.raw.skl", "(Skeleton SkeletonName Body SkeletonId 7 BonesCount 2\n" + influences + "(Bones\n" +
                             bones("0 0 0", "0 0 0") + "))\n");
    std::string mesh =
        "SubMeshCount 1\n(SubMesh id 0 VertexCount 4 FacesCount 2 Material TextureName s.tga none "
        "TextureCoordinateCount 1\n";
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i)
        mesh += " (vertex v " + std::to_string(i) + " OryginalId " + std::to_string(10 + i) + " position " +
                std::to_string(corners[i][0]) + " " + std::to_string(corners[i][1]) + " 0 normal 0 0 1 uv 0 0)\n";
    mesh += " (face vertices 0 1 2) (face vertices 0 2 3))\n";
    Write("m/q.raw.msh", mesh);
    Write("m/move.raw.anm",
          "(Animation duration 1 SkeletonName Body SkeletonId 7 Frames 2 BonesCount 2\n"
          " (Frame time 0\n" +
              bones("0 0 0", "0 0 0") + ")\n (Frame time 1\n" + bones("1 0 0", "0 0 0") + "))\n");
    Write("m/c.mdl", "(skeleton c.raw.skl)\n(mesh q.raw.msh)\n(animation move.raw.anm move)\n");
    Write("thing.object3d", "(model \"m\\\\c.mdl\") (standardAnim \"move\")\n");
}

struct Scene {
    bool ready = false;
    CoreModelCache cache;
    std::unique_ptr<BenchLocation> location;
    std::vector<ModelInstance*> plain;
};

Scene& GetScene() {
    static Scene scene;
    static bool made = [] {
        if (!bench::OpenEngineDevice(256, 256)) return false;
        static bench::ScratchFolder folder("veltrane-object3d-bench");
        std::filesystem::current_path(folder.path);
        WriteModel();
        scene.cache.Init();
        coreModelCache = &scene.cache;
        const float zNear = 3;
        Vector3 eye{0, 0, zNear};
        renderDevice->SetProjection(false, -zNear, -zNear, zNear, zNear, 0, zNear - 1000, &eye);
        Vector3 position{0, 0, -zNear}, direction{0, 0, 1}, up{0, 1, 0};
        renderDevice->SetView(&position, &direction, &up);
        scene.location = std::make_unique<BenchLocation>();
        for (int i = 0; i < kObjects; ++i) {
            const Vector3 at{static_cast<float>(i % 25) * 2 - 25, static_cast<float>(i / 25) * 2 - 20, -60};
            auto* object = new Object3D();
            object->location = scene.location.get();
            object->Load("thing.object3d", false);
            scene.location->objects.Add(object);
            object->Place(at.x, at.y, at.z);
            if (i % 2) object->Alpha().Set(0.5f);
            ModelInstance* instance = scene.cache.CreateModelInstance("m\\c.mdl");
            instance->position = at;
            instance->PlayAnimByName(0, "move", 0, -1, 1);
            // The same colour as the object's: the translucent half draws in the second pass, blended.
            const uint32_t colour = i % 2 ? 0x7FFFFFFFu : 0xFFFFFFFFu;
            instance->appliedColor = colour;
            for (auto& mesh : instance->submeshBuffers)
                for (SubmeshBuffer& buffer : mesh) buffer.SetColour(colour);
            scene.plain.push_back(instance);
        }
        frameClock.actFrameTime = 0.02;
        scene.ready = true;
        return true;
    }();
    (void)made;
    return scene;
}

// One frame of the objects: update, visibility and both draw passes through the object manager.
void ObjectFrame(Scene& s) {
    GoList& list = s.location->objects;
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
    list.UpdateAll(false);
    for (int i = 0; i < list.Count3D(); ++i)
        if (GameObject* object = list.Entry3D(i)) object->TickVisible();
    for (int pass : {0, 1})
        for (int i = 0; i < list.Count3D(); ++i)
            if (GameObject* object = list.Entry3D(i)) object->Render(pass, 0);
    renderDevice->Present(false);
}

// The same model work in a plain loop.
void PlainFrame(Scene& s) {
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
    for (ModelInstance* instance : s.plain) {
        const Matrix4x3& world = instance->GetWorldMatrix();
        renderDevice->SetWorldMatrix(&world);
        if (renderDevice->TestBox(&instance->box.min, &instance->box.max, 0) != 0) instance->UpdateFrame();
        instance->Update(0.02f);
    }
    for (int pass : {0, 1})
        for (ModelInstance* instance : s.plain) {
            // Each instance is drawn in its own pass only, as the objects are.
            if ((pass == 1) != (instance->appliedColor >> 24 != 0xFF)) continue;
            vertexColor = instance->appliedColor;
            instance->Render(instance->GetWorldMatrix(), pass);
        }
    vertexColor = 0xFFFFFFFFu;
    renderDevice->Present(false);
}

// Both frames in turn, the counter "ratio" the object layer's time over the loop's.
void ObjectLayerOverPlainLoop(benchmark::State& state) {
    bench::SideBySide<Scene, GetScene, ObjectFrame, PlainFrame>(state, "objectLayerMs", "plainLoopMs");
}

BENCHMARK((bench::Frames<Scene, GetScene, ObjectFrame>))->Name("ObjectLayer")->Unit(benchmark::kMillisecond);
BENCHMARK((bench::Frames<Scene, GetScene, PlainFrame>))->Name("PlainLoop")->Unit(benchmark::kMillisecond);
BENCHMARK(ObjectLayerOverPlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace
