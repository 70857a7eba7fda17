#pragma once
// The location's ground as the editor and the location file shape it: texture fills over the squares'
// layers, water areas flooded and drained over the squares, the wave emitters along the shores that
// result, and the squares' ground models. It observes the location whose grid, tile tables and water it
// works on; the location reaches it through Location::Ground().

class TerrainSite;
class TerrainRect;

class LocationGround {
public:
    explicit LocationGround(TerrainSite& location) : location(location) {}
    LocationGround(const LocationGround&) = delete;
    LocationGround& operator=(const LocationGround&) = delete;

    // Every vertex's base code becomes code (when 0 or more), then each square chooses its layers again
    // (Location::TextureRect), row by row.
    void FillTexture(int code, bool force);
    // Location::TextureRect of the square at (column, row); nothing outside the grid.
    void TextureRectAt(int column, int row, bool force);
    // Floods the square with water depth steps above its lowest corner; with spread the water runs on over
    // every edge it rises above. Then the shore's wave emitters again.
    void FloodWater(int square, int depth, bool spread);
    // Dries the square; with spread every square it reaches at the same water level. Then the shore again.
    void DrainWater(int square, bool spread);
    // The wave emitters along every shore, made again and linked into shore lines; emitters of their own
    // (wave generators) stay.
    void SetWaterWavesGenerators();
    // The square's ground model from its corners (height kinds with useKinds, else height steps) and the
    // tile set key; nothing outside the grid.
    void UpdateRectGroundModel(int square, int key, bool useKinds);
    void UpdateRectGroundModelAt(int column, int row, int key, bool useKinds);
    void ClearRectVisits(int value);
    // The first square of the 3 x 3 around it (row by row) other than itself whose visit value is value and
    // that shares its row or column (any of the eight with diagonals); null when none.
    TerrainRect* FindNeighbourRect(const TerrainRect* rect, int value, bool diagonals) const;

private:
    TerrainSite& location;
};
