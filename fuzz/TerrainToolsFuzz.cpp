// The editor's terrain tools on fuzzed grids: random sides, heights, height kinds and model keys, a random
// table from the input, then a run of brushes (texture, raise, level, base height, flatten, every shape,
// falloff and radius), single height edits, ramps and ramp removals at fuzzed vertices (some outside the
// grid). Every call must end, and every vertex must keep a finite height that agrees with its steps.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzReader.h"
#include "foundation/Random.h"
#include "location/Location.h"

namespace {

// -3 .. the vertex count + 2: now and then outside the grid.
int VertexIndex(FuzzReader& in, const Location& location) {
    const int count = static_cast<int>(location.Grid().Vertices().size());
    return static_cast<int>(in.Word() % static_cast<uint32_t>(count + 6)) - 3;
}

void CheckHeights(const Location& location) {
    const float step = location.Grid().HeightStep();
    for (const auto& v : location.Grid().Vertices()) {
        float expected = v->heightSteps * step + v->basePosition.y;
        if (v->heightKind == 2) expected += 0.5f * step;
        if (v->heightKind == 3) expected += 0.75f * step;
        if (!std::isfinite(v->position.y) || std::fabs(v->position.y - expected) > 1e-3f * (1 + std::fabs(expected)))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader in{data, size};
    static Location& location = *new Location;
    const int w = in.Byte() % 12 + 1, h = in.Byte() % 12 + 1;
    location.CreateGrid(w, h, 10, 10, 1 + in.Byte() % 4);
    std::vector<float> table;
    for (int n = in.Byte() % 8 + 1; n > 0; --n) table.push_back(static_cast<float>(in.Byte()) / 255.0f);
    randomTable.SetValues(table);
    for (auto& v : location.Grid().Vertices()) {
        const uint8_t b = in.Byte();
        v->heightSteps = static_cast<int8_t>(b & 0x80 ? b : b % 4);
        v->heightKind = static_cast<int8_t>(in.Byte() % 6) - 1;
        v->heightMode = in.Byte() % 3;
        v->UpdateHeight();
    }
    for (auto& rect : location.Grid().Rects()) rect->UpdateCorners();

    TerrainBrushes& brush = location.Brushes();
    for (int op = 0; op < 24 && in.More(); ++op) {
        brush.pickedVertex = VertexIndex(in, location);
        const bool keep = in.Byte() & 1;
        switch (in.Byte() % 10) {
        case 0: brush.shape = 1 << (in.Byte() % 5); break;  // 16 is no shape: nothing inside
        case 1: brush.radius = in.Byte() % 7; break;        // 6 is one past the scripts' limit
        case 2: brush.falloff = in.Byte() % 3; break;
        case 3: brush.TextureBrush(in.Int(), keep); break;
        case 4: brush.RaiseBrush(in.Int(), in.Byte(), keep); break;
        case 5: brush.LevelBrush(in.Int(), in.Byte(), keep); break;
        case 6: brush.BaseHeightBrush(in.Signed(50), keep); break;
        case 7:
            brush.flattenHeight = in.Signed(50);
            brush.FlattenBrush(in.Signed(50), keep);
            break;
        case 8: location.Ramps().MakeRamp(VertexIndex(in, location), in.Byte(), keep); break;
        default: location.Ramps().ClearRamp(VertexIndex(in, location), keep); break;
        }
        CheckHeights(location);
    }
    location.Free();
    randomTable.SetValues({});
    return 0;
}
