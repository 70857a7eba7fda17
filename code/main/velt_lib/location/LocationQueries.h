#pragma once
// What lies at a point and what stands in a box, answered from the grid and its game-object buckets: the
// terrain height under a point, the game objects in a box that pass a filter, and the alerting of the
// actors around a point. A part of the location.

#include <cstdint>
#include <vector>

#include "base/Math3D.h"

class GameObject;
class GoList;
class TerrainGrid;
class TerrainRect;

class LocationQueries {
public:
    using Filter = bool (*)(GameObject* object, void* data);

    LocationQueries(const TerrainGrid& grid, GoList& objects) : grid(grid), objects(objects) {}
    LocationQueries(const LocationQueries&) = delete;
    LocationQueries& operator=(const LocationQueries&) = delete;

    // The terrain height of the square at x, z: its corner heights blended bilinearly; 0 for no square.
    // A query: the square is left as it was.
    float GroundHeightUnderRect(const TerrainRect* rect, float x, float z) const;
    // The walk surface's height under the point (the walk triangles', else the ground's); 0 outside the grid.
    float SurfaceHeightAt(float x, float z) const;
    // The terrain height under the point; 0 outside the grid.
    float HeightAt(float x, float z) const;
    // Merges into list (by id, each object once) the game objects of the buckets from the one under the box's
    // minimum to the one under its maximum that filter (null: every object) accepts with data; a corner
    // outside the grid widens the search to the grid's edge on that side. Answers the list's count.
    int CollectGameObjectsInBox(const Vector3& minimum, const Vector3& maximum, std::vector<GameObject*>& list,
                                Filter filter, void* data) const;
    // The actors of a kind in kindMask standing in the square box of half-side radius round the centre (not
    // the circle) take the damage, and those still alive investigate the centre (actorAlertHooks.alert), in id order.
    void AlertActorsAround(const Vector3& centre, float radius, uint32_t kindMask, float delayFactor, float damage);

private:
    const TerrainGrid& grid;
    GoList& objects;
};
