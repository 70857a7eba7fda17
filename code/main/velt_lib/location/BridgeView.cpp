/*
 * Works out which grid squares a turned bridge footprint covers and which heights bear on its
 * deck. GetCoveredCells turns a half-cell into a rectangle of squares, asks CoverKindAt for the
 * kind of each one inside the grid, and fills whichever outputs the caller passed. CoverKindAt
 * undoes the quarter turns, so the definition is read unturned. Without a definition nothing
 * counts as covered.
 */
#include "location/BridgeView.h"

#include <algorithm>

#include "location/BridgeDefinition.h"
#include "location/TerrainGrid.h"
#include "location/TerrainSite.h"

// An odd turn swaps the sides. A 2 by 3 footprint turned once covers 3 by 2 squares: offset (0, 0)
// reads cell (0, 2) and offset (2, 1) reads cell (1, 0).
int BridgeView::CoverKindAt(int dx, int dz) const {
    if (!definition) return 0;
    int sx = definition->sizeX, sz = definition->sizeZ;
    switch (rotation & 3) {
    case 0: return definition->CellKind(dx, dz);
    case 1: return definition->CellKind(dz, sz - 1 - dx);
    case 2: return definition->CellKind(sx - 1 - dx, sz - 1 - dz);
    default: return definition->CellKind(sx - 1 - dz, dx);
    }
}

void BridgeView::GetCoveredCells(int c, int r, std::vector<CoveredCell>* cells, std::vector<CoveredCell>* border,
                                 float* endHeight, float* deckHeight) const {
    const TerrainSite* grid = location;
    // There are two half-cells to a square, so twice the square count, the far grid edge, is still
    // accepted. A refusal leaves the outputs untouched.
    if (!definition || !grid || c < 0 || r < 0 || c > 2 * grid->Grid().NumRectsX() || r > 2 * grid->Grid().NumRectsZ())
        return;
    int ex = definition->sizeX, ez = definition->sizeZ;
    if (rotation & 1) std::swap(ex, ez);
    // An odd side sits on square centres (odd half-cells), an even one on grid lines.
    const int x0 = (c - ex) / 2, x1 = (c + ex) / 2 - 1;
    // With r = 7 and a depth of 3 the rows are 2 to 4.
    const int z0 = (r - ez) / 2, z1 = (r + ez) / 2 - 1;
    const int w = grid->Grid().NumRectsX(), h = grid->Grid().NumRectsZ();
    auto inGrid = [&](int x, int z) { return x >= 0 && z >= 0 && x < w && z < h; };
    auto record = [](int x, int z, int kind) {
        return CoveredCell{static_cast<int16_t>(x), static_cast<int16_t>(z), static_cast<int16_t>(kind)};
    };
    auto raise = [](float* output, float height) { *output = std::max(*output, height); };
    auto vertexY = [&](int x, int z) { return grid->Grid().VertexAt(x, z)->position.y; };

    // Only the loop is clipped to the grid. Offsets still count from the unclipped corner, so a
    // bridge hanging over the edge keeps its pattern.
    for (int z = std::max(z0, 0); z <= std::min(z1, h - 1); ++z) {
        for (int x = std::max(x0, 0); x <= std::min(x1, w - 1); ++x) {
            const int kind = CoverKindAt(x - x0, z - z0);
            if (kind == kCoverNone) continue;
            if (kind != kCoverHeightOnly) {
                if (cells) cells->push_back(record(x, z, kind));
                if (border) {
                    // A border square carries the kind of the covered square it adjoins; diagonal
                    // neighbours are not recorded.
                    if (x == x0 && inGrid(x - 1, z)) border->push_back(record(x - 1, z, kind));
                    if (x == x1 && inGrid(x + 1, z)) border->push_back(record(x + 1, z, kind));
                    if (z == z0 && inGrid(x, z - 1)) border->push_back(record(x, z - 1, kind));
                    if (z == z1 && inGrid(x, z + 1)) border->push_back(record(x, z + 1, kind));
                }
            }
            if (endHeight && kind == kCoverEnd) {
                // The ground along the footprint's outer edges at the bridge's ends.
                if (x == x0) raise(endHeight, std::max(vertexY(x, z), vertexY(x, z + 1)));
                if (x == x1) raise(endHeight, std::max(vertexY(x + 1, z), vertexY(x + 1, z + 1)));
                if (z == z0) raise(endHeight, std::max(vertexY(x, z), vertexY(x + 1, z)));
                if (z == z1) raise(endHeight, std::max(vertexY(x, z + 1), vertexY(x + 1, z + 1)));
            }
            // When the end height is asked for as well, only the height kinds look to the bridges
            // around them; otherwise every covered kind does.
            const bool givesHeight =
                endHeight ? kind == kCoverHeight || kind == kCoverHeightNoUpper || kind == kCoverHeightOnly : kind > 0;
            if (deckHeight && givesHeight) {
                for (int nz = std::max(z - 1, 0); nz <= std::min(z + 1, h - 1); ++nz)
                    for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); ++nx) {
                        const BridgeView* cover = grid->Grid().RectAt(nx, nz)->Cover();
                        if (cover && cover->DeckPart()) raise(deckHeight, cover->DeckPosition().y);
                    }
            }
        }
    }
}

int BridgeView::GroundType() const { return definition ? definition->groundType : -1; }
