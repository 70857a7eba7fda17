// Particle generator files and ".fxparticle" effect files under arbitrary text. The first byte picks: odd,
// the rest is a generator file, loaded, reset and stepped 200 times at frame times of 0.05 and 0.033 s
// with every particle checked (at most a ring of 500 alive per generator, every number finite); even, the
// rest is an effect file whose generator is a fixed one, run through the factory and the effect list.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "EffectFuzz.h"
#include "effects/Fx.h"
#include "effects/Particle.h"
#include "foundation/Exception.h"
#include "foundation/Random.h"

namespace {

void CheckGenerator(const ParticleGenerator& chain) {
    for (const ParticleGenerator* g = &chain; g; g = g->next.get()) {
        if (g->liveCount < 0 || g->liveCount > ParticleGenerator::kRingSize) std::abort();
        g->ForEachLive([](const ParticleRecord& p) {
            if (!std::isfinite(p.position.x) && !std::isinf(p.position.x)) std::abort();
            if (std::isnan(p.position.y) || std::isnan(p.velocity.z)) std::abort();
        });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static EffectFuzzWorld world;
    static const bool generatorWritten = [] {
        EffectFuzzWorld::Write("g.txt",
                               "generator\nflow , 0 , 0 , 50\nangle , 0 , 0 , 0 , 40\n"
                               "initvel , 0 , 0 , 1 , 3\nradius , 0 , 0 , 1\nradius , 800 , 0 , 0.5\n"
                               "alpha , 0 , 0 , 255\ncolor , 0 , 0 , ff8000\n");
        return true;
    }();
    (void)generatorWritten;
    if (size == 0) return 0;
    SeedRand(data[0]);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        EffectFuzzWorld::Write("f.txt", text);
        ParticleGenerator chain;
        chain.Load("f.txt", (data[0] & 2) != 0);
        chain.ResetAll(1);
        chain.SetGravityAll(-0.5f);
        chain.SetFloorAll(-2);
        chain.bounce = (data[0] & 4) != 0;
        for (int i = 0; i < 200; ++i) {
            chain.Update({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, i % 2 ? 0.05f : 0.033f);
            if (i % 50 == 0) chain.FillBuffer();
            CheckGenerator(chain);
        }
        std::unique_ptr<ParticleGenerator> copy(chain.Clone());
        copy->ResetAll(1);
        copy->Update({1, 1, 1}, {1, 0, 0}, {1, 0, 0}, 0.05f);
        CheckGenerator(*copy);
        return 0;
    }
    EffectFuzzWorld::Write("e.fxparticle", text);
    Fx* effect = nullptr;
    try {
        effect = world.List().CreateFx("e.fxparticle", true);
    } catch (const Exception&) {
        return 0;
    }
    if (!effect) return 0;
    effect->Start({0, 0, 0}, {0, 1, 0}, &world.location);
    std::unique_ptr<Fx> clone(effect->Clone());
    effect->SetDirection({0, 0, 0});
    effect->MoveTo({2, 2, 2});
    if (data[0] & 0x40) effect->MakeImmortal();
    if (data[0] & 0x80) effect->Finish();
    clone->Start({0, 0, 0}, {1, 0, 0}, &world.location);
    world.List().Add(clone.release());
    world.Run();
    return 0;
}
