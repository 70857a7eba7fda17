// Walk areas built from small fuzzed grids (heights, walls, water, a bridge with cover kinds, teleports and
// other developer objects), linked or not, then square searches, reachability, far squares, random targets,
// paths into buffers of fuzzed sizes and walking steps between walkers at fuzzed points.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzReader.h"
#include "collision/PathBuffer.h"
#include "location/Location.h"
#include "support/WalkGrid.h"

namespace {

using Reader = FuzzReader;

TerrainRect* SquareOf(Location& location, Reader& in) {
    return location.Grid().RectAt(in.Byte() % location.Grid().NumRectsX(), in.Byte() % location.Grid().NumRectsZ());
}

// A point anywhere over the grid and a little beyond.
Vector3 PointOf(const Location& location, Reader& in) {
    float halfX = location.Grid().NumRectsX() * walkgrid::kSquare * 0.6f,
          halfZ = location.Grid().NumRectsZ() * walkgrid::kSquare * 0.6f;
    return {in.Signed(halfX), in.Signed(20), in.Signed(halfZ)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!pathBuffer) pathBuffer = NewPathBuffer(kSharedPathPoints);
    if (!detourPathBuffer) detourPathBuffer = NewPathBuffer(kSharedPathPoints);
    Reader in{data, size};
    // One location for every run (making one costs far more than a run): each run makes a new grid.
    static Location& location = *new Location();
    location.DevObjects().objects.clear();
    int w = 1 + in.Byte() % 12, h = 1 + in.Byte() % 12;
    location.CreateGrid(w, h, walkgrid::kSquare, walkgrid::kSquare, 0.1f + in.Byte() / 64.0f);
    for (auto& v : location.Grid().Vertices()) {
        uint8_t b = in.Byte();
        v->position.y = v->basePosition.y = b >= 240 ? 100.0f : (b % 64) * 0.37f - 6.0f;
    }
    for (auto& rect : location.Grid().Rects()) {
        rect->UpdateCorners();
        uint8_t water = in.Byte();
        rect->SetWater(water & 1, rect->WaterLevel());
        for (int k = 0; k < 4; ++k) rect->SetWaterCorner(k, {0, (water >> 1) * 0.1f - 4.0f, 0});
    }
    // A bridge over a run of squares with a kind for each.
    walkgrid::FlatDeck bridge;
    bridge.deck = {in.Signed(50), in.Signed(8), in.Signed(50)};
    int runLength = in.Byte() % 6;
    TerrainRect* run = SquareOf(location, in);
    for (int i = 0; i < runLength && run; ++i, run = run->Neighbours()[TerrainRect::kRight]) {
        run->SetCover(&bridge, static_cast<int8_t>(in.Byte() % 7));
    }
    for (int count = in.Byte() % 4; count > 0; --count) {
        uint32_t kinds = in.Byte() & 1 ? kDevTeleport : kDevPoint;
        location.DevObjects().Add(new walkgrid::DevMarker(PointOf(location, in), kinds));
    }
    bool link = in.Byte() & 1;
    location.WalkArea().Build(link);
    if (in.Byte() & 1) location.WalkArea().Build(!link);  // a rebuild over walkers of the first one

    std::vector<PathPos*> walkers;
    std::vector<Object3D*> objects;  // the walker's game object, or null for a walker of the walk area only
    std::vector<PathBuffer*> paths;
    while (in.More()) {
        switch (in.Byte() % 7) {
        case 0: {
            std::vector<TerrainRect*> list;
            TerrainRect* start = SquareOf(location, in);
            TerrainRect* goal = SquareOf(location, in);
            location.Paths().FindRectPath(start, goal, in.Byte() & 1 ? &list : nullptr, in.Byte() % 16 - 1,
                                          in.Byte() % 4);
            break;
        }
        case 1:
            location.Paths().IsReachable(PointOf(location, in), PointOf(location, in), in.Byte() % 16, in.Byte() % 4);
            break;
        case 2: {
            PathFinder::RectWindow window{in.Byte() % 16 - 2, in.Byte() % 16 - 2, in.Byte() % 16 - 2,
                                          in.Byte() % 16 - 2};
            location.Paths().PickFarRect(SquareOf(location, in), &window, in.Byte() % 16 - 1, in.Byte() % 4);
            break;
        }
        case 3: {
            Vector3 out, away = PointOf(location, in);
            location.Paths().FindRandomWalkTarget(&out, PointOf(location, in), PointOf(location, in), in.Byte(),
                                                  in.Byte(), in.Byte() % 4, in.Byte() & 1 ? &away : nullptr);
            break;
        }
        case 4: {
            // A new walker with a path of its own toward a dropped point.
            if (walkers.size() >= 6) break;
            const float radius = in.Byte() % 16;
            const int32_t mask = in.Byte() % 4;
            Object3D* object = nullptr;
            PathPos* walker = nullptr;
            if (in.Byte() & 1) {
                walker = walkgrid::ObjectWalkerAtPoint(location, PointOf(location, in), radius, &object);
            } else {
                walker = location.WalkArea().area.NewPathPos();
                walker->radius = radius;
                static_cast<LocationView&>(location).DropPointOnArea(PointOf(location, in), &walker->pos,
                                                                     &walker->pTri);
            }
            walker->acceptMask = mask;
            walkers.push_back(walker);
            objects.push_back(object);
            paths.push_back(NewPathBuffer(2 + in.Byte() % 40));
            break;
        }
        case 5: {
            if (walkers.empty()) break;
            size_t i = in.Byte() % walkers.size();
            Vector3 goal;
            AreaTriangle* triangle = nullptr;
            if (static_cast<LocationView&>(location).DropPointOnArea(PointOf(location, in), &goal, &triangle))
                location.Paths().FindPath(walkers[i], goal, triangle, paths[i], in.Byte() % 16, true);
            break;
        }
        case 6: {
            if (walkers.empty()) break;
            size_t i = in.Byte() % walkers.size();
            float step = in.Byte() * 0.25f;
            int radius = in.Byte() % 16;
            for (int frame = 0; frame < 64 && location.Paths().RequestPath(walkers[i], step, radius, true); ++frame)
                if (objects[i]) walkgrid::File(location, objects[i]);
            break;
        }
        }
    }
    for (size_t i = 0; i < walkers.size(); ++i)
        if (!objects[i]) location.WalkArea().area.DeletePathPos(walkers[i]);
    location.Objects()->Clear();  // the objects with their walkers
    for (PathBuffer* path : paths) FreePathBuffer(path);
    for (auto& rect : location.Grid().Rects()) rect->SetCover(nullptr, 0);  // the bridge goes with this run
    return 0;
}
