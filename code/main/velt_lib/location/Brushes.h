#pragma once
// The location editor's area brushes: round the vertex the editor picked they paint texture codes, raise,
// lower or level the height steps, and shift or flatten the base heights. The texture and step brushes
// change edge vertices by chance (drawn from the game's random table, so a fixed table gives fixed
// results); the base-height brushes scale their change by the weight. A part of the location
// (Location::Brushes()).

#include <cstdint>

class LocationGround;
class LocationRamps;
class TerrainGrid;
struct LocationLook;

enum BrushShape : int32_t {
    kBrushSquare = 1,
    kBrushCircle = 2,
    kBrushRow = 4,     // a line along x
    kBrushColumn = 8,  // a line along z
};

enum BrushFalloff : int32_t {
    kBrushFlat = 1,
    kBrushCosine = 2,
};

// Where a vertex lies for the brush.
enum BrushHit : int {
    kBrushOutside = 0,
    kBrushCentre = 1,
    kBrushInside = 2,
};

class TerrainBrushes {
public:
    static constexpr int32_t kMaxRadius = 5;

    TerrainBrushes(TerrainGrid& grid, LocationGround& ground, LocationLook& look, LocationRamps& ramps)
        : grid(grid), ground(ground), look(look), ramps(ramps) {}
    TerrainBrushes(const TerrainBrushes&) = delete;
    TerrainBrushes& operator=(const TerrainBrushes&) = delete;

    // Where vertex (column, row) lies for a brush centred on (centreColumn, centreRow), with its weight
    // (1 at the centre, falling off toward the edge with the cosine falloff).
    BrushHit Weight(int column, int row, int centreColumn, int centreRow, float* weight) const;

    // The vertex's base texture code; every square it is a corner of chooses its layers again. Nothing for
    // an index outside the vertices.
    void SetVertexTexture(int vertex, int texture, bool force);

    // Every brush is centred on pickedVertex and does nothing without one.
    void TextureBrush(int texture, bool force);
    // Adds delta steps (a ramp vertex loses its ramp first); the shore's wave emitters follow.
    void RaiseBrush(int deltaSteps, int modelKey, bool keepCellHeights);
    // Brings the height steps to level.
    void LevelBrush(int level, int modelKey, bool keepCellHeights);
    // Adds amount x weight to the base heights.
    void BaseHeightBrush(float amount, bool keepCellHeights);
    // Moves the base heights toward flattenHeight by |speed| x weight, landing on it.
    void FlattenBrush(float speed, bool keepCellHeights);

    int32_t pickedVertex = -1;  // the vertex the editor picked, the centre of every brush; -1 none
    int32_t shape = kBrushCircle;
    int32_t falloff = kBrushCosine;
    int32_t radius = 0;  // 0..kMaxRadius vertices
    float flattenHeight = 0;

private:
    // Calls change(vertex index, weight) for every vertex the brush reaches, row by row.
    template <class Change>
    void ForEachInside(Change change) const;
    // The same, each vertex kept only by chance: edge vertices change less often.
    template <class Change>
    void ForEachByChance(Change change) const;
    // After the base heights changed: the vertices' positions, their normals a vertex beyond the brush,
    // then their half-cells and squares.
    template <class Change>
    void SmoothPass(Change change, bool keepCellHeights);

    TerrainGrid& grid;
    LocationGround& ground;
    LocationLook& look;
    LocationRamps& ramps;
};
