// Location grids of fuzzed sizes, square sizes and heights, then picks, sun rays, drops, point queries and
// the filing of game objects and placed objects over them. The first two bytes pick the sides (some outside the allowed range), the next twelve the
// square sizes and height factor as raw floats, the rest the vertex heights and the rays.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "FuzzReader.h"
#include "location/Location.h"
#include "objects/GameObject.h"

namespace {

using Reader = FuzzReader;

// Sides from -2 to 12 (enough for three tree levels above the squares and buckets; bigger grids only
// repeat the work), and now and then one past the limit.
int Side(uint8_t b) { return b == 255 ? Location::kMaxGridSide + 1 : b % 15 - 2; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    // One location for every run, emptied by Free: a new one per run would spend most of the run making
    // and clearing the object manager's tables.
    static Location& location = *new Location;
    int w = Side(in.Byte()), h = Side(in.Byte());
    float sizeX = in.Float(), sizeZ = in.Float(), factor = in.Float();
    location.CreateGrid(w, h, sizeX, sizeZ, factor);
    for (auto& v : location.Grid().Vertices()) {
        v->heightSteps = static_cast<int8_t>(in.Byte());
        v->heightKind = static_cast<int8_t>(in.Byte() % 4);
        v->UpdateHeight();
    }
    for (auto& v : location.Grid().Vertices()) v->UpdateNormal();
    for (auto& cell : location.Grid().Cells()) cell->Update(false);
    for (auto& rect : location.Grid().Rects()) {
        rect->UpdateCorners();
        rect->FlagBoundsDirty();
    }
    location.Grid().TerrainTree()->UpdateBounds();
    location.Grid().TerrainTree()->UpdateHeightBounds();
    GameObject object;
    object.id = GameObjectId(1);
    SceneObject placed;
    placed.familyFlags = kFamilyLocationObject;
    placed.number = 1;
    while (in.at < in.size) {
        Vector3 from{in.Float(), in.Float(), in.Float()};
        Vector3 to{in.Float(), in.Float(), in.Float()};
        Vector3 hit;
        int square = -1, vertex = -1, cell = -1;
        if (location.Grid().Pick(from, to, &hit, &square, &vertex, &cell, in.Byte() & 1)) {
            if (square < 0 || static_cast<size_t>(square) >= location.Grid().Rects().size()) __builtin_trap();
        }
        static_cast<ModelLocation&>(location).RayToLight(from);
        location.Grid().RectAtPoint(from.x, from.z);
        Vector3 ground, walk;
        location.Grid().DropPoint(from, &ground, &walk, nullptr);
        location.DropOnGround(to, &walk, nullptr);
        location.Queries().SurfaceHeightAt(to.x, from.z);
        location.Grid().GameObjectBucketAt(to.x, to.z);
        location.Filing().AddGameObjectToRects(&object, from.x, from.z, to.x, to.z);
        location.Filing().AddGameObjectToBuckets(&object, from.x, from.z, to.x, to.z);
        location.Filing().AddObjectToBuckets(&placed, from, to);
        location.Filing().AddObjectToPathRects(&placed, from.x, from.z, to.x, to.z);
        location.Filing().PlaceObjectInCells(&placed, static_cast<int>(in.Byte()) - 8, in.Byte() & 1);
        location.Grid().BucketTree()->UpdateBounds();
        if (!location.Grid().Rects().empty()) {
            float nearest = 1e30f;
            location.Grid().Rects()[static_cast<size_t>(in.Byte()) % location.Grid().Rects().size()]->CollideSegment(
                from, to, from, to, &hit, &nearest);
        }
    }
    location.Filing().RemoveGameObjectFromRects(&object);
    location.Filing().RemoveGameObjectFromBuckets(&object);
    location.Filing().RemoveObjectFromBuckets(&placed);
    location.Filing().RemoveObjectFromPathRects(&placed);
    location.Filing().RemoveObjectFromCells(&placed);
    location.Free();
    return 0;
}
