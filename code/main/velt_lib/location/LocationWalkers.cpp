// The location's side of the objects' walkers and paths: each object's walker stands for a walker of the
// walk area, and walking runs the location's path finding on those.

#include <algorithm>

#include "collision/Area.h"
#include "collision/PathPos.h"
#include "foundation/Keyboard.h"
#include "location/Location.h"
#include "location/LocationWalker.h"

LocationWalker::LocationWalker(Location* owner) : location(owner), areaWalker(owner->WalkArea().area.NewPathPos()) {}

LocationWalker::~LocationWalker() { location->WalkArea().area.DeletePathPos(areaWalker); }

void LocationWalker::Reset() { areaWalker->Reset(); }

void LocationWalker::ClearTriangle() {
    areaWalker->pTri = nullptr;
    areaWalker->pos = position;
    synced = position;
    dropped = true;
}

PathPos* LocationWalker::Sync() {
    areaWalker->radius = radius;
    areaWalker->acceptMask = static_cast<int32_t>(acceptMask);
    if (!dropped || !Vec3Equal(position, synced)) {
        // Placed since: the walker stands where the walk area is under it, or off it where there is none.
        Vector3 hit;
        AreaTriangle* triangle = nullptr;
        if (static_cast<LocationView*>(location)->DropPointOnArea(position, &hit, &triangle)) {
            position = hit;
            areaWalker->pTri = triangle;
        } else {
            areaWalker->pTri = nullptr;
        }
        areaWalker->pos = position;
        synced = position;
        dropped = true;
    }
    return areaWalker;
}

void LocationWalker::Pull() {
    position = areaWalker->pos;
    direction = areaWalker->dir;
    synced = position;
    dropped = true;
}

bool LocationWalker::Triangle(int32_t* reserved, Vector3 corners[3]) const {
    const PathPos* walker = const_cast<LocationWalker*>(this)->Sync();
    const AreaTriangle* triangle = walker->pTri;
    if (!triangle) return false;
    const GrowArray<Vector3>& vertices = location->WalkArea().area.vertices;
    for (int k = 0; k < 3; ++k) {
        const int v = triangle->v[k];
        if (v < 0 || v >= vertices.Count()) return false;
        corners[k] = vertices[v];
    }
    *reserved = triangle->reserved;
    return true;
}

Vector3 LocationPath::Point(int index) const {
    const PathPoint& point = buffer->points[index];
    return {point.x, point.y, point.z};
}

LocationWalker* LocationWalkArea::NewWalker() {
    walkers.push_back(std::make_unique<LocationWalker>(&location));
    return walkers.back().get();
}

void LocationWalkArea::DeleteWalker(const WalkerView* walker) {
    std::erase_if(walkers, [walker](const std::unique_ptr<LocationWalker>& w) { return w.get() == walker; });
}

WalkerView* Location::NewWalker() { return walkArea.NewWalker(); }

void Location::DeleteWalker(WalkerView* walker) { walkArea.DeleteWalker(walker); }

PathView* Location::NewPath(int capacity) { return new LocationPath(capacity); }

void Location::DeletePath(PathView* path) { delete path; }

bool Location::DropPointOnArea(const Vector3& point, Vector3* out, AreaTriangle** triangle) {
    const void* met = nullptr;
    if (grid.DropPoint(point, nullptr, out, &met) != 2) return false;
    if (triangle) *triangle = static_cast<AreaTriangle*>(const_cast<void*>(met));
    return true;
}

bool Location::FindPath(WalkerView* walker, const Vector3& point, AreaTriangle* triangle, PathView* path, int radius,
                        bool smooth) {
    auto* own = AsLocationWalker(walker);
    auto* buffer = dynamic_cast<LocationPath*>(path);
    if (!own || own->location != this || !buffer) return false;
    const bool found = paths.FindPath(own->Sync(), point, triangle, buffer->buffer, radius, smooth);
    own->Pull();
    return found;
}

bool Location::RequestPath(WalkerView* walker, float distance, int radius) {
    auto* own = AsLocationWalker(walker);
    if (!own || own->location != this) return false;
    // The others the sidesteps measure against are brought up to date as the step reads them. The paths
    // planned round them are smoothed as any searched in this frame: not while "shift" is held.
    const bool walking = paths.RequestPath(own->Sync(), distance, radius, !FrameInput().KeyDown(kKeyShift));
    own->Pull();
    return walking;
}
