// Bridge definitions under arbitrary text: the reader, then a bridge built from what it read on a small
// grid, turned, covering squares from half-cells in and beyond the lattice, placed (pillars included),
// registered and taken off the grid again. A missing value is the parser's fatal error (the engine
// exception).

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/Parcon.h"
#include "location/BridgeDefinition.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location_objects/Bridge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool installed = [] {
        bridgeHooks.newBridge = NewBridge;
        return true;
    }();
    (void)installed;
    std::map<std::string, std::string> files{{"bridge.txt", std::string(reinterpret_cast<const char*>(data), size)}};
    auto def = std::make_unique<BridgeDef>();
    def->path = "bridge.txt";
    try {
        Parcon parcon(MemoryFileOpener(&files));
        if (!parcon.Parse("bridge.txt", false)) return 0;
        def->LoadFrom(parcon.root);
    } catch (const Exception&) {
        return 0;
    }
    auto byte = [&](size_t i) { return size ? data[i % size] : uint8_t{0}; };
    Location location;
    location.CreateGrid(5, 4, 10, 10, 0.5f);
    for (size_t i = 0; i < location.Grid().Vertices().size(); ++i) {
        TerrainVertex& v = *location.Grid().Vertices()[i];
        v.heightSteps = static_cast<int8_t>(byte(i));
        v.UpdateHeight();
    }
    BridgeDef* cached = def.get();
    location.Bridges().bridgeDefs.push_back(std::move(def));
    auto* bridge = static_cast<Bridge*>(location.Bridges().CreateBridge(cached));
    const int columns = 2 * location.Grid().NumRectsX() + 1;
    for (size_t i = 0; i < 6; ++i) {
        const int c = static_cast<int>(byte(i * 7)) % (columns + 4) - 2;
        const int r = static_cast<int>(byte(i * 11 + 3)) % (2 * location.Grid().NumRectsZ() + 5) - 2;
        bridge->Rotate(static_cast<int8_t>(byte(i * 5 + 1)));
        std::vector<CoveredCell> cells, border;
        float end = kNoHeight, deck = kNoHeight;
        bridge->GetCoveredCells(c, r, &cells, &border, &end, &deck);
        BridgePick pick;
        pick.column = c;
        pick.row = r;
        pick.point = {c * 5.0f - 25, static_cast<int8_t>(byte(i)) * 1.0f, r * 5.0f - 20};
        pick.location = &location;
        bridge->TryPlace(pick);
        if (c >= 0 && r >= 0 && c < columns && r <= 2 * location.Grid().NumRectsZ())
            location.Bridges().PlaceBridgeInCells(bridge, r * columns + c);
        if (i % 2) location.Bridges().RemoveBridgeFromGrid(bridge);
    }
    location.Bridges().DeleteBridge(bridge);
    return 0;
}
