/*
 * Answers height and occupancy questions from the terrain grid without changing it. A height comes
 * from the corner vertices of one square, or from its walk triangles with the corners as a
 * fallback. A box search goes through the game-object buckets under the box and gathers what a
 * filter accepts. The alert builds on that search, then works from ids because its own effects can
 * remove actors.
 */
#include "location/LocationQueries.h"

#include <cmath>

#include "location/BucketVisit.h"
#include "location/LocationHooks.h"
#include "location/TerrainGrid.h"
#include "objects/GoList.h"

float LocationQueries::GroundHeightUnderRect(const TerrainRect* rect, float x, float z) const {
    if (!rect) return 0.0f;
    Vector3 c[4];
    for (int i = 0; i < 4; ++i) {
        // Corners go round the square: (column, row), (column + 1, row), (column + 1, row + 1),
        // (column, row + 1). The blend below depends on this order.
        const TerrainVertex* vertex = grid.VertexAt(rect->Column() + (i == 1 || i == 2), rect->Row() + (i >= 2));
        if (!vertex) return 0.0f;
        c[i] = vertex->position;
    }
    const float width = std::fabs(c[1].x - c[0].x), depth = std::fabs(c[2].z - c[1].z);
    // A square without width or depth gives 0 instead of a division by zero.
    const float u = width > 0 ? std::fabs(x - c[0].x) / width : 0.0f;
    const float v = depth > 0 ? 1 - std::fabs(c[2].z - z) / depth : 0.0f;
    // Each corner weighs by its nearness: heights 0, 10, 10, 0 at u = 0.25 give 2.5 for any v. u
    // and v are not clamped, so the point is expected to lie within the square.
    return (1 - u) * (1 - v) * c[0].y + u * (1 - v) * c[1].y + u * v * c[2].y + (1 - u) * v * c[3].y;
}

float LocationQueries::SurfaceHeightAt(float x, float z) const {
    TerrainRect* rect = grid.RectAtPoint(x, z);
    if (!rect) return 0.0f;
    const Vector3 top{x, 100000, z}, bottom{x, -100000, z};
    float nearest = 1e30f;
    Vector3 hit;
    // A vertical ray from far above meets the walk triangles first, such as a raised floor; a miss
    // falls back to the terrain's corner blend.
    if (rect->WalkLeaf().RayTest(top, bottom, &hit, &nearest, nullptr, false)) return hit.y;
    return GroundHeightUnderRect(rect, x, z);
}

float LocationQueries::HeightAt(float x, float z) const { return GroundHeightUnderRect(grid.RectAtPoint(x, z), x, z); }

int LocationQueries::CollectGameObjectsInBox(const Vector3& minimum, const Vector3& maximum,
                                             std::vector<GameObject*>& list, Filter filter, void* data) const {
    if (grid.GameObjectBuckets().empty()) return static_cast<int>(list.size());
    // Made into one callable so that a null filter accepts every object.
    auto accepts = [filter, data](GameObject* object) { return !filter || filter(object, data); };
    grid.ForEachFilledGameBucket(grid.GameBucketsUnder(minimum, maximum),
                                 [&](const GameObjectBucket& bucket) { bucket.CollectGameObjects(list, accepts); });
    return static_cast<int>(list.size());
}

void VisitGameObjectsInBox(const TerrainGrid& grid, const Vector3& minimum, const Vector3& maximum,
                           void (*visit)(GameObject*, void*), void* data) {
    VisitGameObjectsInBox(grid, minimum, maximum, [visit, data](GameObject* object) { visit(object, data); });
}

void LocationQueries::AlertActorsAround(const Vector3& centre, float radius, uint32_t kindMask, float delayFactor,
                                        float damage) {
    // Both corners carry the centre's height because the filter below compares only x and z.
    const Vector3 minimum{centre.x - radius, centre.y, centre.z - radius};
    const Vector3 maximum{centre.x + radius, centre.y, centre.z + radius};
    // The buckets hold objects a bucket's width beyond the box: each actor's own place must be in it.
    struct Wanted {
        uint32_t kindMask;
        Vector3 minimum, maximum;
    } wanted{kindMask, minimum, maximum};
    std::vector<GameObject*> actors;
    CollectGameObjectsInBox(
        minimum, maximum, actors,
        [](GameObject* object, void* data) {
            const auto& w = *static_cast<const Wanted*>(data);
            // Both tests are needed: a mask that also names other kinds must not let anything but
            // actors through.
            if (!(object->kind & w.kindMask) || !(object->kind & kKindActor)) return false;
            const Vector3 p = object->GetPosition();
            return p.x >= w.minimum.x && p.x <= w.maximum.x && p.z >= w.minimum.z && p.z <= w.maximum.z;
        },
        &wanted);
    // By id: the damage may kill an actor and its death take another out of the location before its turn.
    std::vector<GameObjectId> ids;
    for (GameObject* actor : actors) ids.push_back(actor->id);
    for (GameObjectId id : ids) {
        // Looked up afresh at each turn; an actor that has gone in the meantime gives null and is
        // skipped.
        GameObject* actor = objects.Get(id);
        if (actor && actorAlertHooks.alert) actorAlertHooks.alert(actor, centre, delayFactor, damage);
    }
}
