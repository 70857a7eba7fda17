// Effect files of every kind under arbitrary text: made by the factory, started, moved about, and run for
// a hundred updates and drawing passes. The first byte picks the kind; a missing value is the parser's
// fatal error (the engine exception), after which nothing of the effect is left.

#include <cstddef>
#include <cstdint>

#include "EffectFuzz.h"
#include "effects/Fx.h"
#include "foundation/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static EffectFuzzWorld world;
    static const char* const kNames[] = {"e.fxanim", "e.fxlight", "e.fxwshaftEx", "e.fxmpmodel"};
    if (size == 0) return 0;
    const char* name = kNames[data[0] % 4];
    EffectFuzzWorld::Write(name, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    Fx* effect = nullptr;
    try {
        effect = world.List().CreateFx(name, true);
    } catch (const Exception&) {
        return 0;
    }
    if (!effect) return 0;
    const float step = static_cast<float>(data[0] >> 2);
    effect->Start({step, 0, -step}, {step - 8, 1, 0}, &world.location);
    std::unique_ptr<Fx> clone(effect->Clone());
    effect->SetDirection({0, 0, 0});
    effect->SetPosition({1, 2, 3});
    effect->MoveTo({2, 2, 2});
    effect->MoveBy({0, 1, 0});
    if (data[0] & 0x40) effect->MakeImmortal();
    if (data[0] & 0x80) effect->Finish();
    clone->Start({0, 0, 0}, {0, 1, 0}, &world.location);
    world.List().Add(clone.release());
    world.Run();
    return 0;
}
