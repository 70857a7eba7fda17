#pragma once
// The location's path finder. It owns the two breadth-first frontiers and the search stamp the square
// searches share (one search at a time, main thread only), and runs the searches over the location's grid:
// breadth-first over the squares of a window of radius squares around the start, their results carried
// over to the walk triangles and smoothed by straight walks, and the walking step that steps aside from
// other walkers. It observes the grid and the walk area it searches, with the walk area's walkers.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Math3D.h"
#include "collision/Area.h"
#include "collision/PathBuffer.h"
#include "collision/PathPos.h"

class LocationWalkArea;
class TerrainGrid;
class GameObject;
class TerrainRect;

class PathFinder {
public:
    static constexpr int kFrontierCapacity = 16384;

    PathFinder(TerrainGrid& grid, LocationWalkArea& walkArea);
    ~PathFinder();
    PathFinder(const PathFinder&) = delete;
    PathFinder& operator=(const PathFinder&) = delete;

    struct RectWindow {
        int minColumn, minRow, maxColumn, maxRow;  // inclusive
    };
    // True when goal is reached from start within radius squares through squares walkable under the
    // zone mask (0: any); out (when given) then runs from start to goal.
    bool FindRectPath(TerrainRect* start, TerrainRect* goal, std::vector<TerrainRect*>* out, int radius, int mask);
    bool IsReachable(const Vector3& a, const Vector3& b, int radius, int mask);
    // A random square of the farthest breadth-first level from start inside window (clamped in place).
    TerrainRect* PickFarRect(TerrainRect* start, RectWindow* window, int radius, int mask);
    bool FindRandomWalkTarget(Vector3* out, const Vector3& centre, const Vector3& start, float areaRadius,
                              float walkDistance, int mask, const Vector3* awayFrom);
    // The start triangle with the path links set along the chain to goal, or null.
    AreaTriangle* FindTrianglePath(AreaTriangle* start, AreaTriangle* goal, int radius, int mask);
    // The walker's position, the middles of the edges the chain crosses and the goal, into out (which
    // ends at its capacity); false with out empty when there is no chain.
    bool BuildPathPoints(const PathPos* walker, const Vector3& goal, AreaTriangle* goalTriangle, PathBuffer* out,
                         int radius, int mask);
    // Plans the walker's path to goal into out and starts it there; false after resetting the walker. The
    // path is smoothed when asked (the caller's frame has "shift" up: held, it is the developer's view of
    // the edge middles the search went through).
    bool FindPath(PathPos* walker, const Vector3& goal, AreaTriangle* goalTriangle, PathBuffer* out, int radius,
                  bool smooth);
    bool FindPathFor(PathPos* walker, const PathPos* goal, PathBuffer* out, int radius, bool smooth);
    // Of the walkers of the game objects filed in the 3 x 3 game-object buckets around the walker (around
    // probe, when given, which also leaves the walker's own radius out), in id order: the one overlapping
    // walker most deeply, or null; every overlapping one into overlapping, its gap plus twice its radius
    // into score.
    PathPos* AvoidObstacles(const PathPos* walker, const Vector3* probe, std::vector<PathPos*>* overlapping,
                            float* score);
    // One walking step of distance: false when the walk has ended (also short of an occupied goal). The
    // paths it plans round others are smoothed when asked, as FindPath's.
    bool RequestPath(PathPos* walker, float distance, int radius, bool smooth);

    // The breadth-first search shared by the searches and the culling: from start (level 0) over the
    // window's open squares not yet visited, through open sides, each level in the other frontier, until goal
    // (when given) is entered or a level adds nothing. Open: walkable under the mask (0: any), or with
    // byWalkLevel, having a walk level. lastFrontier / lastCount: where the last non-empty level lies. kFull
    // when a level outgrows its frontier.
    struct RectSearch {
        RectWindow window;
        int mask = 0;
        bool byWalkLevel = false;
    };
    enum class FloodResult { kFound, kExhausted, kFull };
    FloodResult FloodRects(TerrainRect* start, const RectSearch& search, const TerrainRect* goal, int* lastFrontier,
                           int* lastCount);
    // The search toward a goal: squares in order of their distance from the start plus their distance to the
    // goal in squares, in the two frontiers (that sum kept, that sum raised by two), every square of the
    // goal's sum taken before it ends. The squares on the shortest paths then hold their distances from the
    // start as the breadth-first levels would, so the walk back from the goal is the same, at a fraction of
    // the squares visited.
    FloodResult GuidedRectSearch(TerrainRect* start, const RectSearch& search, const TerrainRect* goal);
    // The square's level in the last search: the one it was given, else -1 when open and 10000000 when
    // closed. Squares take their first level when the search first looks at them, so a search costs what it
    // visits, not its whole window.
    int RectLevel(TerrainRect* rect, const RectSearch& search) const;

private:
    using Frontier = TerrainRect* [kFrontierCapacity];
    // A new search stamp with the start at level 0.
    void BeginSearch(TerrainRect* start);
    RectWindow WindowAround(const TerrainRect* rect, int radius) const;

    TerrainGrid& grid;
    LocationWalkArea& walkArea;
    // The current level and the next (a ring each in the guided search), made at the first search.
    std::unique_ptr<Frontier[]> frontierStore;
    // The current search; squares with another stamp have not been looked at by it. 64 bits never wrap, so a
    // square never keeps a stamp that looks current.
    uint64_t searchStamp = 0;
    // The objects near a walker, kept between walking steps for their room.
    std::vector<GameObject*> nearby;
};
