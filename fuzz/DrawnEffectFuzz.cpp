// The drawn terrain effects' definition readers over arbitrary bytes: the first byte chooses the class, the
// rest is its definition file (held in memory). The effect's geometry is filled into a vertex array of the
// shared buffer's size, then its box and picking, the editor's steps, the animation hooks at a game time
// the second byte gives, and a duplicate run. A key without its value is the engine exception; anything
// else is a fault.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "device_api/Vertex.h"
#include "foundation/Exception.h"
#include "foundation/FrameClock.h"
#include "foundation/Parcon.h"
#include "location/Location.h"
#include "location_objects/terrain_effects/TeDrawnEffect.h"
#include "location_objects/terrain_effects/TeShockWave.h"
#include "location_objects/terrain_effects/TeWeaponFire.h"

namespace {

std::map<std::string, std::string> files;
constexpr char kDefinition[] = "te.def";

std::unique_ptr<TerrainEffect> Make(uint8_t choice, Location& location) {
    std::unique_ptr<TerrainEffect> effect;
    switch (choice % 2) {
    case 0: effect = std::make_unique<TeWeaponFire>(); break;
    default: effect = std::make_unique<TeShockWave>(); break;
    }
    effect->definitionOpener = MemoryFileOpener(&files);
    effect->SetLocation(&location);
    effect->Load(kDefinition);
    return effect;
}

// Every vertex the class writes must lie in the buffer a lock could hand out.
void FillGeometry(TerrainEffect& effect) {
    static std::vector<Vertex3D> buffer(kVertexBuffer3DSize);
    const uint32_t colours[4] = {0xFFFFFFFF, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000};
    if (auto* fire = dynamic_cast<TeWeaponFire*>(&effect)) {
        for (int strip = 0; strip < TeWeaponFire::kStrips; ++strip) {
            if (fire->quads[strip].size() * 4 > buffer.size()) __builtin_trap();
            fire->FillStrip(strip, buffer.data(), colours);
        }
    } else if (auto* wave = dynamic_cast<TeShockWave*>(&effect)) {
        wave->FillRing(buffer.data(), colours, frameClock.gameTime);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    files[kDefinition] = std::string(reinterpret_cast<const char*>(data + 2), size - 2);
    Location location;
    location.CreateGrid(2, 2, 10, 10, 1);
    frameClock.actFrameTime = 0.05;
    frameClock.gameTime = data[1] * 7.3;
    std::unique_ptr<TerrainEffect> effect;
    try {
        effect = Make(data[0], location);
    } catch (const Exception&) {
        return 0;  // a key without its value
    }
    effect->SetPosition({5, 1, 5});
    effect->SetDirection({1, 0, 1});
    FillGeometry(*effect);
    Vector3 hit;
    float distance = 0;
    (void)effect->RayTest({5, 50, 5}, {5, -50, 5}, &hit, &distance, nullptr);
    (void)effect->RayTest({0, 1, 0}, {10, 1, 10}, nullptr, nullptr, nullptr);
    for (int flags : {1 | 8, 2 | 8, 2 | 4 | 8 | 16, 1 | 4 | 16}) effect->EditScale(flags);
    effect->Tick();
    effect->TickVisible();
    effect->Step();
    effect->StepVisible();
    effect->ApplyColours();
    effect->RotateStep(14);
    FillGeometry(*effect);
    (void)effect->frame.GetWorldMatrix();
    (void)effect->GetCreateArgs();
    std::unique_ptr<TerrainEffect> copy(effect->Duplicate());
    copy->TickVisible();
    FillGeometry(*copy);
    return 0;
}
