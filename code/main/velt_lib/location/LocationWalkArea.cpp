// The walk area built from the grid: two triangles over every walkable square, a second level over the
// bridge decks, the sides each square shares with its neighbours (the graph the path search runs on), the
// squares no walk reaches from the first teleport taken out, and the triangle links on request.

#include <charconv>
#include <cstdio>

#include "collision/Area.h"
#include "foundation/Exception.h"
#include "location/DevObjectRegistry.h"
#include "location/LocationWalkArea.h"
#include "location/PathFinder.h"
#include "location/TerrainGrid.h"
#include "models/ModelPart.h"

namespace {

constexpr int32_t kWaterGroundType = 9;
constexpr float kDeckLift = 0.03f;         // a bridge surface's walk vertices float this much above it
constexpr float kSharedDeckSteps = 0.15f;  // a deck within this many height steps of the ground shares it

// The value as "%.3f" prints it, read back: in the C locale whatever the user's, with printf's rounding.
float RoundToThousandths(float value) {
    char text[64];
    std::to_chars_result printed =
        std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 3);
    if (printed.ec != std::errc()) return value;
    float read = value;
    std::from_chars(text, printed.ptr, read);
    return read;
}

constexpr float kProbeOffset = 0.01f;
constexpr float kProbeReach = 10000.0f;

// A covering bridge gives the square an upper level unless its footprint says otherwise there or an object
// over one of its half-cells clears the upper path.
bool HasUpperLevel(const TerrainRect& rect) {
    return rect.Cover() && rect.CoverKind() != kCoverNoUpper && rect.CoverKind() != kCoverHeightNoUpper &&
           !rect.IsUpperBlocked();
}

// The deck surface over a point just inside the square: where a vertical line meets the deck's model, else
// the deck's own position.
Vector3 DeckSurface(const TerrainRect& rect, const Vector3& probe) {
    ModelPart* deck = rect.Cover()->DeckPart();
    Vector3 hit;
    float reach = 2 * kProbeReach;
    if (deck &&
        deck->IntersectRay({probe.x, -kProbeReach, probe.z}, {probe.x, kProbeReach, probe.z}, &hit, false, &reach))
        return hit;
    return rect.Cover()->DeckPosition();
}

// The walk indices of a square's corners: the ground ones when it is ground-walkable, else the upper ones;
// false when it has neither level.
bool WalkCorners(const TerrainGrid& grid, const TerrainRect& rect, int out[4]) {
    if (!rect.GroundWalkable() && !rect.UpperWalkable()) return false;
    for (int i = 0; i < 4; ++i) {
        const TerrainVertex& v = *grid.Vertices()[static_cast<size_t>(rect.Corners()[i])];
        out[i] = rect.GroundWalkable() ? v.walkIndex : v.upperWalkIndex;
    }
    return true;
}

}  // namespace

// No key picks a type in the walk-mesh view: the build gives every triangle its square's ground type.
const AreaTypeEntry LocationWalkArea::kGroundTypes[11] = {
    {0, 0, 0xFF8B5A2B},   // GROUND: earth brown
    {1, 0, 0xFFE8C878},   // SAND: pale yellow
    {2, 0, 0xFF7A7A7A},   // ROCK: grey
    {3, 0, 0xFF30B030},   // GRASS: green
    {4, 0, 0xFF5A6E2A},   // SWAMP: olive
    {5, 0, 0xFF9AB4CC},   // METAL: steel blue
    {6, 0, 0xFFD0D0C8},   // CONCRETE: light grey
    {7, 0, 0xFFC040E0},   // ALIEN: violet
    {8, 0, 0xFFFFFFFF},   // SNOW: white
    {9, 0, 0xFF2060FF},   // WATER: blue
    {10, 0, 0xFFFF8020},  // TECH: orange
};

void LocationWalkArea::Build(bool link) {
    // Squares: their levels.
    int levels = 0;
    for (auto& rect : grid.Rects()) {
        StopIfQuitting();
        rect->WalkLeaf().pTriangle1 = rect->WalkLeaf().pTriangle2 = nullptr;
        rect->SetWalkTriangles(-1, -1);
        rect->SetWalkable(rect->IsBlocked() ? 0 : 1, HasUpperLevel(*rect) ? 1 : 0);
        levels += (rect->GroundWalkable() ? 1 : 0) + (rect->UpperWalkable() ? 1 : 0);
    }
    // Ground vertices, heights to the thousandth; every vertex has a ground walk index.
    int walkCount = 0;
    for (auto& v : grid.Vertices()) {
        v->basePosition.y = RoundToThousandths(v->basePosition.y);
        v->position.y = RoundToThousandths(v->position.y);
        v->walkIndex = walkCount++;
        v->upperWalkIndex = -1;
        v->upperPosition = v->position;
    }
    // Upper vertices: a deck close to the ground shares the ground vertex, a higher one gets its own.
    for (auto& v : grid.Vertices()) {
        const TerrainRect* deck = nullptr;
        for (int row = v->row - 1; row <= v->row && !deck; ++row)
            for (int column = v->column - 1; column <= v->column && !deck; ++column) {
                const TerrainRect* rect = grid.RectAt(column, row);
                if (rect && rect->UpperWalkable()) deck = rect;
            }
        if (!deck) continue;
        Vector3 probe = v->position;
        probe.x += deck->Column() < v->column ? -kProbeOffset : kProbeOffset;
        probe.z += deck->Row() < v->row ? -kProbeOffset : kProbeOffset;
        v->upperPosition = {v->position.x, DeckSurface(*deck, probe).y, v->position.z};
        v->upperWalkIndex =
            v->upperPosition.y > v->position.y + kSharedDeckSteps * grid.HeightStep() ? walkCount++ : v->walkIndex;
    }
    // Open sides: the two squares share both walk vertices of their common edge.
    for (auto& rect : grid.Rects()) {
        for (int side = 0; side < 4; ++side) rect->SetOpenSide(side, 0);
        int a[4];
        if (!WalkCorners(grid, *rect, a)) continue;
        for (int side = 0; side < 4; ++side) {
            int b[4];
            const TerrainRect* neighbour = rect->Neighbours()[side];
            if (!neighbour || !WalkCorners(grid, *neighbour, b)) continue;
            bool open = false;
            switch (side) {
            case TerrainRect::kLeft: open = a[0] == b[1] && a[3] == b[2]; break;
            case TerrainRect::kUp: open = a[0] == b[3] && a[1] == b[2]; break;
            case TerrainRect::kRight: open = a[1] == b[0] && a[2] == b[3]; break;
            case TerrainRect::kDown: open = a[2] == b[1] && a[3] == b[0]; break;
            default: break;
            }
            rect->SetOpenSide(side, open ? 1 : 0);
        }
    }
    // Culling, then the triangles: ground first, then the decks, which take over the square's slots.
    levels -= CullUnreachableSquares();
    area.Clear();
    area.triangles.SetSize(2 * levels);
    area.realTriangleCount = 2 * levels;
    int next = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (auto& rect : grid.Rects()) {
            StopIfQuitting();
            if (pass == 0 ? !rect->GroundWalkable() : !rect->UpperWalkable()) continue;
            int c[4];
            for (int i = 0; i < 4; ++i) {
                const TerrainVertex& v = *grid.Vertices()[static_cast<size_t>(rect->Corners()[i])];
                c[i] = pass == 0 ? v.walkIndex : v.upperWalkIndex;
            }
            const int32_t type = rect->GetGroundType();
            area.triangles[next].Set(c[2], c[1], c[0], type, 0);
            area.triangles[next + 1].Set(c[3], c[2], c[0], type, 0);
            rect->SetWalkTriangles(next, next + 1);
            rect->WalkLeaf().pTriangle1 = &area.triangles[next];
            rect->WalkLeaf().pTriangle2 = &area.triangles[next + 1];
            next += 2;
        }
    }
    // Vertices: one per walk index; a deck above a shared ground vertex lifts it.
    area.vertices.SetSize(walkCount);
    for (auto& v : grid.Vertices()) {
        bool deckAbove = v->upperWalkIndex == v->walkIndex && v->position.y < v->upperPosition.y;
        area.vertices[v->walkIndex] = deckAbove ? v->upperPosition + Vector3{0, kDeckLift, 0} : v->position;
    }
    for (auto& v : grid.Vertices())
        if (v->upperWalkIndex >= 0 && v->upperWalkIndex != v->walkIndex)
            area.vertices[v->upperWalkIndex] = v->upperPosition + Vector3{0, kDeckLift, 0};
    // The walk leaves and their zones; water above the walk surface at any corner makes both triangles water.
    for (auto& rect : grid.Rects()) {
        StopIfQuitting();
        rect->LinkWalkTriangles();
        rect->UpdateWalkZone();
        if (!rect->WalkLeaf().pTriangle1 || rect->HasWater() == 0) continue;
        const Vector3* walkCorners[4] = {&rect->WalkLeaf().cornerA, &rect->WalkLeaf().cornerB,
                                         &rect->WalkLeaf().cornerC, &rect->WalkLeaf().cornerD};
        bool flooded = false;
        for (int k = 0; k < 4; ++k) flooded = flooded || rect->WaterCorners()[k].y > walkCorners[k]->y;
        if (!flooded) continue;
        area.triangles[rect->WalkTriangleIndex1()].type = kWaterGroundType;
        area.triangles[rect->WalkTriangleIndex2()].type = kWaterGroundType;
    }
    for (auto& rect : grid.Rects()) rect->WalkLeaf().FlagBoundsDirty();
    if (grid.WalkTree()) grid.WalkTree()->UpdateBounds();
    area.edges.Free();
    if (link) Link();
    // The old triangles are gone: every walker is put back on the new ones (or off the mesh), linked or not.
    area.ResnapWalkers();
    linked = link ? 1 : 0;
}

int LocationWalkArea::CullUnreachableSquares() {
    // The seed: the first teleport standing on a square with a walk level.
    TerrainRect* seed = nullptr;
    std::vector<DevObjectView*> teleports;
    devObjects.Collect(kDevTeleport, teleports);
    for (const DevObjectView* teleport : teleports) {
        const Vector3 point = teleport->GetPosition();
        TerrainRect* rect = grid.RectAtPoint(point.x, point.z);
        if (rect && (rect->GroundWalkable() || rect->UpperWalkable())) {
            seed = rect;
            break;
        }
    }
    if (!seed) return 0;
    const PathFinder::RectSearch search{{0, 0, grid.NumRectsX() - 1, grid.NumRectsZ() - 1}, 0, true};
    // A flood that outgrows the frontiers could not tell reachable squares from the others: keep them all.
    if (paths.FloodRects(seed, search, nullptr, nullptr, nullptr) == PathFinder::FloodResult::kFull) return 0;
    int removed = 0;
    for (auto& rect : grid.Rects()) {
        if (!(rect->GroundWalkable() || rect->UpperWalkable()) || paths.RectLevel(rect.get(), search) >= 0) continue;
        rect->SetWalkable(0, 0);
        ++removed;
    }
    return removed;
}

void LocationWalkArea::LinkTriangles(AreaTriangle* p, AreaTriangle* q) {
    if (p && q) LinkTrianglePair(*p, *q, area.vertices);
}

void LocationWalkArea::Link() {
    for (auto& rect : grid.Rects()) {
        StopIfQuitting();
        auto* first = static_cast<AreaTriangle*>(const_cast<void*>(rect->WalkLeaf().pTriangle1));
        auto* second = static_cast<AreaTriangle*>(const_cast<void*>(rect->WalkLeaf().pTriangle2));
        if (!first) continue;
        LinkTriangles(first, second);
        const TerrainRect* right = rect->Neighbours()[TerrainRect::kRight];
        if (rect->OpenSides()[TerrainRect::kRight] && right && right->WalkLeaf().pTriangle2)
            LinkTriangles(first, static_cast<AreaTriangle*>(const_cast<void*>(right->WalkLeaf().pTriangle2)));
        const TerrainRect* down = rect->Neighbours()[TerrainRect::kDown];
        if (rect->OpenSides()[TerrainRect::kDown] && down && down->WalkLeaf().pTriangle1)
            LinkTriangles(second, static_cast<AreaTriangle*>(const_cast<void*>(down->WalkLeaf().pTriangle1)));
    }
}

void LocationWalkArea::Clear() {
    area.Clear();
    area.ResnapWalkers();
    linked = 0;
}
