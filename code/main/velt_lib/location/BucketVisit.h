#pragma once
// A walk over the game-object buckets under a box without merging their lists.

#include "base/Math3D.h"
#include "location/TerrainGrid.h"

class GameObject;

// Hands visit each game object of the buckets from the one under the box's minimum to the one under its
// maximum (a corner outside the grid reaches the grid's edge on that side), once for every bucket that holds
// it: for a caller whose answer does not change when an object comes twice (the nearest of a kind), without
// the cost of merging the buckets' id-sorted lists. Bucket by bucket, row by row, as they lie in the grid.
template <class Visit>
void VisitGameObjectsInBox(const TerrainGrid& grid, const Vector3& minimum, const Vector3& maximum, Visit&& visit) {
    if (grid.GameObjectBuckets().empty()) return;
    grid.ForEachFilledGameBucket(grid.GameBucketsUnder(minimum, maximum), [&visit](const GameObjectBucket& bucket) {
        for (GameObject* object : bucket.gameObjects) visit(object);
    });
}

// The same with a plain function and its data.
void VisitGameObjectsInBox(const TerrainGrid& grid, const Vector3& minimum, const Vector3& maximum,
                           void (*visit)(GameObject* object, void* data), void* data);
