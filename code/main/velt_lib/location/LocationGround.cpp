// The location's ground: filling the texture layers, flooding and draining water, the shore's wave
// emitters and the squares' ground models.

#include "location/LocationGround.h"

#include <algorithm>
#include <memory>

#include "location/LocationWater.h"
#include "location/TerrainGrid.h"
#include "location/TerrainSite.h"
#include "location/TileTables.h"

namespace {

// The level a square's water byte holds: the flood level minus 1, kept within the byte.
int8_t WaterLevelByte(int level) { return static_cast<int8_t>(std::clamp(level - 1, -128, 127)); }
uint8_t WaterDepthByte(int depth) { return static_cast<uint8_t>(std::clamp(depth, 0, 255)); }

// The two vertices the neighbouring squares share (a row or column neighbour); false for others.
bool SharedEdge(const TerrainRect& a, const TerrainRect& b, int shared[2]) {
    int n = 0;
    for (int i : a.Corners())
        for (int j : b.Corners())
            if (i == j && n < 2) shared[n++] = i;
    return n == 2;
}

// Both vertices the neighbouring squares share lie above the height; false for squares without an edge.
bool EdgeAbove(const TerrainGrid& grid, const TerrainRect& a, const TerrainRect& b, int height) {
    int shared[2];
    return SharedEdge(a, b, shared) && grid.Vertices()[static_cast<size_t>(shared[0])]->heightSteps > height &&
           grid.Vertices()[static_cast<size_t>(shared[1])]->heightSteps > height;
}

// Depth first from start: pass(square, the square it came from; null for the start) answers whether the
// walk goes on from the square. The path is kept in the squares' parents and visit values, so every square
// is visited once and the walk needs no memory of its own.
template <class Pass>
void WalkSquares(const LocationGround& ground, TerrainRect* start, bool spread, Pass pass) {
    start->SetFloodVisit(1);
    start->SetFloodParent(nullptr);
    pass(start, nullptr);
    for (TerrainRect* current = start; current;) {
        TerrainRect* next = spread ? ground.FindNeighbourRect(current, 0, false) : nullptr;
        if (!next) {
            current = current->FloodParent();
            continue;
        }
        next->SetFloodVisit(1);
        if (!pass(next, current)) continue;
        next->SetFloodParent(current);
        current = next;
    }
}

// The vertex's neighbour on the side: 0 -x, 1 -z, 2 +x, 3 +z.
int NeighbourIndex(const TerrainVertex& v, int side) {
    switch (side) {
    case 0: return v.leftIndex;
    case 1: return v.upIndex;
    case 2: return v.rightIndex;
    default: return v.downIndex;
    }
}

}  // namespace

void LocationGround::TextureRectAt(int column, int row, bool force) {
    TerrainGrid& grid = location.Grid();
    if (!grid.RectAt(column, row)) return;
    location.TextureRect(row * grid.NumRectsX() + column, 0, force);
}

void LocationGround::FillTexture(int code, bool force) {
    TerrainGrid& grid = location.Grid();
    if (code >= 0)
        for (auto& vertex : grid.Vertices()) vertex->groundKey = code;
    for (int row = 0; row < grid.NumRectsZ(); ++row)
        for (int column = 0; column < grid.NumRectsX(); ++column) TextureRectAt(column, row, force);
}

void LocationGround::ClearRectVisits(int value) {
    TerrainGrid& grid = location.Grid();
    for (auto& rect : grid.Rects()) rect->SetFloodVisit(value);
}

TerrainRect* LocationGround::FindNeighbourRect(const TerrainRect* rect, int value, bool diagonals) const {
    TerrainGrid& grid = location.Grid();
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
            if ((dr == 0 && dc == 0) || (!diagonals && dr != 0 && dc != 0)) continue;
            TerrainRect* other = grid.RectAt(rect->Column() + dc, rect->Row() + dr);
            if (other && other->FloodVisit() == value) return other;
        }
    return nullptr;
}

void LocationGround::FloodWater(int square, int depth, bool spread) {
    TerrainGrid& grid = location.Grid();
    if (square < 0 || static_cast<size_t>(square) >= grid.Rects().size()) return;
    if (spread) ClearRectVisits(0);
    TerrainRect* start = grid.Rects()[static_cast<size_t>(square)].get();
    const int level = depth + start->MinStep();
    // Filled unless the water would not rise above the square or the edge it comes over holds it back.
    WalkSquares(*this, start, spread, [&](TerrainRect* rect, const TerrainRect* from) {
        const int e = level - rect->MinStep();
        if (e <= 0 || (from && EdgeAbove(grid, *rect, *from, level - 1))) return false;
        rect->SetWater(WaterDepthByte(e), WaterLevelByte(level));
        rect->UpdateWaterCorners();
        rect->UpdateBounds();
        return true;
    });
    SetWaterWavesGenerators();
}

void LocationGround::DrainWater(int square, bool spread) {
    TerrainGrid& grid = location.Grid();
    if (square < 0 || static_cast<size_t>(square) >= grid.Rects().size()) return;
    TerrainRect* start = grid.Rects()[static_cast<size_t>(square)].get();
    if (!start->HasWater()) return;
    if (spread) ClearRectVisits(0);
    const int8_t level = start->WaterLevel();
    // Dried when it holds water of the same level, reached over an edge that dips to the level.
    WalkSquares(*this, start, spread, [&](TerrainRect* rect, const TerrainRect* from) {
        if (from && (EdgeAbove(grid, *rect, *from, level) || !rect->HasWater() || rect->WaterLevel() != level))
            return false;
        rect->Drain();
        rect->UpdateWaterCorners();
        rect->UpdateBounds();
        return true;
    });
    SetWaterWavesGenerators();
}

void LocationGround::SetWaterWavesGenerators() {
    TerrainGrid& grid = location.Grid();
    LocationWater& water = location.Water();
    // The shore's emitters go; the wave generators' own stay.
    auto& emitters = water.waveEmitters;
    std::erase_if(emitters, [](const auto& e) { return e->pVertex != nullptr; });
    for (const auto& e : emitters)
        if (e->pNext && e->pNext->pVertex) e->pNext = nullptr;
    for (auto& vertex : grid.Vertices())
        std::fill(std::begin(vertex->waveEmitters), std::end(vertex->waveEmitters), nullptr);

    // A vertex under the water of its square with a neighbour rising above it has an emitter on that side.
    const int w = grid.NumRectsX(), h = grid.NumRectsZ();
    for (int row = 1; row < h; ++row)
        for (int column = 1; column < w; ++column) {
            TerrainVertex& v = *grid.VertexAt(column, row);
            const TerrainRect& rect = *grid.RectAt(column, row);
            if (!rect.HasWater()) continue;
            const int level = rect.WaterLevel();
            if (v.heightSteps > level || v.heightKind >= 2) continue;
            for (int side = 0; side < 4; ++side) {
                const int neighbour = NeighbourIndex(v, side);
                if (neighbour <= 0 || grid.Vertices()[static_cast<size_t>(neighbour)]->heightSteps <= level) continue;
                auto emitter = std::make_unique<WaveEmitter>();
                emitter->pVertex = &v;
                emitter->SetSide(side);
                water.AddWaveEmitter(std::move(emitter));
            }
        }

    // Each emitter links to the next along its shore line.
    auto at = [&](int column, int row, int side) -> WaveEmitter* {
        const TerrainVertex* v = grid.VertexAt(column, row);
        return v ? v->waveEmitters[(side + 4) % 4] : nullptr;
    };
    static constexpr int kStraight[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    static constexpr int kDiagonal[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int row = 1; row < h; ++row)
        for (int column = 1; column < w; ++column)
            for (int side = 0; side < 4; ++side) {
                WaveEmitter* e = at(column, row, side);
                if (!e) continue;
                const int sc = column + kStraight[side][0], sr = row + kStraight[side][1];
                const int dc = column + kDiagonal[side][0], dr = row + kDiagonal[side][1];
                // An inner corner turns to the vertex's next side; else the line goes straight on, or
                // round an outer corner to the diagonal vertex.
                WaveEmitter* turn = at(column, row, side + 1);
                if (turn && !at(dc, dr, side + 2))
                    e->pNext = turn;
                else if (!(e->pNext = at(sc, sr, side)))
                    e->pNext = at(dc, dr, side - 1);
            }
}

void LocationGround::UpdateRectGroundModel(int square, int key, bool useKinds) {
    TerrainGrid& grid = location.Grid();
    const TileTables& tileTables = location.Tiles();
    if (square < 0 || static_cast<size_t>(square) >= grid.Rects().size()) return;
    TerrainRect& rect = *grid.Rects()[static_cast<size_t>(square)];
    int c[4];
    for (int i = 0; i < 4; ++i) {
        const TerrainVertex& v = *grid.Vertices()[static_cast<size_t>(rect.Corners()[i])];
        c[i] = useKinds ? std::min<int>(v.heightKind, 3) : v.heightSteps;
    }
    int rotation = 0;
    const ModelTile* tile = tileTables.FindModelTile(key, c[0], c[1], c[2], c[3], useKinds ? 1 : 0, &rotation);
    rect.SetTile(tile, rotation, true);
}

void LocationGround::UpdateRectGroundModelAt(int column, int row, int key, bool useKinds) {
    TerrainGrid& grid = location.Grid();
    if (!grid.RectAt(column, row)) return;
    UpdateRectGroundModel(row * grid.NumRectsX() + column, key, useKinds);
}
