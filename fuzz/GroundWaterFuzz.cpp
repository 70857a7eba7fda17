// Flooding, draining and texture fills on random grids: every call ends, the water stays consistent with
// its squares and the shore's wave emitters stand on interior vertices and link only to emitters of the
// location.

#include <cstddef>
#include <cstdint>
#include <set>

#include "location/Location.h"

namespace {

struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t Next() { return at < size ? data[at++] : 0; }
    bool More() const { return at < size; }
};

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void CheckWater(const Location& location) {
    const TerrainGrid& grid = location.Grid();
    std::set<const WaveEmitter*> emitters;
    for (const auto& e : location.Water().waveEmitters) emitters.insert(e.get());
    for (const auto& e : location.Water().waveEmitters) {
        Check(!e->pNext || emitters.count(e->pNext));
        if (!e->pVertex) continue;
        Check(e->pVertex->column >= 1 && e->pVertex->column < grid.NumRectsX());
        Check(e->pVertex->row >= 1 && e->pVertex->row < grid.NumRectsZ());
        Check(e->side < 4 && e->pVertex->waveEmitters[e->side] == e.get());
    }
    for (const auto& rect : grid.Rects())
        if (rect->HasWater()) Check(rect->WaterLevel() >= -128 && rect->WaterLevel() <= 127);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in{data, size};
    const int w = 1 + in.Next() % 12, h = 1 + in.Next() % 12;
    // One location for every run: making a location's object lists costs far more than a run; a new grid
    // frees everything the last run left.
    static Location& location = *new Location;
    location.CreateGrid(w, h, 10, 10, 1);
    for (auto& vertex : location.Grid().Vertices()) {
        vertex->heightSteps = static_cast<int8_t>(in.Next());
        vertex->heightKind = static_cast<int8_t>(static_cast<int>(in.Next() % 6) - 1);
        vertex->groundKey = in.Next() % 4 * 10;
    }
    for (auto& rect : location.Grid().Rects()) rect->UpdateCorners();
    location.Tiles().AddTextureRecord("t\\base", 0, 0, 0, 0, 1);
    location.Tiles().AddTextureRecord("t\\ten", 10, 10, 10, 10, 2);
    location.Tiles().AddTextureRecord("t\\twenty", 20, 0, 0, 0, 1);
    location.Tiles().AddTextureRecord("t\\edge", 30, 30, 0, 0, 1);
    location.Water().AddWaveEmitter(Vector3{1, 2, 3}, Vector3{1, 0, 0});
    const int squares = w * h;
    while (in.More()) {
        const uint8_t op = in.Next();
        const int square = static_cast<int>(in.Next()) - 8;  // a few outside the grid too
        switch (op % 5) {
        case 0: location.Ground().FloodWater(square % (squares + 16), static_cast<int8_t>(in.Next()), op & 8); break;
        case 1: location.Ground().DrainWater(square % (squares + 16), op & 8); break;
        case 2: location.Ground().FillTexture(static_cast<int>(in.Next() % 5) * 10 - 10, op & 8); break;
        case 3: location.TextureRect(square, static_cast<int8_t>(in.Next()) % 3, op & 8); break;
        default: {
            const size_t i = static_cast<size_t>(in.Next()) % location.Grid().Vertices().size();
            location.Grid().Vertices()[i]->heightSteps = static_cast<int8_t>(in.Next());
            for (auto& rect : location.Grid().Rects()) rect->UpdateCorners();
            location.Ground().SetWaterWavesGenerators();
        }
        }
        CheckWater(location);
    }
    return 0;
}
