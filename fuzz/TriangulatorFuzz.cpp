// The triangulator on arbitrary outlines: small grids where points coincide and edges cross, and raw
// doubles (infinities and NaN among them). It must end without a fault; every triangle names vertices of
// the outline. The grid outlines also run through the area's outline, linking and clean-up.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "collision/Area.h"
#include "collision/PolyTriangulator.h"

namespace {

constexpr size_t kMaxEdges = 48;

void CheckTriangle(const TriNode* p, const TriNode* q, const TriNode* w, void* user) {
    const int count = *static_cast<int*>(user);
    for (const TriNode* n : {p, q, w})
        if (n->index < 0 || n->index >= count) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool raw = data[0] & 1;
    ++data;
    --size;
    PolyTriangulator triangulator;
    const double up[3] = {0, 1, 0};
    triangulator.Init(up, 0.0001);
    int count = 0;
    if (raw) {
        // 6 doubles and a flag per edge.
        for (size_t i = 0; i + 49 <= size && count < static_cast<int>(2 * kMaxEdges); i += 49) {
            double p[6];
            std::memcpy(p, data + i, sizeof p);
            triangulator.AddEdge(p, count, p + 3, count + 1, data[i + 48] & 1);
            count += 2;
        }
        triangulator.Triangulate(CheckTriangle, &count);
        return 0;
    }
    // 5 bytes per edge: x0, z0, x1, z1 on a 16 x 16 grid (heights from the high bits), two-sided flag.
    Area area(0, 0, 0);
    for (size_t i = 0; i + 5 <= size && i / 5 < kMaxEdges; i += 5) {
        auto at = [&](uint8_t x, uint8_t z) { return Vector3{float(x & 15), float(x >> 6), float(z & 15)}; };
        area.AddEditEdge(at(data[i], data[i + 1]), at(data[i + 2], data[i + 3]), data[i + 4] & 1);
    }
    area.BuildPreview();
    count = area.vertices.Count();
    for (const AreaTriangle& t : area.triangles)
        for (int32_t v : t.v)
            if (v < 0 || v >= count) std::abort();
    area.CommitPreview();
    area.Link();
    area.DropLooseVertices();
    return 0;
}
