// The order in which a dropped item tries the squares round the wanted one.

#include "items/ItemDrop.h"

#include <algorithm>
#include <cmath>

#include "location/Location.h"
#include "location/TerrainGrid.h"
#include "location/TerrainRect.h"

namespace {

// The block's border once round: the first row rising in column, the last column rising in row, the last
// row falling in column, the first column falling in row.
std::vector<GridCell> Border(int c0, int r0, int c1, int r1) {
    std::vector<GridCell> border;
    for (int c = c0; c <= c1; ++c) border.push_back({c, r0});
    for (int r = r0 + 1; r <= r1; ++r) border.push_back({c1, r});
    for (int c = c1 - 1; c >= c0; --c) border.push_back({c, r1});
    for (int r = r1 - 1; r > r0; --r) border.push_back({c0, r});
    return border;
}

}  // namespace

bool DropSpotSearch(int column, int row, int size, const Vector3& direction, std::vector<GridCell>* cells) {
    cells->clear();
    if ((direction.x == 0 && direction.z == 0) || size < 2) return false;
    const int half = size / 2;
    const int c0 = column - half, r0 = row - half;
    const int c1 = column + half - (size % 2 == 0 ? 1 : 0), r1 = row + half - (size % 2 == 0 ? 1 : 0);

    const float length = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    const float s = std::sin(1.570796325f / static_cast<float>(size));
    const float dx = direction.x / length, dz = direction.z / length;
    GridCell start{std::clamp(column + static_cast<int>(std::trunc(dx / s)), c0, c1),
                   std::clamp(row + static_cast<int>(std::trunc(dz / s)), r0, r1)};
    // For an even size the cell can fall inside the block: it goes out to the border along the direction's
    // larger part.
    if (start.column != c0 && start.column != c1 && start.row != r0 && start.row != r1) {
        if (std::fabs(dx) >= std::fabs(dz))
            start.column = dx < 0 ? c0 : c1;
        else
            start.row = dz < 0 ? r0 : r1;
    }

    const std::vector<GridCell> border = Border(c0, r0, c1, r1);
    const int n = static_cast<int>(border.size());
    const int at = static_cast<int>(std::find(border.begin(), border.end(), start) - border.begin());
    const GridCell& next = border[static_cast<size_t>((at + 1) % n)];
    // The first walk: one up along the row (first or last row) or the column; where the block ends there,
    // the border turns, and the first walk takes the neighbour off that line.
    const bool alongRow = start.row == r0 || start.row == r1;
    const GridCell up = alongRow ? GridCell{start.column + 1, start.row} : GridCell{start.column, start.row + 1};
    const bool upInside = up.column <= c1 && up.row <= r1;
    int step = 0;
    if (upInside)
        step = next == up ? 1 : -1;
    else
        step = (alongRow ? next.column == start.column : next.row == start.row) ? 1 : -1;

    cells->push_back(start);
    for (int k = 1; static_cast<int>(cells->size()) < n; ++k) {
        cells->push_back(border[static_cast<size_t>(((at + step * k) % n + n) % n)]);
        if (static_cast<int>(cells->size()) < n)
            cells->push_back(border[static_cast<size_t>(((at - step * k) % n + n) % n)]);
    }
    return true;
}

namespace {

// The dropped item itself does not take up the square it still lies in.
bool FreeSquare(const TerrainRect* rect, const GameObject* self) {
    if (!rect || !rect->WalkLeaf().pTriangle1) return false;
    for (const GameObject* object : rect->GameObjects())
        if (object != self) return false;
    return true;
}

}  // namespace

bool FindDropPoint(const Location& location, const Vector3& position, int rings, const Vector3* toward,
                   const GameObject* self, Vector3* out) {
    const TerrainGrid& grid = location.Grid();
    int column = 0, row = 0;
    if (grid.RectIndexAt(position.x, position.z, &column, &row) < 0) return false;
    const TerrainRect* chosen = grid.RectAt(column, row);
    if (!FreeSquare(chosen, self)) {
        chosen = nullptr;
        const Vector3 direction = toward ? *toward - position : Vector3{0, 0, 1};
        std::vector<GridCell> cells;
        for (int ring = 1; ring <= rings && !chosen; ++ring) {
            DropSpotSearch(column, row, 2 * ring + 1, direction, &cells);
            for (const GridCell& cell : cells) {
                if (cell.column < 0 || cell.row < 0 || cell.column >= grid.NumRectsX() || cell.row >= grid.NumRectsZ())
                    continue;
                const TerrainRect* rect = grid.RectAt(cell.column, cell.row);
                if (FreeSquare(rect, self)) {
                    chosen = rect;
                    break;
                }
            }
        }
        if (!chosen) return false;
    }
    // Straight down through the middle of the square onto its ground mesh.
    float minX = chosen->GroundCorners()[0].x, maxX = minX, minZ = chosen->GroundCorners()[0].z, maxZ = minZ;
    for (const Vector3& corner : chosen->GroundCorners()) {
        minX = std::min(minX, corner.x), maxX = std::max(maxX, corner.x);
        minZ = std::min(minZ, corner.z), maxZ = std::max(maxZ, corner.z);
    }
    const float x = (minX + maxX) * 0.5f + 0.001f, z = (minZ + maxZ) * 0.5f;
    Vector3 hit;
    float nearest = 1000000.0f;
    if (!chosen->RaySurface({x, 10000, z}, {x, -10000, z}, &hit, &nearest)) return true;
    *out = hit;
    // A square walked well above its ground is a bridge's deck over a race or a gap: the item stays on the deck
    // where it was put down, not on the bed beneath. The middle lies on the diagonal the two walk triangles
    // share, so the walk level there is the mean of that diagonal's ends.
    if (chosen->WalkLeaf().pTriangle1) {
        const float walk = (chosen->WalkLeaf().cornerA.y + chosen->WalkLeaf().cornerC.y) * 0.5f;
        if (walk > hit.y + 0.5f * grid.HeightStep()) out->y = walk;
    }
    return true;
}
