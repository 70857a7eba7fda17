// Background descriptions under arbitrary bytes: every line through the description reader (an error is
// the engine exception), the lists it fills and the scene-only ending, without a device.

#include <climits>
#include <cstddef>
#include <cstdint>

#include "foundation/Exception.h"
#include "foundation/FileStream.h"
#include "graphics/Background.h"
#include "graphics/ScreenTiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > INT_MAX) return 0;
    static bool ready = screen.Init(64, 64);
    (void)ready;
    FileStream stream;
    stream.OpenMemory(data, static_cast<int>(size));
    Background b;
    try {
        b.LoadFrom(&stream, "bkg\\fuzz.bkg", nullptr);
    } catch (const Exception&) {}
    for (const BackgroundPlacement& p : b.placements)
        if (p.pBackground) (void)p.pBackground->GetTileRecord(p.col, p.row);
    (void)b.FrameClearFlags();
    b.Free();
    return 0;
}
