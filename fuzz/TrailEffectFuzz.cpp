// Trail, ribbon, shaft, beam, tube, group and orbit files under arbitrary text, then an arbitrary path. The
// first byte picks the kind; the file's text runs to the first zero byte and is written under every kind's
// name, so groups and orbits find their sub-effects in it; after the zero, each four bytes are one step
// (placing, move to, move by, or a frame of updates and drawing, and a point). No point the effect keeps may
// stop being a number. A missing file, also one an orbit reads as it starts, is the parser's fatal error.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "EffectFuzz.h"
#include "effects/Fx.h"
#include "effects/FxCross.h"
#include "effects/FxCrossEx.h"
#include "effects/FxTube.h"
#include "effects/FxWShaft.h"
#include "effects/FxWelder.h"
#include "foundation/Exception.h"

namespace {

const char* const kNames[] = {"e.fxcross", "e.fxcrossEx", "e.fxwshaft", "e.fxwelder",
                              "e.fxtube",  "e.fxgroup",   "e.fxstech"};

void MustBeNumber(const Vector3& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) __builtin_trap();
}

// Every point the trail kinds keep.
void CheckPoints(Fx* effect) {
    if (auto* cross = dynamic_cast<FxCross*>(effect))
        for (int i = 0; i < cross->SpriteCount(); ++i) MustBeNumber(cross->SpriteAt(i).position);
    if (auto* ribbon = dynamic_cast<FxCrossEx*>(effect))
        for (int i = 0; i < ribbon->NodeCount(); ++i)
            for (const Vector3& p : ribbon->NodeAt(i).corners) MustBeNumber(p);
    if (auto* shaft = dynamic_cast<FxWShaft*>(effect))
        for (int i = 0; i < shaft->SpriteCount(); ++i)
            if (!std::isfinite(shaft->SpriteAt(i).size)) __builtin_trap();
    if (auto* tube = dynamic_cast<FxTube*>(effect))
        for (int i = 0; i < tube->RingCount(); ++i)
            for (const FxTube::Point& p : tube->RingAt(i).points) MustBeNumber(p.position);
    if (auto* beam = dynamic_cast<FxWelder*>(effect)) MustBeNumber(beam->endPoint);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static EffectFuzzWorld world;
    if (size == 0) return 0;
    const char* name = kNames[data[0] % 7];
    const auto* text = reinterpret_cast<const char*>(data + 1);
    const size_t textSize = strnlen(text, size - 1);
    for (const char* each : kNames) EffectFuzzWorld::Write(each, std::string(text, textSize));
    Fx* effect = nullptr;
    try {
        effect = world.List().CreateFx(name, false);
    } catch (const Exception&) {
        return 0;
    }
    if (!effect) return 0;
    std::unique_ptr<Fx> owned(effect);
    // An orbit reads its copies' file when it starts: a missing one is the same fatal error.
    try {
        effect->Start({0, 0, 0}, {0, 1, 0}, &world.location);
    } catch (const Exception&) {
        return 0;
    }
    if (data[0] & 0x80) effect->MakeImmortal();
    for (size_t at = 1 + textSize + 1; at + 4 <= size; at += 4) {
        const uint8_t op = data[at];
        // Points on a coarse grid with an occasional far or tiny step.
        const float scale = op & 0x10 ? 1e4f : op & 0x20 ? 1e-3f : 1.0f;
        const Vector3 p{static_cast<int8_t>(data[at + 1]) * scale, static_cast<int8_t>(data[at + 2]) * scale,
                        static_cast<int8_t>(data[at + 3]) * scale};
        switch (op & 3) {
        case 0: effect->SetPosition(p); break;
        case 1: effect->MoveTo(p); break;
        case 2: effect->MoveBy(p); break;
        default:
            frameClock.actFrameTime = op & 4 ? 0.05 : 0.033;
            effect->Advance();
            for (int pass = 0; pass < 3; ++pass) effect->Render(pass, 0);
            break;
        }
        if (op & 8) effect->SetDirection(p);
        CheckPoints(effect);
    }
    if (data[0] & 0x40) effect->Finish();
    world.List().Add(owned.release());
    world.Run();
    return 0;
}
