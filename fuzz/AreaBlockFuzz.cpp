// The area block reader under arbitrary bytes; what loads is linked-through by walkers: a drop onto it
// and a straight walk across its stored neighbour links.

#include <cstddef>
#include <cstdint>

#include "collision/Area.h"
#include "collision/PathBuffer.h"
#include "foundation/FileStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FileStream stream;
    stream.OpenMemory(data, static_cast<int>(size));
    Area area(0, 0, 0);
    if (!area.Load(&stream) || area.triangles.Count() == 0) return 0;
    static PathBuffer* const path = NewPathBuffer(64);
    const AreaTriangle& first = area.triangles[0];
    const AreaTriangle& last = area.triangles[area.triangles.Count() - 1];
    const Vector3 &a = area.vertices[first.v[0]], &b = area.vertices[last.v[1]];
    PathPoint from = area.DropToArea(a, 0);
    PathPoint to = area.DropToArea(b, 0);
    from.pTri = &area.triangles[0];
    float maxLen = 50;
    path->len = 0;
    area.WalkStraight(from, to, maxLen, path, 0);
    path->len = 0;
    to.pTri = nullptr;
    area.WalkStraight(from, to, maxLen, path, 1);
    if (area.triangles.Count() <= 64) area.Link();
    return 0;
}
