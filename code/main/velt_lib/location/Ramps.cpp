// Height edits of single vertices, and the ramps between two height levels.

#include "location/Ramps.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "foundation/Console.h"
#include "location/LocationGround.h"
#include "location/LocationLook.h"
#include "location/TerrainGrid.h"

namespace {

// The vertex's neighbour on the side: 0 -x, 1 -z, 2 +x, 3 +z.
int Neighbour(const TerrainVertex& v, int side) {
    switch (side) {
    case 0: return v.leftIndex;
    case 1: return v.upIndex;
    case 2: return v.rightIndex;
    default: return v.downIndex;
    }
}

struct PlannedKind {
    TerrainVertex* vertex;
    int8_t kind;
};

}  // namespace

void LocationRamps::ChangeVertexHeight(int index, int deltaSteps, int modelKey, bool keepCellHeights) {
    if (index < 0 || static_cast<size_t>(index) >= grid.Vertices().size()) return;
    TerrainVertex& v = *grid.Vertices()[static_cast<size_t>(index)];
    // The height is a signed byte in the grid and the location file: raising 127 must not wrap to -128.
    const int64_t wanted = int64_t{v.heightSteps} + deltaSteps;
    const int steps = static_cast<int>(std::clamp<int64_t>(wanted, -128, 127));
    if (steps != wanted && console)
        console->Printf("Vertex %d (%d, %d) cannot go beyond %d height steps", index, v.column, v.row, steps);
    v.heightSteps = static_cast<int8_t>(steps);
    v.heightMode = static_cast<uint8_t>(modelKey & 0xFF);
    v.UpdateHeight();
    // The slopes round it changed: the normals (and with them the colours) before the squares refit to them.
    for (int row = v.row - 1; row <= v.row + 1; ++row)
        for (int column = v.column - 1; column <= v.column + 1; ++column)
            if (TerrainVertex* near = grid.VertexAt(column, row)) near->UpdateNormal();
    v.UpdateSurroundings(keepCellHeights);
    for (int row = v.row - 1; row <= v.row; ++row)
        for (int column = v.column - 1; column <= v.column; ++column) {
            TerrainRect* rect = grid.RectAt(column, row);
            if (!rect) continue;
            bool useKinds = true;
            for (int corner : rect->Corners())
                if (grid.Vertices()[static_cast<size_t>(corner)]->heightKind < 0) useKinds = false;
            ground.UpdateRectGroundModelAt(column, row, modelKey, useKinds);
        }
    look.viewChanged = 1;
}

bool LocationRamps::MakeRamp(int index, int modelKey, bool keepCellHeights) {
    if (index < 0 || static_cast<size_t>(index) >= grid.Vertices().size()) return false;
    const TerrainVertex& centre = *grid.Vertices()[static_cast<size_t>(index)];
    for (int side = 0; side < 4; ++side)
        if (Neighbour(centre, side) < 0) return false;
    const int col = centre.column, row = centre.row;
    auto steps = [&](int c, int r) { return static_cast<int>(grid.VertexAt(c, r)->heightSteps); };
    int lo = 127, hi = -128;
    for (int r = row - 1; r <= row + 1; ++r)
        for (int c = col - 1; c <= col + 1; ++c) {
            lo = std::min(lo, steps(c, r));
            hi = std::max(hi, steps(c, r));
        }
    if (hi - lo != 1) return false;

    std::array<int, 4> high{};
    int highCount = 0;
    for (int side = 0; side < 4; ++side) {
        if (grid.Vertices()[static_cast<size_t>(Neighbour(centre, side))]->heightSteps != hi) continue;
        if (highCount == 2) return false;
        high[static_cast<size_t>(highCount++)] = side;
    }
    if (highCount == 0 || (highCount == 2 && (high[1] - high[0]) == 2)) return false;

    std::vector<PlannedKind> plan;
    auto planAt = [&](int c, int r, int kind) { plan.push_back({grid.VertexAt(c, r), static_cast<int8_t>(kind)}); };
    const int sideDc[4] = {-1, 0, 1, 0}, sideDr[4] = {0, -1, 0, 1};
    if (highCount == 1) {
        const int side = high[0];
        const bool alongColumn = side == 0 || side == 2;  // the high neighbour's column, else its row
        const int highCol = col + sideDc[side], highRow = row + sideDr[side];
        for (int r = row - 1; r <= row + 1; ++r)
            for (int c = col - 1; c <= col + 1; ++c) {
                const bool inHighLine = alongColumn ? c == highCol : r == highRow;
                if (!inHighLine && steps(c, r) != lo) return false;
            }
        const int footCol = col - sideDc[side], footRow = row - sideDr[side];
        for (int r = row - 1; r <= row + 1; ++r)
            for (int c = col - 1; c <= col + 1; ++c) {
                int kind = steps(c, r) == hi ? kRampTop : kRampPlain;
                if (c == col && r == row) kind = kRampMiddle;
                if (c == footCol && r == footRow) kind = kRampFoot;
                planAt(c, r, kind);
            }
    } else {
        int highCol = col, highRow = row;
        for (int k = 0; k < 2; ++k) {
            const int side = high[static_cast<size_t>(k)];
            if (sideDc[side]) highCol = col + sideDc[side];
            if (sideDr[side]) highRow = row + sideDr[side];
        }
        for (int r = row - 1; r <= row + 1; ++r)
            for (int c = col - 1; c <= col + 1; ++c)
                if (steps(c, r) != (c == highCol || r == highRow ? hi : lo)) return false;
        const int dx = high[0] == 2 || high[1] == 2 ? 2 : 1;
        const int dz = high[0] == 3 || high[1] == 3 ? 2 : 1;
        const int c0 = col - dx, r0 = row - dz;
        if (!grid.VertexAt(c0, r0) || !grid.VertexAt(c0 + 3, r0 + 3)) return false;
        const int farJ = dx == 1 ? 3 : 0, farR = dz == 1 ? 3 : 0;
        for (int r = 0; r < 4; ++r)
            for (int j = 0; j < 4; ++j) {
                if (j == farJ && r == farR) continue;
                int kind;
                if (j >= 1 && j <= 2 && r >= 1 && r <= 2)
                    kind = j == dx && r == dz ? kRampCorner : (j == dx || r == dz ? kRampMiddle : kRampFoot);
                else
                    kind = steps(c0 + j, r0 + r) == hi ? kRampTop : kRampPlain;
                planAt(c0 + j, r0 + r, kind);
            }
    }

    // A neighbouring ramp's kinds stay where this one would leave a plain vertex; a different kind refuses.
    for (PlannedKind& p : plan) {
        const int8_t existing = p.vertex->heightKind;
        if (existing <= 0) continue;
        if (p.kind == kRampPlain)
            p.kind = existing;
        else if (p.kind != existing)
            return false;
    }
    for (const PlannedKind& p : plan) p.vertex->heightKind = p.kind;

    ChangeVertexHeight(index, 0, modelKey, keepCellHeights);
    if (highCount == 2) {
        const int dx = high[0] == 2 || high[1] == 2 ? 2 : 1;
        const int dz = high[0] == 3 || high[1] == 3 ? 2 : 1;
        // The inner corner's two middle neighbours are raised too: their squares choose their ramp models.
        const int stepCol = dx == 1 ? 1 : -1, stepRow = dz == 1 ? 1 : -1;
        ChangeVertexHeight(row * grid.NumVertsX() + col + stepCol, 0, modelKey, keepCellHeights);
        ChangeVertexHeight((row + stepRow) * grid.NumVertsX() + col, 0, modelKey, keepCellHeights);
    }
    ground.SetWaterWavesGenerators();
    look.viewChanged = 1;
    return true;
}

void LocationRamps::ClearVertexVisits(int value) { visits.assign(grid.Vertices().size(), value); }

int LocationRamps::FindNeighbourVertex(int index, int value, bool diagonals) const {
    if (index < 0 || static_cast<size_t>(index) >= grid.Vertices().size() || visits.size() != grid.Vertices().size())
        return -1;
    const TerrainVertex& v = *grid.Vertices()[static_cast<size_t>(index)];
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
            if ((dr == 0 && dc == 0) || (!diagonals && dr != 0 && dc != 0)) continue;
            const TerrainVertex* other = grid.VertexAt(v.column + dc, v.row + dr);
            if (!other) continue;
            const int at = other->row * grid.NumVertsX() + other->column;
            if (visits[static_cast<size_t>(at)] == value) return at;
        }
    return -1;
}

void LocationRamps::ClearRamp(int index, bool keepCellHeights) {
    if (index < 0 || static_cast<size_t>(index) >= grid.Vertices().size()) return;
    if (grid.Vertices()[static_cast<size_t>(index)]->heightKind < 0) return;

    // Depth first over rows and columns: every vertex met is marked 1; a kinded one loses its kind, is
    // marked 2 and the walk goes on from it. The path back is kept in parents, so the walk always ends.
    ClearVertexVisits(0);
    std::vector<int> parent(grid.Vertices().size(), -1);
    std::vector<std::pair<int, int8_t>> cleared;  // each vertex with the kind it had
    auto enter = [&](int at) {
        TerrainVertex& v = *grid.Vertices()[static_cast<size_t>(at)];
        visits[static_cast<size_t>(at)] = 1;
        if (v.heightKind < 0) return false;
        cleared.emplace_back(at, v.heightKind);
        v.heightKind = kRampNone;
        visits[static_cast<size_t>(at)] = 2;
        return true;
    };
    enter(index);
    for (int current = index; current >= 0;) {
        const int next = FindNeighbourVertex(current, 0, false);
        if (next < 0) {
            current = parent[static_cast<size_t>(current)];
            continue;
        }
        if (!enter(next)) continue;
        parent[static_cast<size_t>(next)] = current;
        current = next;
    }
    // In the order met: the vertices with a model key take their squares' plain models again.
    for (const auto& [at, kind] : cleared) {
        TerrainVertex& v = *grid.Vertices()[static_cast<size_t>(at)];
        if (v.heightMode != 0) {
            ChangeVertexHeight(at, 0, v.heightMode, keepCellHeights);
        } else if (kind == kRampMiddle || kind == kRampCorner) {
            // A raised vertex without a key (one read from a file) still comes down with its kind.
            v.UpdateHeight();
            v.UpdateSurroundings(keepCellHeights);
        }
        visits[static_cast<size_t>(at)] = 3;
    }
    ground.SetWaterWavesGenerators();
    look.viewChanged = 1;
}
