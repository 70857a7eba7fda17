#pragma once
// A walk over the game-object buckets under a box without merging their lists.

#include "base/Math3D.h"

class GameObject;
class TerrainGrid;

// Hands visit (with data) each game object of the buckets from the one under the box's minimum to the one
// under its maximum (a corner outside the grid reaches the grid's edge on that side), once for every bucket
// that holds it: for a caller whose answer does not change when an object comes twice (the nearest of a
// kind), without the cost of merging the buckets' id-sorted lists.
void VisitGameObjectsInBox(const TerrainGrid& grid, const Vector3& minimum, const Vector3& maximum,
                           void (*visit)(GameObject* object, void* data), void* data);
