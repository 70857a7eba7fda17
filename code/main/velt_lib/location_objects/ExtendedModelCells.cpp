// The half-cells an extended model covers by its variant's placement rules, its path answers and the
// editor's variant copy.

#include <algorithm>
#include <cmath>

#include "location/Location.h"
#include "location_objects/LocationModel.h"
#include "models/ExtendedModel.h"

namespace {

// The vertex rule bit a half-cell needs: grid vertices "main", square middles "midle", edge middles "edge".
uint8_t PlacementBit(int column, int row) {
    const bool oddColumn = column % 2 != 0, oddRow = row % 2 != 0;
    if (!oddColumn && !oddRow) return 1;
    if (oddColumn && oddRow) return 2;
    return 4;
}

void AddCell(std::vector<CoveredCell>& cells, int column, int row) {
    CoveredCell cell;
    cell.column = static_cast<int16_t>(column);
    cell.row = static_cast<int16_t>(row);
    cells.push_back(cell);
}

// Half-cells farther than this from the centre are never looked at: a huge radius or model from data
// would otherwise walk the whole grid's window many times over.
constexpr int kMaxFillReach = 4096;

int FillReach(float distance, float halfCell) {
    if (!(halfCell > 0) || !std::isfinite(distance) || distance <= 0) return 0;
    return static_cast<int>(std::min(std::floor(distance / halfCell), static_cast<float>(kMaxFillReach)));
}

}  // namespace

bool ExtendedModel::GetCoveredCells(int column, int row, std::vector<CoveredCell>& cells, bool ignoreRules, bool fill) {
    const Location* where = Owner();
    if (!where) return false;
    const TerrainGrid& grid = where->Grid();
    const int columns = 2 * grid.NumRectsX(), rows = 2 * grid.NumRectsZ();
    if (column < 0 || row < 0 || column > columns || row > rows) return false;
    if (variant && !ignoreRules && !(variant->placeOnVertex & PlacementBit(column, row))) return false;
    const TerrainCell* centre = grid.CellAt(column, row);
    if (!variant || variant->fillType == 0 || !fill || !centre) {
        AddCell(cells, column, row);
        return true;
    }
    const Vector3 p = centre->centre;
    const float halfCell = grid.RectSizeX() * 0.5f;
    if (variant->fillType == 1) {
        // The radius is given at the variant's own size and grows with the model's scale.
        const float radius = variant->size != 0 ? variant->fillValue * part.scale.x / variant->size : 0.0f;
        const int n = FillReach(radius, halfCell);
        for (int r = std::max(0, row - n); r <= std::min(rows, row + n); ++r)
            for (int c = std::max(0, column - n); c <= std::min(columns, column + n); ++c) {
                const TerrainCell* cell = grid.CellAt(c, r);
                if (!cell) continue;
                const float dx = cell->centre.x - p.x, dz = cell->centre.z - p.z;
                if (std::sqrt(dx * dx + dz * dz) <= radius) AddCell(cells, c, r);
            }
        return true;
    }
    if (variant->fillType != 2 || !part.model) return true;
    // The model fill: the cells whose vertical line meets the model's triangles, looked for within the
    // reach of the model's lower box corners.
    const Matrix4x3& world = part.GetWorldMatrix();
    const Vector3 lo = part.modelBoxMin, hi = part.modelBoxMax;
    const Vector3 lower[4] = {{lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}};
    float reach = 0;
    for (Vector3 corner : lower) {
        Matrix4x3::TransformPoint(world, corner);
        reach = std::max(reach, (corner - p).Length());
    }
    const int n = FillReach(reach, halfCell);
    const float top = variant->fillValue > 0 ? variant->fillValue : 10000.0f;
    for (int r = std::max(0, row - n); r <= std::min(rows, row + n); ++r)
        for (int c = std::max(0, column - n); c <= std::min(columns, column + n); ++c) {
            const TerrainCell* cell = grid.CellAt(c, r);
            if (!cell) continue;
            const Vector3 x = cell->centre;
            Vector3 hit;
            float distance = 1e30f;
            if (part.IntersectRay({x.x, x.y + top, x.z}, {x.x, x.y - 10000.0f, x.z}, &hit, false, &distance))
                AddCell(cells, c, r);
        }
    return true;
}

bool ExtendedModel::ClearsPath() const { return variant && variant->clearPath; }

bool ExtendedModel::IsRemovedOutOfTrn() const { return !variant || variant->removeOutOfTrn; }

ExtendedModel* ExtendedModel::NewVariantCopy() const {
    if (!definition) return nullptr;
    PlacedModel* made = definition->NewModel(Owner());
    auto* copy = dynamic_cast<ExtendedModel*>(made);
    if (!copy) {
        delete made;
        return nullptr;
    }
    copy->SetPosition(GetPosition());
    copy->moveX = moveX;
    copy->moveY = moveY;
    copy->moveZ = moveZ;
    if (variant && !variant->changeDir) {
        copy->SetDirection(GetDirection());
        copy->SetAngleUp(angUp);
    }
    if (variant && variant->sizeMin == variant->sizeMax) copy->SetScale(GetScale());
    return copy;
}
