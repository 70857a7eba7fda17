// Every terrain effect's definition reader over arbitrary bytes: the first byte chooses the class, the rest
// is its definition file (held in memory). The effect is placed in a small location, then its geometry,
// box and picking, one update of every hook, a duplicate and a motion step run. A key without its value is
// the engine exception; anything else is a fault.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "effects/PlacedEffectParts.h"
#include "foundation/Exception.h"
#include "foundation/FrameClock.h"
#include "foundation/Parcon.h"
#include "location/Location.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/terrain_effects/TeAnim.h"
#include "location_objects/terrain_effects/TeMovingObject.h"
#include "location_objects/terrain_effects/TeParticle.h"
#include "objects/ObjectsHooks.h"

// The second half's classes join when they are built.
#if __has_include("location_objects/terrain_effects/TeFog.h")
#include "location_objects/terrain_effects/TeFog.h"
#include "location_objects/terrain_effects/TeMdlAnim.h"
#include "location_objects/terrain_effects/TeWaveGen.h"
#include "location_objects/terrain_effects/Torch.h"
#define VELT_FUZZ_SECOND_HALF 1
#endif
#if __has_include("location_objects/terrain_effects/TePlant.h")
#include "location_objects/terrain_effects/Shaft.h"
#include "location_objects/terrain_effects/TePlant.h"
#include "location_objects/terrain_effects/Waterfall.h"
#define VELT_FUZZ_DRAWN_EFFECTS 1
#endif

namespace {

std::map<std::string, std::string> files;
constexpr char kDefinition[] = "te.def";

// A new object of the class the byte chooses, reading its definition from the files in memory.
std::unique_ptr<LocationObject> Make(uint8_t choice, Location& location) {
    const Parcon::FileOpener opener = MemoryFileOpener(&files);
    auto load = [&](auto* object) {
        object->definitionOpener = opener;
        object->SetLocation(&location);
        std::unique_ptr<LocationObject> owned(object);
        object->Load(kDefinition);
        return owned;
    };
#if defined(VELT_FUZZ_DRAWN_EFFECTS) && defined(VELT_FUZZ_SECOND_HALF)
    constexpr int kClasses = 10;
#elif defined(VELT_FUZZ_SECOND_HALF)
    constexpr int kClasses = 7;
#else
    constexpr int kClasses = 3;
#endif
    switch (choice % kClasses) {
    case 0: return load(new TeMovingObject);
    case 1: return load(new TeAnim);
    case 2: return load(new TeParticle);
#ifdef VELT_FUZZ_SECOND_HALF
    case 3: return load(new TeFog);
    case 4: return load(new TeWaveGen);
    case 5: return load(new TeMdlAnim);
    case 6: return load(new Torch);
#endif
#if defined(VELT_FUZZ_DRAWN_EFFECTS) && defined(VELT_FUZZ_SECOND_HALF)
    case 7: return load(new TePlant);
    case 8: return load(new Shaft);
    case 9: return load(new Waterfall);
#endif
    default: return nullptr;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const bool hooked = [] {
        objectEffectHooks.newParticles = NewPlacedParticles;
        return true;
    }();
    (void)hooked;
    files[kDefinition] = std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    Location location;
    location.CreateGrid(2, 2, 10, 10, 1);
    frameClock.actFrameTime = 0.05;
    std::unique_ptr<LocationObject> object;
    try {
        object = Make(data[0], location);
    } catch (const Exception&) {
        return 0;  // a key without its value, a missing generator file
    }
    if (!object) return 0;
    object->SetPosition({5, 1, 5});
    object->SetDirection({1, 0, 1});
    object->UpdateCells();
    Vector3 hit;
    float distance = 0;
    (void)object->RayTest({5, 50, 5}, {5, -50, 5}, &hit, &distance, nullptr);
    (void)object->RayTest({0, 1, 0}, {10, 1, 10}, nullptr, nullptr, nullptr);
    object->Tick();
    object->TickVisible();
    object->Step();
    object->StepVisible();
    object->ApplyColours();
    object->RotateStep(14);
    (void)object->GetCreateArgs();
    if (auto* effect = dynamic_cast<TerrainEffect*>(object.get())) {
        effect->EditScale(2 | 4 | 8 | 16);
        (void)effect->frame.GetWorldMatrix();
        std::unique_ptr<TerrainEffect> copy(effect->Duplicate());
        copy->TickVisible();
    }
    if (auto* moving = dynamic_cast<TeMovingObject*>(object.get())) {
        for (int i = 0; i < 3; ++i) moving->Move();
        moving->SetEnabled(false);
        moving->SetEditorMode(true);
    }
    return 0;
}
