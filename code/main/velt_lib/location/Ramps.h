#pragma once
// The editor's height edits: the single-vertex change every height tool goes through, and the ramps (scarps)
// between two levels one step apart, built by giving the vertices round a chosen one height kinds (foot,
// middle, inner corner, top) so that their squares choose ramp-shaped ground models, and removed again by a
// walk over the connected kinded vertices. A part of the location (Location::Ramps()).

#include <cstdint>
#include <vector>

class LocationGround;
class TerrainGrid;
struct LocationLook;

// The height kinds of terrain vertices.
enum RampKind : int8_t {
    kRampNone = -1,
    kRampPlain = 0,   // part of a ramp's block at its own height
    kRampFoot = 1,    // the foot of a ramp
    kRampMiddle = 2,  // drawn half a step higher
    kRampCorner = 3,  // inner corner of a corner ramp, drawn three quarters of a step higher
    kRampTop = 4,     // the top of a ramp
};

class LocationRamps {
public:
    LocationRamps(TerrainGrid& grid, LocationGround& ground, LocationLook& look)
        : grid(grid), ground(ground), look(look) {}
    LocationRamps(const LocationRamps&) = delete;
    LocationRamps& operator=(const LocationRamps&) = delete;

    // Adds delta steps to the vertex's height (kept within -128..127, with a console line when cut) and gives
    // it the ground-model key; the vertex, its half-cells (keepCellHeights: the objects standing there keep
    // their height) and squares follow, and the squares round it choose their ground models again. Nothing
    // for an index outside the vertices.
    void ChangeVertexHeight(int vertex, int deltaSteps, int modelKey, bool keepCellHeights);
    // A straight or corner ramp round the vertex (key b with a brush value): true when built; any failed
    // test leaves everything as it was.
    bool MakeRamp(int vertex, int modelKey, bool keepCellHeights);
    // Takes the kinds off the ramp the vertex belongs to and every kinded vertex connected to it along rows
    // and columns (key b without a brush value, and the height brushes before they change a ramp vertex).
    void ClearRamp(int vertex, bool keepCellHeights);

    // The walks' visit values, one per vertex.
    void ClearVertexVisits(int value);
    // The first vertex of the 3 x 3 round the vertex (row by row), other than itself, whose visit value is
    // value and that shares its row or column (any of the eight with diagonals); -1 when none.
    int FindNeighbourVertex(int vertex, int value, bool diagonals) const;

private:
    TerrainGrid& grid;
    LocationGround& ground;
    LocationLook& look;
    std::vector<int32_t> visits;
};
