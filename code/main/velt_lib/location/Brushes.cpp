// The editor's area brushes over the vertex grid.

#include "location/Brushes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/Random.h"
#include "location/LocationGround.h"
#include "location/LocationLook.h"
#include "location/Ramps.h"
#include "location/TerrainGrid.h"

// The centre is settled before the shape is looked at, so it has weight 1 under any shape or
// radius. A vertex outside is left with weight 0.
BrushHit TerrainBrushes::Weight(int column, int row, int centreColumn, int centreRow, float* weight) const {
    *weight = 0;
    if (column == centreColumn && row == centreRow) {
        *weight = 1;
        return kBrushCentre;
    }
    const int dx = std::abs(column - centreColumn), dz = std::abs(row - centreRow);
    const int r = radius;
    // The cosine runs over 0.7 of a quarter turn, so the edge keeps some weight: at t = r it is
    // cos(63 degrees), about 0.45, and the corner of a square brush, a product of two, gets about
    // 0.21. Radius 0 takes the flat 1 because t / r would divide by zero.
    auto fall = [&](float t) {
        if (falloff != kBrushCosine || r <= 0) return 1.0f;
        return std::cos(t / static_cast<float>(r) * 0.7f * 3.14159265f * 0.5f);
    };
    bool inside = false;
    switch (shape) {
    case kBrushSquare:
        inside = dx <= r && dz <= r;
        if (inside) *weight = fall(static_cast<float>(dx)) * fall(static_cast<float>(dz));
        break;
    case kBrushCircle: {
        const float d = std::sqrt(static_cast<float>(dx * dx + dz * dz));
        // The extra 0.2 fills the circle out a little: radius 3 takes in offset (3, 1) at distance
        // 3.16, while radius 2 leaves out (2, 1) at 2.24.
        inside = static_cast<float>(r) + 0.2f > d;
        if (inside) *weight = fall(d);
        break;
    }
    case kBrushRow:
        inside = dx <= r && row == centreRow;
        if (inside) *weight = fall(static_cast<float>(dx));
        break;
    case kBrushColumn:
        inside = dz <= r && column == centreColumn;
        if (inside) *weight = fall(static_cast<float>(dz));
        break;
    default: break;
    }
    return inside ? kBrushInside : kBrushOutside;
}

// Tests only the square of vertices around the picked one instead of the whole grid. A picked
// index outside the vertices, -1 included, visits nothing.
template <class Change>
void TerrainBrushes::ForEachInside(Change change) const {
    if (pickedVertex < 0 || static_cast<size_t>(pickedVertex) >= grid.Vertices().size()) return;
    const TerrainVertex& centre = *grid.Vertices()[static_cast<size_t>(pickedVertex)];
    // No shape reaches beyond the radius on either axis (the circle's 0.2 stays below a whole vertex); the
    // normals' pass goes one further than the largest brush.
    const int reach = std::max(0, std::min(radius, kMaxRadius + 2));
    for (int row = centre.row - reach; row <= centre.row + reach; ++row)
        for (int column = centre.column - reach; column <= centre.column + reach; ++column) {
            // A brush near the grid's edge is cut off there, so the index passed on below always
            // names a real vertex.
            if (!grid.VertexAt(column, row)) continue;
            float weight;
            if (Weight(column, row, centre.column, centre.row, &weight) == kBrushOutside) continue;
            change(row * grid.NumVertsX() + column, weight);
        }
}

template <class Change>
void TerrainBrushes::ForEachByChance(Change change) const {
    ForEachInside([&](int vertex, float weight) {
        const float n = RandomFloat(1, 1000);
        if ((1 - weight) * 1000 < n) change(vertex);
    });
}

void TerrainBrushes::SetVertexTexture(int index, int texture, bool force) {
    if (index < 0 || static_cast<size_t>(index) >= grid.Vertices().size()) return;
    TerrainVertex& v = *grid.Vertices()[static_cast<size_t>(index)];
    // The new code has to be stored before the squares choose again. Vertex (5, 3) is a corner of
    // the squares in columns 4 to 5 and rows 2 to 3.
    v.groundKey = texture;
    for (int row = v.row - 1; row <= v.row; ++row)
        for (int column = v.column - 1; column <= v.column; ++column) ground.TextureRectAt(column, row, force);
}

void TerrainBrushes::TextureBrush(int texture, bool force) {
    ForEachByChance([&](int vertex) { SetVertexTexture(vertex, texture, force); });
}

void TerrainBrushes::RaiseBrush(int deltaSteps, int modelKey, bool keepCellHeights) {
    if (pickedVertex < 0) return;
    ForEachByChance([&](int vertex) {
        // A kind of 0 or more marks a ramp vertex; its ramp goes before the height changes.
        if (grid.Vertices()[static_cast<size_t>(vertex)]->heightKind >= 0) ramps.ClearRamp(vertex, keepCellHeights);
        ramps.ChangeVertexHeight(vertex, deltaSteps, modelKey, keepCellHeights);
    });
    // Done once after the whole brush, when all the heights are final.
    ground.SetWaterWavesGenerators();
}

void TerrainBrushes::LevelBrush(int level, int modelKey, bool keepCellHeights) {
    if (pickedVertex < 0) return;
    ForEachByChance([&](int vertex) {
        const TerrainVertex& v = *grid.Vertices()[static_cast<size_t>(vertex)];
        // Any level beyond the height byte's range ends at its edge.
        const int delta = static_cast<int>(std::clamp<int64_t>(int64_t{level} - v.heightSteps, -255, 255));
        // A vertex already at the level keeps its ramp and costs no rework. The difference is
        // taken in 64 bits so that an extreme level cannot overflow before the clamp.
        if (delta == 0) return;
        if (v.heightKind >= 0) ramps.ClearRamp(vertex, keepCellHeights);
        ramps.ChangeVertexHeight(vertex, delta, modelKey, keepCellHeights);
    });
    ground.SetWaterWavesGenerators();
}

// Runs in three steps that must stay in order: all heights, then normals, then surroundings. A
// normal taken earlier could miss a neighbour's new height. The change function returns false for
// a vertex it left alone, which keeps that vertex out of the last step.
template <class Change>
void TerrainBrushes::SmoothPass(Change change, bool keepCellHeights) {
    if (pickedVertex < 0) return;
    std::vector<int> changed;
    ForEachInside([&](int vertex, float weight) {
        TerrainVertex& v = *grid.Vertices()[static_cast<size_t>(vertex)];
        if (!change(v, weight)) return;
        v.UpdateHeight();
        changed.push_back(vertex);
    });
    // The normals a vertex beyond the brush see the new heights before the squares' meshes take them.
    const int32_t keptShape = shape, keptRadius = radius;
    // The brush's own settings are borrowed for the wider pass and must be put back. A square is
    // needed because a circle grown by one would miss neighbours: radius 3 holds (3, 1), but its
    // neighbour (4, 2) at 4.47 lies outside radius 4.
    shape = kBrushSquare;
    radius = keptRadius + 1;
    ForEachInside([&](int vertex, float) { grid.Vertices()[static_cast<size_t>(vertex)]->UpdateNormal(); });
    shape = keptShape;
    radius = keptRadius;
    for (int vertex : changed) grid.Vertices()[static_cast<size_t>(vertex)]->UpdateSurroundings(keepCellHeights);
    look.viewChanged = 1;
}

void TerrainBrushes::BaseHeightBrush(float amount, bool keepCellHeights) {
    // A NaN or infinite amount would stay in the base heights for good, as each later stroke adds
    // to them.
    if (!std::isfinite(amount)) return;
    SmoothPass(
        [&](TerrainVertex& v, float weight) {
            v.basePosition.y += amount * weight;
            return true;
        },
        keepCellHeights);
}

void TerrainBrushes::FlattenBrush(float speed, bool keepCellHeights) {
    if (!std::isfinite(speed) || !std::isfinite(flattenHeight)) return;
    SmoothPass(
        [&](TerrainVertex& v, float weight) {
            // With speed 2 and weight 0.5 the step is 1: a vertex 3 above the target drops by 1,
            // and one 0.4 away lands exactly instead of swinging past it.
            const float step = std::fabs(speed) * weight;
            const float left = flattenHeight - v.basePosition.y;
            if (left == 0) return false;
            if (std::fabs(left) < step)
                v.basePosition.y = flattenHeight;
            else
                v.basePosition.y += left > 0 ? step : -step;
            return true;
        },
        keepCellHeights);
}
