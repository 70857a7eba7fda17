// Developer objects of a generated location: a point's position by name among 2,000 dev objects from the
// registry's sorted search side by side with a scan of every object comparing names without regard to case
// (the setup checks that both answer alike); and a frame of the location's dev-object work with 100 sound
// points fading and 50 areas over 200 walkers.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "SideBySide.h"
#include "audio/SoundSystem.h"
#include "base/CaseFold.h"
#include "foundation/FrameClock.h"
#include "location/Location.h"
#include "location_objects/AreaTrigger.h"
#include "location_objects/DevArea.h"
#include "location_objects/DevModel.h"
#include "location_objects/DevSoundPoint.h"
#include "location_objects/LocationEntries.h"
#include "objects/GoList.h"
#include "objects/Object3D.h"
#include "support/PlacedObjectHooks.h"

namespace {

// Times a lookup of dev points by name and one frame of updates for sound points and areas. AddDev
// supplies the objects for both, pairing each with a DevModel that carries its position and name.
// The lookup scene checks its queries once while it is built and aborts if the search and the scan
// differ. The frame benchmark moves some walkers, restarts fades that have stopped and then
// updates the whole registry.
constexpr int kObjects = 2000;

// The model gets its location, position, object and name before the registry's Add is called, so
// the object is already complete when it is registered. The returned pointer is for further setup
// by the caller.
template <class Kind>
Kind* AddDev(Location& location, const std::string& name, Vector3 at) {
    auto* object = new Kind;
    auto* model = new DevModel;
    model->SetLocation(&location);
    model->SetPosition(at);
    model->SetDevObject(object);
    model->SetName(name.c_str());
    AddPlacedObject(&location, model);
    location.DevObjects().Add(object);
    return object;
}

struct NameScene {
    bool ready = false;
    Location location;
    std::vector<std::string> queries;
    size_t next = 0;
    float sum = 0;

    NameScene() {
        location.CreateGrid(16, 16, 10, 10, 1);
        std::mt19937 random(3);
        std::uniform_real_distribution<float> across(-70, 70);
        for (int i = 0; i < kObjects; ++i) {
            // Every fourth object is a plain DevObject and the rest are points: 8 becomes lamp_8,
            // 9 becomes Spot_9. Looking up a lamp therefore tests a name that exists but is not a
            // point.
            const std::string name = (i % 4 ? "Spot_" : "lamp_") + std::to_string(i);
            if (i % 4)
                AddDev<DevPoint>(location, name, {across(random), 0, across(random)});
            else
                AddDev<DevObject>(location, name, {across(random), 0, across(random)});
        }
        for (int i = 0; i < 512; ++i) {
            // Numbers run to 2,099 while objects stop at 1,999, so about one query in 21 finds
            // nothing. The upper-case prefixes make a match depend on ignoring case.
            const int n = static_cast<int>(random() % (kObjects + 100));
            queries.push_back((n % 4 ? "SPOT_" : "LAMP_") + std::to_string(n));
        }
        for (const std::string& name : queries) {
            const Vector3 a = location.DevObjects().PointPosition(name.c_str()), b = Scan(name.c_str());
            if (a.x != b.x || a.z != b.z) {
                std::fprintf(stderr, "search and scan differ for %s\n", name.c_str());
                std::abort();
            }
        }
        ready = true;
    }
    // The first object with the name decides the answer. If it is not a point the result is the
    // zero vector, the same as for an unknown name. Objects without a name are skipped before the
    // comparison.
    Vector3 Scan(const char* name) const {
        for (const auto& object : location.DevObjects().objects) {
            const char* own = object->GetName();
            if (own && EqualNoCase(own, name)) return object->kindFlags & kDevPoint ? object->GetPosition() : Vector3{};
        }
        return {};
    }
};

NameScene& TheNameScene() {
    static NameScene scene;
    return scene;
}

void BySearch(NameScene& s) {
    // Leaves next where it is. ByScan advances it, so a search followed by a scan asks for the
    // same name.
    s.sum += s.location.DevObjects().PointPosition(s.queries[s.next % s.queries.size()].c_str()).x;
    benchmark::DoNotOptimize(s.sum);
}
void ByScan(NameScene& s) {
    s.sum += s.Scan(s.queries[s.next++ % s.queries.size()].c_str()).x;
    benchmark::DoNotOptimize(s.sum);
}

void BM_PointPositionSearchVsScanIgnoringCase(benchmark::State& state) {
    bench::SideBySide<NameScene, TheNameScene, BySearch, ByScan>(state, "searchMs", "scanMs");
}
BENCHMARK(BM_PointPositionSearchVsScanIgnoringCase);

// 100 sound points (fading in and out in turn, without a sound system: their gain changes go nowhere) and 50
// areas of four corners each, 200 walkers moving among them; one frame of the location's dev-object work.
void BM_SoundPointsAndAreasOverWalkersFrame(benchmark::State& state) {
    InstallPlacedObjectHooks();
    Location location;
    location.CreateGrid(32, 32, 10, 10, 1);
    SetCurrentLocation(&location);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> across(-150, 150);
    std::vector<DevSoundPoint*> sounds;
    for (int i = 0; i < 100; ++i) {
        auto* point =
            AddDev<DevSoundPoint>(location, "sound_" + std::to_string(i), {across(random), 0, across(random)});
        point->fadeSpeed = i % 2 ? 0.5f : -0.5f;
        point->fadeFactor = 0.5f;
        sounds.push_back(point);
    }
    for (int i = 0; i < 50; ++i) {
        const Vector3 at{across(random), 0, across(random)};
        auto* area = AddDev<DevArea>(location, "area_" + std::to_string(i), at);
        // The four slots must exist before SetPoint fills them by index.
        area->corners.assign(4, nullptr);
        // Corners of a 40 x 40 square, listed in order around its edge.
        const Vector3 offsets[4] = {{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}};
        for (int c = 0; c < 4; ++c) area->SetPoint(AddDev<DevAreaPoint>(location, "", at + offsets[c]), c);
        auto trigger = std::make_unique<AreaTrigger>();
        trigger->objectMask = 0xFFFFFFFF;
        // The raw pointer stays valid after the move below, which hands over ownership without
        // moving the trigger itself.
        area->pTrigger = trigger.get();
        dynamic_cast<DevModel*>(area->pModel)->triggers.push_back(std::move(trigger));
    }
    std::vector<Object3D*> walkers;
    for (int i = 0; i < 200; ++i) {
        auto* walker = new Object3D;
        walker->kind = kKindHero;
        walker->Pose().SetPositionAlone({across(random), 0, across(random)});
        location.Objects()->Add(walker);
        walkers.push_back(walker);
    }
    frameClock.actFrameTime = 0.02;
    size_t step = 0;
    for (auto _ : state) {
        // A quarter of the walkers, 50, move each frame. Each one takes 16 steps of 2 units one
        // way during 64 frames, then 32 units back during the next 64.
        for (size_t i = step % 4; i < walkers.size(); i += 4)
            walkers[i]->Pose().SetPositionAlone(walkers[i]->GetPosition() + Vector3{(step & 64) ? -2.0f : 2.0f, 0, 0});
        // A speed of 0 marks a fade that has stopped. It is sent back the other way, so fading
        // work continues however long the benchmark runs.
        for (DevSoundPoint* point : sounds)
            if (point->fadeSpeed == 0) point->fadeSpeed = point->fadeFactor > 0.5f ? -0.5f : 0.5f;
        location.DevObjects().UpdateAll();
        ++step;
    }
    // The location is a local about to be destroyed, so it must not remain the current one.
    SetCurrentLocation(nullptr);
}
BENCHMARK(BM_SoundPointsAndAreasOverWalkersFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
