// Path finding on the walk area: a breadth-first search over the squares inside a window around the start,
// its squares carried over to their walk triangles, points through the middles of the edges crossed, two
// smoothing passes of straight walks, and the per-frame walking step that steps aside from other walkers.

#include <algorithm>
#include <cmath>
#include <memory>

#include "collision/Area.h"
#include "collision/PathBuffer.h"
#include "foundation/Angles.h"
#include "foundation/Random.h"
#include "location/LocationWalkArea.h"
#include "location/LocationWalker.h"
#include "location/PathFinder.h"
#include "location/TerrainGrid.h"
#include "objects/Object3D.h"

namespace {

// Far above any level a search hands out, so a single "not below zero" test turns away closed
// squares together with those already reached, and the walk back never takes a closed square for a
// lower level.
constexpr int kClosedLevel = 10000000;
// Fifty points two units apart cover the first 98 units of a path; what lies beyond keeps only its
// corners.
constexpr int kResampleSteps = 50;
constexpr float kResampleStride = 2.0f;
constexpr float kSidestepAngle = 45.0f;
// A sidestep 5 units away is taken only if the walk to it is shorter than 9 units.
constexpr float kDetourLimit = 1.8f;
// The values serve as indices into the squares' side arrays and into the two step tables below, so
// those tables must stay in the order of the enumerators. The order here also settles ties between
// equally short ways.
constexpr int kSides[4] = {TerrainRect::kLeft, TerrainRect::kRight, TerrainRect::kUp, TerrainRect::kDown};
// The column and row steps to the neighbour on each side.
constexpr int kSideColumn[4] = {-1, 1, 0, 0};
constexpr int kSideRow[4] = {0, 0, -1, 1};

// The zone of the first triangle stands for the whole square in the mask test.
const AreaTriangle* FirstTriangle(const TerrainRect* rect) {
    return static_cast<const AreaTriangle*>(rect->WalkLeaf().pTriangle1);
}
// The leaf's pointers are untyped, and the chain building writes path links through the result, so
// const is dropped here.
AreaTriangle* Triangle(const void* pointer) { return static_cast<AreaTriangle*>(const_cast<void*>(pointer)); }

// One shared bit is enough: mask 6 accepts zone 4 and refuses zone 1. A square without a walk
// triangle stays closed even under mask 0.
bool WalkableUnder(const TerrainRect* rect, int mask) {
    if (rect->WalkTriangleIndex1() < 0 || !rect->WalkLeaf().pTriangle1) return false;
    return mask == 0 || (FirstTriangle(rect)->zone & mask) != 0;
}

bool Inside(const PathFinder::RectWindow& w, int column, int row) {
    return column >= w.minColumn && column <= w.maxColumn && row >= w.minRow && row <= w.maxRow;
}
bool Inside(const PathFinder::RectWindow& w, const TerrainRect* rect) { return Inside(w, rect->Column(), rect->Row()); }
// The neighbour on the side lies in the window (told from the square's own place, sparing a visit).
bool NeighbourInside(const PathFinder::RectWindow& w, const TerrainRect* rect, int side) {
    return Inside(w, rect->Column() + kSideColumn[side], rect->Row() + kSideRow[side]);
}

Vector3 PositionOf(const PathPoint& p) { return {p.x, p.y, p.z}; }

// A full buffer drops the point and keeps what it has, so a path too long for its buffer loses its
// end, not its start.
bool Append(PathBuffer* out, const Vector3& p, AreaTriangle* triangle) {
    if (out->len >= out->capacity) return false;
    out->points[out->len++] = {p.x, p.y, p.z, triangle};
    return true;
}

// Cut to the room of the target, which may be smaller than the source.
void CopyPath(const PathBuffer* from, PathBuffer* to) {
    to->len = std::min(from->len, to->capacity);
    std::copy(from->points, from->points + to->len, to->points);
}

// One smoothing pass from t into o: from each base point, the straight walk to the farthest point reached in
// a straight line. When not even the next point is reached so, o becomes a copy of t.
void SmoothPass(Area& area, const PathBuffer* t, PathBuffer* o, int32_t mask) {
    if (t->len < 2) {
        CopyPath(t, o);
        return;
    }
    o->len = 1;
    o->points[0] = t->points[0];
    // The first kept points of o are settled; whatever trial walks add after them is thrown away
    // by setting the length back. a is the base point and j the farthest point reached from it.
    int kept = 1, a = 0, j = 1;
    float length = 0;
    do {
        // The first round starts at point 2, taking point 1 as reached; later rounds start with j
        // equal to a and so test the very next point too.
        for (++j; j < t->len; ++j) {
            o->len = kept;
            if (!area.WalkStraight(t->points[a], t->points[j], length, o, mask)) break;
        }
        // Back to the last point reached. With five points, if 0 walks straight to 2 and 3 but not
        // to 4, j returns to 3, the walk to 3 is settled, and the next round tries 4 from there.
        --j;
        if (j == a) {
            CopyPath(t, o);
            return;
        }
        // The last trial may have been the failed one, so its points are discarded and the walk to
        // the point reached is made again for good.
        o->len = kept;
        area.WalkStraight(t->points[a], t->points[j], length, o, mask);
        kept = o->len;
        a = j;
    } while (j + 1 < t->len);
    o->points[0] = t->points[0];
    o->len = kept;
}

// t rebuilt from o: points every stride along it (at most kResampleSteps), then the points of o ahead of the
// last one taken. o is emptied.
void Resample(PathBuffer* t, PathBuffer* o, int32_t acceptMask) {
    t->len = 0;
    if (o->len < 1) return;
    PathPos walker;
    walker.acceptMask = acceptMask;
    walker.pos = PositionOf(o->points[0]);
    walker.pTri = o->points[0].pTri;
    walker.Start(&walker, o);
    int segment = 0;  // the segment of o the last point taken lies on
    for (int step = 0; step < kResampleSteps; ++step) {
        Append(t, walker.pos, walker.pTri);
        // Read before advancing, so it belongs to the point just taken even when the advance fails
        // or the steps run out after it.
        segment = walker.index;
        if (!walker.Advance(kResampleStride)) break;
    }
    // The corners of o ahead of the last point taken (the start of the walker's own segment may lie behind
    // it).
    for (int i = segment + 1; i < o->len; ++i) Append(t, PositionOf(o->points[i]), o->points[i].pTri);
    o->len = 0;
}

}  // namespace

PathFinder::PathFinder(TerrainGrid& grid, LocationWalkArea& walkArea) : grid(grid), walkArea(walkArea) {}

PathFinder::~PathFinder() = default;

// Clipped to the grid, so a place inside the window is a valid index into the square array. Radius
// 5 around column 2 of 40 gives columns 0 to 7.
PathFinder::RectWindow PathFinder::WindowAround(const TerrainRect* rect, int radius) const {
    return {std::max(rect->Column() - radius, 0), std::max(rect->Row() - radius, 0),
            std::min(rect->Column() + radius, grid.NumRectsX() - 1),
            std::min(rect->Row() + radius, grid.NumRectsZ() - 1)};
}

namespace {

// RectLevel for the search of that stamp.
int LevelIn(TerrainRect* rect, const PathFinder::RectSearch& search, uint64_t stamp) {
    // A matching stamp means this search has already judged the square. Otherwise its level is
    // left over from an older search and is replaced before anyone reads it.
    if (rect->SearchStamp() == stamp) return rect->SearchLevel();
    const bool open =
        search.byWalkLevel ? rect->GroundWalkable() || rect->UpperWalkable() : WalkableUnder(rect, search.mask);
    const int level = open ? -1 : kClosedLevel;
    // Closed squares are stamped as well, so walkability is worked out once per square and search,
    // however many neighbours ask.
    rect->SetSearch(stamp, level);
    return level;
}

}  // namespace

// Answers for the latest search only and must be given that search's own settings: a square not
// looked at yet is judged and stamped here by the settings passed in.
int PathFinder::RectLevel(TerrainRect* rect, const RectSearch& search) const {
    return LevelIn(rect, search, searchStamp);
}

void PathFinder::BeginSearch(TerrainRect* start) {
    // Made at the first search: most locations made (and every editor preview) never search.
    if (!frontierStore) frontierStore = std::make_unique_for_overwrite<Frontier[]>(2);
    // Raising the stamp voids the levels of the previous search without touching its squares. The
    // start gets level 0 without the walkability test, so a search can set out from a closed
    // square.
    start->SetSearch(++searchStamp, 0);
}

// A step toward the goal adds one to the level and takes one off the estimate, so the sum stays; a
// step away adds one to both, so it grows by two. With the goal 3 columns right and 1 row down the
// sum starts at 4: stepping right gives 1 + 3 = 4 and stays in the current ring, stepping left
// gives 1 + 5 = 6 and goes to the next one.
PathFinder::FloodResult PathFinder::GuidedRectSearch(TerrainRect* start, const RectSearch& search,
                                                     const TerrainRect* goal) {
    // The square array is compact and the search reads it for every step: kept at hand.
    const GridElementPtr<TerrainRect>* const squares = grid.Rects().data();
    const size_t across = static_cast<size_t>(grid.NumRectsX());
    BeginSearch(start);
    Frontier* const frontiers = frontierStore.get();
    const uint64_t stamp = searchStamp;
    if (start == goal) return FloodResult::kFound;
    auto estimate = [goal](const TerrainRect* rect) {
        return std::abs(rect->Column() - goal->Column()) + std::abs(rect->Row() - goal->Row());
    };
    // Each frontier is a ring: the squares of the current sum are taken from its head while the steps toward
    // the goal join at its tail, so it holds only the squares still to take, never the whole sum.
    int current = 0, heads[2] = {0, 0}, counts[2] = {1, 0};
    frontiers[0][0] = start;
    bool found = false;
    for (int sum = estimate(start);; sum += 2) {
        const int next = current ^ 1;
        while (counts[current] > 0) {
            TerrainRect* rect = frontiers[current][heads[current]];
            heads[current] = (heads[current] + 1) % kFrontierCapacity;
            --counts[current];
            const int level = rect->SearchLevel(), toGoal = estimate(rect);
            if (level + toGoal != sum) continue;  // reached again by a shorter way since
            const int column = rect->Column(), row = rect->Row();
            for (int side : kSides) {
                const int c = column + kSideColumn[side], r = row + kSideRow[side];
                // The window test must come before the array index below, which is meaningless for
                // a column or row outside the grid.
                if (!rect->OpenSides()[side] || !Inside(search.window, c, r)) continue;
                TerrainRect* neighbour = squares[static_cast<size_t>(r) * across + static_cast<size_t>(c)].get();
                const int known = LevelIn(neighbour, search, stamp);
                // A square already given a higher level is queued again with the lower one; its
                // older entry is then skipped by the sum test when its turn comes.
                if (known == kClosedLevel || (known >= 0 && known <= level + 1)) continue;
                const int frontier = estimate(neighbour) < toGoal ? current : next;
                // Both rings have a fixed size, and overwriting a waiting square would lose ways,
                // so the search gives up even if a path exists.
                if (counts[frontier] == kFrontierCapacity) return FloodResult::kFull;
                // The tail wraps round the array: with the head at 16380 and 10 squares waiting,
                // the new one goes to slot 6.
                frontiers[frontier][(heads[frontier] + counts[frontier]) % kFrontierCapacity] = neighbour;
                ++counts[frontier];
                neighbour->SetSearchLevel(level + 1);
                // Entering the goal does not end the loop: the rest of this sum is still taken, so
                // that equally short ways have their levels too and the walk back can choose among
                // them by side order.
                found = found || neighbour == goal;
            }
        }
        if (found) return FloodResult::kFound;
        // Nothing waits at this sum or the next, so all that can be reached inside the window has
        // been taken.
        if (counts[next] == 0) return FloodResult::kExhausted;
        heads[current] = 0;
        current = next;
    }
}

PathFinder::FloodResult PathFinder::FloodRects(TerrainRect* start, const RectSearch& search, const TerrainRect* goal,
                                               int* lastFrontier, int* lastCount) {
    // The square array is compact and the search reads it for every step: kept at hand.
    const GridElementPtr<TerrainRect>* const squares = grid.Rects().data();
    const size_t across = static_cast<size_t>(grid.NumRectsX());
    BeginSearch(start);
    Frontier* const frontiers = frontierStore.get();
    const uint64_t stamp = searchStamp;
    int current = 0, count = 1;
    frontiers[0][0] = start;
    FloodResult result = FloodResult::kExhausted;
    if (start == goal) {
        result = FloodResult::kFound;
    } else {
        for (int level = 1; result == FloodResult::kExhausted; ++level) {
            int next = current ^ 1, nextCount = 0;
            // Unlike the guided search, this one stops in the middle of a level once the goal is
            // entered, as each square's first level is already its final one.
            for (int i = 0; i < count && result == FloodResult::kExhausted; ++i) {
                TerrainRect* rect = frontiers[current][i];
                const int column = rect->Column(), row = rect->Row();
                for (int side : kSides) {
                    const int c = column + kSideColumn[side], r = row + kSideRow[side];
                    if (!rect->OpenSides()[side] || !Inside(search.window, c, r)) continue;
                    // The square array is compact: cheaper to reach than the square's own neighbour links.
                    TerrainRect* neighbour = squares[static_cast<size_t>(r) * across + static_cast<size_t>(c)].get();
                    // Zero or more means reached earlier or closed; only -1, open and not yet
                    // reached, goes on.
                    if (LevelIn(neighbour, search, stamp) >= 0) continue;
                    if (nextCount == kFrontierCapacity) {
                        result = FloodResult::kFull;
                        break;
                    }
                    frontiers[next][nextCount++] = neighbour;
                    neighbour->SetSearchLevel(level);
                    if (neighbour == goal) {
                        result = FloodResult::kFound;
                        break;
                    }
                }
            }
            // Leaving before the switch keeps current and count on the last level that held
            // squares, which is the one the random pick draws from. After finding the goal or
            // filling up they likewise stay on the level being expanded, not on the one being
            // built.
            if (nextCount == 0) break;
            if (result == FloodResult::kExhausted) {
                current = next;
                count = nextCount;
            }
        }
    }
    if (lastFrontier) *lastFrontier = current;
    if (lastCount) *lastCount = count;
    return result;
}

bool PathFinder::FindRectPath(TerrainRect* start, TerrainRect* goal, std::vector<TerrainRect*>* out, int radius,
                              int mask) {
    // The window is a square around the start, so a goal more than radius columns or rows away
    // could never be entered and is refused without a search.
    if (!start || !goal || radius < 0 || std::abs(goal->Column() - start->Column()) > radius ||
        std::abs(goal->Row() - start->Row()) > radius)
        return false;
    const RectSearch search{WindowAround(start, radius), mask, false};
    if (GuidedRectSearch(start, search, goal) != FloodResult::kFound) return false;
    // Without a list only reachability was asked for, and the walk back is spared.
    if (!out) return true;
    // Back from the goal, each time to the lowest lower level (the first of equals in the side order): the
    // neighbours one square nearer the start.
    out->clear();
    TerrainRect* rect = goal;
    out->push_back(rect);
    // Each step goes to a strictly lower level, so the walk ends, and it ends at the start, the
    // only square at level 0.
    while (rect->SearchLevel() > 0) {
        TerrainRect* best = nullptr;
        for (int side : kSides) {
            TerrainRect* neighbour = rect->Neighbours()[side];
            if (!neighbour || !rect->OpenSides()[side] || !NeighbourInside(search.window, rect, side)) continue;
            int level = RectLevel(neighbour, search);
            // A neighbour the search never entered answers -1 here and is passed over, as are
            // closed squares through their huge level.
            if (level < 0 || level >= rect->SearchLevel()) continue;
            if (!best || level < best->SearchLevel()) best = neighbour;
        }
        // The search tests a side from the square it leaves, this walk from the square it entered.
        // A side open one way only can leave no way back, which counts as no path.
        if (!best) {
            out->clear();
            return false;
        }
        rect = best;
        out->push_back(rect);
    }
    std::reverse(out->begin(), out->end());
    return true;
}

// Only x and z choose the squares; height plays no part. A point without a square is unreachable.
bool PathFinder::IsReachable(const Vector3& a, const Vector3& b, int radius, int mask) {
    TerrainRect* start = grid.RectAtPoint(a.x, a.z);
    TerrainRect* goal = grid.RectAtPoint(b.x, b.z);
    return start && goal && FindRectPath(start, goal, nullptr, radius, mask);
}

TerrainRect* PathFinder::PickFarRect(TerrainRect* start, RectWindow* window, int radius, int mask) {
    // The frontiers are read here after the flood, so their address is taken first and they must
    // exist by then.
    if (!frontierStore) frontierStore = std::make_unique_for_overwrite<Frontier[]>(2);
    Frontier* const frontiers = frontierStore.get();
    if (!start || !window || radius < 0) return nullptr;
    window->minColumn = std::max(window->minColumn, 0);
    window->minRow = std::max(window->minRow, 0);
    window->maxColumn = std::min(window->maxColumn, grid.NumRectsX() - 1);
    window->maxRow = std::min(window->maxRow, grid.NumRectsZ() - 1);
    if (!Inside(*window, start)) return nullptr;
    // The flood keeps to the overlap of the caller's window and the radius around the start.
    const RectWindow searched{
        std::max(window->minColumn, start->Column() - radius), std::max(window->minRow, start->Row() - radius),
        std::min(window->maxColumn, start->Column() + radius), std::min(window->maxRow, start->Row() + radius)};
    int frontier = 0, count = 0;
    if (FloodRects(start, {searched, mask, false}, nullptr, &frontier, &count) == FloodResult::kFull) return nullptr;
    // There is always something to pick: level 0 holds the start, which is returned itself when no
    // neighbour can be entered.
    return frontiers[frontier][RandomInt(0, count - 1)];
}

bool PathFinder::FindRandomWalkTarget(Vector3* out, const Vector3& centre, const Vector3& start, float areaRadius,
                                      float walkDistance, int mask, const Vector3* awayFrom) {
    TerrainRect* startRect = grid.RectAtPoint(start.x, start.z);
    TerrainRect* centreRect = grid.RectAtPoint(centre.x, centre.z);
    if (!out || !startRect || !centreRect) return false;
    // Counted in square widths and at least one: radius 25 over squares of 10 gives 2 squares each
    // way, a window of 5 by 5.
    int n = static_cast<int>(std::max(1.0f, areaRadius / grid.RectSizeX()));
    RectWindow window{centreRect->Column() - n, centreRect->Row() - n, centreRect->Column() + n, centreRect->Row() + n};
    // Cuts the window at the centre, per axis, to the half on the start's side of the point to
    // avoid. With the start at x 30 and that point at x 10, the columns run from the centre
    // upward. A start outside the remaining part yields no target.
    if (awayFrom) {
        if (start.x > awayFrom->x)
            window.minColumn = centreRect->Column();
        else
            window.maxColumn = centreRect->Column();
        if (start.z > awayFrom->z)
            window.minRow = centreRect->Row();
        else
            window.maxRow = centreRect->Row();
    }
    int m = static_cast<int>(std::max(1.0f, walkDistance / grid.RectSizeX()));
    TerrainRect* target = PickFarRect(startRect, &window, m, mask);
    if (!target) return false;
    float x = RandomFloat(target->boundsMin.x, target->boundsMax.x);
    float z = RandomFloat(target->boundsMin.z, target->boundsMax.z);
    float nearest = 1000000.0f;
    Vector3 hit;
    // A vertical ray gives the random place its height on the walk triangles; where it meets none
    // there is no target, and no second place is tried.
    if (!target->WalkLeaf().RayTest({x, 10000.0f, z}, {x, -10000.0f, z}, &hit, &nearest, nullptr, false)) return false;
    *out = hit;
    return true;
}

AreaTriangle* PathFinder::FindTrianglePath(AreaTriangle* start, AreaTriangle* goal, int radius, int mask) {
    TerrainRect* startRect = grid.RectOfTriangle(walkArea.area, start);
    TerrainRect* goalRect = grid.RectOfTriangle(walkArea.area, goal);
    std::vector<TerrainRect*> squares;
    if (!startRect || !goalRect || !FindRectPath(startRect, goalRect, &squares, radius, mask)) return nullptr;
    // Links from earlier plans are still in the triangles. The goal's must be null because that is
    // how the end of the chain is told; the others are overwritten as the chain grows.
    start->pPathNext = nullptr;
    goal->pPathNext = nullptr;
    AreaTriangle* head = goal;
    // Built from the goal backward, each triangle put in front of the head. The list holds at
    // least the goal square, so the count minus one cannot wrap.
    for (size_t i = squares.size() - 1; i > 0; --i) {
        const TerrainRect* toward = squares[i];
        const TerrainRect* from = squares[i - 1];
        // Of a square's two triangles the first borders the upper and right sides, the second the
        // lower and left ones. Going right from square A to B leaves through A's first and enters
        // B's second triangle; with the start in A's second and the goal in B's first the chain is
        // A2, A1, B2, B1.
        bool fromAboveOrRight =
            toward->Neighbours()[TerrainRect::kUp] == from || toward->Neighbours()[TerrainRect::kRight] == from;
        AreaTriangle* entering =
            Triangle(fromAboveOrRight ? toward->WalkLeaf().pTriangle1 : toward->WalkLeaf().pTriangle2);
        AreaTriangle* leaving = Triangle(fromAboveOrRight ? from->WalkLeaf().pTriangle2 : from->WalkLeaf().pTriangle1);
        if (!entering || !leaving) return nullptr;
        // When the entering triangle is already the head, linking it again would make it point to
        // itself and the chain would never end.
        if (entering != head) {
            entering->pPathNext = head;
            head = entering;
        }
        leaving->pPathNext = head;
        head = leaving;
    }
    if (start != head) start->pPathNext = head;
    return start;
}

bool PathFinder::BuildPathPoints(const PathPos* walker, const Vector3& goal, AreaTriangle* goalTriangle,
                                 PathBuffer* out, int radius, int mask) {
    if (!out) return false;
    // Emptied before any test can fail, so a failed plan leaves no old points behind.
    out->len = 0;
    if (!walker || !walker->pTri) return false;
    AreaTriangle* triangle = FindTrianglePath(walker->pTri, goalTriangle, radius, mask);
    if (!triangle) return false;
    Append(out, walker->pos, walker->pTri);
    // Each triangle of the chain appears once, so the chain is no longer than the mesh.
    for (int steps = walkArea.area.triangles.Count(); steps >= 0 && out->len < out->capacity; --steps) {
        AreaTriangle* next = triangle->pPathNext;
        if (!next) {
            Append(out, goal, triangle);
            break;
        }
        // Neighbour n lies across the edge from corner n to the next one, and edge 2 runs from
        // corner 2 back to corner 0. It is taken when the first two do not match, relying on
        // consecutive chain triangles being neighbours.
        int edge = triangle->pNeighbour[0] == next ? 0 : triangle->pNeighbour[1] == next ? 1 : 2;
        const Vector3& a = walkArea.area.vertices[triangle->v[edge]];
        const Vector3& b = walkArea.area.vertices[triangle->v[(edge + 1) % 3]];
        Append(out, (a + b) * 0.5f, triangle);
        triangle = next;
    }
    return true;
}

bool PathFinder::FindPath(PathPos* walker, const Vector3& goal, AreaTriangle* goalTriangle, PathBuffer* out, int radius,
                          bool smooth) {
    if (!walker) return false;
    bool found = false;
    if (walker->pTri && out) {
        // The plan keeps to the accepted zones the walker stands in: accepting 6 while standing in
        // zone 2 gives 2. With no bit in common the mask is 0, which opens every zone to the
        // square search.
        int32_t mask = walker->acceptMask & walker->pTri->zone;
        // Unsmoothed, the path shows the edge middles; the shared buffer cannot smooth into itself.
        if (!smooth || out == pathBuffer) {
            found = BuildPathPoints(walker, goal, goalTriangle, out, radius, mask);
        } else if (pathBuffer && BuildPathPoints(walker, goal, goalTriangle, pathBuffer, radius, mask)) {
            // The first pass can only turn at edge middles. Laying points at short, even distances
            // along its result gives the second pass new places to turn, so it can cut corners the
            // first could not. The shared buffer is overwritten twice on the way.
            SmoothPass(walkArea.area, pathBuffer, out, mask);
            Resample(pathBuffer, out, walker->acceptMask);
            SmoothPass(walkArea.area, pathBuffer, out, mask);
            found = true;
        }
    }
    if (!found) {
        // A failed plan also ends the walk the walker was on, so callers that want to keep it must
        // plan with another walker.
        walker->Reset();
        return false;
    }
    walker->Start(walker, out);
    return true;
}

bool PathFinder::FindPathFor(PathPos* walker, const PathPos* goal, PathBuffer* out, int radius, bool smooth) {
    // Without a goal the walker is left as it is, not reset as after a failed plan.
    if (!goal) return false;
    return FindPath(walker, goal->pos, goal->pTri, out, radius, smooth);
}

PathPos* PathFinder::AvoidObstacles(const PathPos* walker, const Vector3* probe, std::vector<PathPos*>* overlapping,
                                    float* score) {
    if (!walker) return nullptr;
    const Vector3& at = probe ? *probe : walker->pos;
    const GameObjectBucket* bucket = grid.GameObjectBucketAt(at.x, at.z);
    if (!bucket) return nullptr;
    // The objects with walkers filed in the 3 x 3 buckets around it, by id; the list is shared and kept
    // between calls for its room.
    nearby.clear();
    const TerrainGrid::GameBucketSpan around{std::max(bucket->column - 1, 0), std::max(bucket->row - 1, 0),
                                             std::min(bucket->column + 1, grid.NumGameBucketsX() - 1),
                                             std::min(bucket->row + 1, grid.NumGameBucketsZ() - 1)};
    grid.ForEachFilledGameBucket(around, [this](const GameObjectBucket& each) {
        each.CollectGameObjects(nearby, [](const GameObject* object) {
            // The kind is tested before the cast, and the loop below relies on this filter when it
            // casts the collected objects without asking again.
            return (object->kind & kKindObject3D) != 0 && static_cast<const Object3D*>(object)->Footing().Walker();
        });
    });
    const float ownRadius = probe ? 0.0f : walker->radius;
    PathPos* best = nullptr;
    float bestGap = 0;
    for (GameObject* object : nearby) {
        auto* own = AsLocationWalker(static_cast<Object3D*>(object)->Footing().Walker());
        // Neighbouring buckets may yield walkers that are not this location's; those do not block.
        if (!own || own->location != walkArea.WalkersLocation()) continue;
        // As its object left it: only the walkers a step meets are brought up to date, not every walker.
        PathPos* other = own->Sync();
        if (other == walker || other->radius <= 0) continue;
        // Half of each radius counts: with radii 8 and 6 two walkers overlap when closer than 7,
        // and at distance 5 the gap is -2.
        float gap = Vec3Distance(other->pos, walker->pos) - (ownRadius + other->radius) * 0.5f;
        if (gap >= 0) continue;
        if (overlapping) overlapping->push_back(other);
        // Strictly deeper only, so of equal overlaps the first in id order stays.
        if (gap < bestGap) {
            bestGap = gap;
            best = other;
        }
    }
    // Written only when something overlaps, so the caller's starting value survives otherwise. A
    // gap of -2 to a walker of radius 6 scores 10.
    if (best && score) *score = bestGap + 2 * best->radius;
    return best;
}

PathPos* FindWalkerAtPoint(const std::vector<PathPos*>& walkers, const Vector3& point, bool firstOnly) {
    PathPos* best = nullptr;
    // Starting at zero leaves out walkers whose circle does not reach over the point; among the
    // rest the deepest wins unless the first is enough.
    float bestGap = 0;
    for (PathPos* walker : walkers) {
        float gap = Vec3Distance(point, walker->pos) - walker->radius * 0.5f;
        if (gap >= bestGap) continue;
        if (firstOnly) return walker;
        bestGap = gap;
        best = walker;
    }
    return best;
}

bool PathFinder::RequestPath(PathPos* walker, float distance, int radius, bool smooth) {
    if (!walker) return false;
    // Taken before the step, both to undo it and as the pivot for the sidestep.
    const PathPos kept = *walker;
    if (!walker->Advance(distance)) return false;
    std::vector<PathPos*> overlapping;
    float score = 0;
    PathPos* blocker = AvoidObstacles(walker, nullptr, &overlapping, &score);
    if (!blocker) return true;
    // Copied, because the path it is read from is emptied and refilled when a detour is taken.
    const PathPoint goal = walker->pPath->points[walker->pPath->len - 1];
    if (FindWalkerAtPoint(overlapping, PositionOf(goal), true)) {
        // The undo restores the walker's position and progress but must not bring back an old
        // link, so the present one is carried over.
        PathPos* link = walker->pNext;
        *walker = kept;
        walker->pNext = link;
        return false;
    }
    if (!detourPathBuffer) return true;
    const int side = SideOfLine(walker->pos, walker->pos + walker->dir, blocker->pos);
    // Both sides are tried at the same angle, the second as the mirror of the first: 45 then -45
    // when side is 1.
    for (float angle : {side * kSidestepAngle, -side * kSidestepAngle}) {
        Vector3 dropped;
        AreaTriangle* triangle = nullptr;
        const void* met = nullptr;
        // The new position is turned about the old one, so the sidestep is as long as the step it
        // replaces. Only a drop with result 2 gives a triangle to stand on; otherwise the other
        // side is tried.
        if (grid.DropPoint(RotateAroundY(walker->pos, angle, kept.pos), nullptr, &dropped, &met) != 2) continue;
        triangle = static_cast<AreaTriangle*>(const_cast<void*>(met));
        float d = Vec3Distance(walker->pos, dropped);
        // The window grows with the distance and is never zero: 20 units over squares of 10 give 3
        // + 1 = 4.
        int detourRadius = static_cast<int>(d * 1.5f / grid.RectSizeX()) + 1;
        detourPathBuffer->len = 0;
        // The trial plan runs on the area's spare walker, since a failed plan resets the walker it
        // was given and would end the real walk.
        PathPos* spare = walkArea.area.GetDefaultWalker();
        spare->pos = walker->pos;
        spare->pTri = walker->pTri;
        // A sidestep that can only be reached by a long way round, as behind a wall, is refused
        // here. A distance of zero fails the comparison too.
        if (!FindPath(spare, dropped, triangle, detourPathBuffer, detourRadius, smooth) ||
            !(PathLength(detourPathBuffer) < kDetourLimit * d))
            continue;
        float stepScore = 0;
        // When the probe reports an overlap whose score is not above the present one, the plain
        // step stands and the other side is not tried.
        if (AvoidObstacles(walker, &dropped, nullptr, &stepScore) && !(stepScore > score)) return true;
        // Moved before planning, because the new path begins at the walker's position. If no path
        // leads on from there, the walker is reset and the caller is told the walk has ended.
        walker->pos = dropped;
        walker->pTri = triangle;
        walker->pPath->len = 0;
        return FindPath(walker, PositionOf(goal), goal.pTri, walker->pPath, radius, smooth);
    }
    // Neither side would do, so the step already made stands, overlap included.
    return true;
}
