#pragma once
// The location's walk area: two triangles per walkable square (and per bridge deck over one), the sides
// each square shares with its neighbours (the square graph the path finder's searches run on), whether the
// triangles are linked, and the walkers the game objects walk it with. The walkers are declared after the
// area, so they leave it before it goes.

#include <cstdint>
#include <memory>
#include <vector>

#include "collision/Area.h"
#include "location/LocationWalker.h"

class DevObjectRegistry;
class Location;
class PathFinder;
class TerrainGrid;

class LocationWalkArea {
public:
    static constexpr uint32_t kPreviewColor = 0x509696FF;
    static constexpr uint32_t kTriangleColor = 0x5096FF96;
    static constexpr uint32_t kHoverColor = 0x9664FF64;
    // The eleven ground types (GROUND .. TECH), each drawn in its own colour in the editor's walk-mesh view.
    static const AreaTypeEntry kGroundTypes[11];

    // location: the one the walkers stand in; the area is built on its grid, from its teleports.
    LocationWalkArea(Location& location, TerrainGrid& grid, const DevObjectRegistry& devObjects, PathFinder& paths)
        : location(location), grid(grid), devObjects(devObjects), paths(paths) {
        area.SetTypeTable(kGroundTypes, 11);
    }
    LocationWalkArea(const LocationWalkArea&) = delete;
    LocationWalkArea& operator=(const LocationWalkArea&) = delete;

    // Builds the area from the location's grid, its bridges and teleports; links the triangles when asked.
    // Every walker is put back on the new triangles (or off the mesh).
    void Build(bool link);
    // Removes the walk levels of the squares no walk reaches from the first teleport on walkable ground;
    // answers how many.
    int CullUnreachableSquares();
    void LinkTriangles(AreaTriangle* p, AreaTriangle* q);
    void Link();
    // Empties the area (its triangles hang on the squares), the walkers off the mesh.
    void Clear();

    // A game object's walker on the area, owned here until deleted.
    LocationWalker* NewWalker();
    void DeleteWalker(const WalkerView* walker);
    // The location the walkers stand in (their LocationWalker::location).
    const Location* WalkersLocation() const { return &location; }

    Area area{kPreviewColor, kTriangleColor, kHoverColor};
    uint8_t linked = 0;

private:
    Location& location;
    TerrainGrid& grid;
    const DevObjectRegistry& devObjects;
    PathFinder& paths;
    std::vector<std::unique_ptr<LocationWalker>> walkers;
};
