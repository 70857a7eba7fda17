#include "location/LocationBridges.h"

#include <algorithm>

#include "base/CaseFold.h"
#include "location/LocationHooks.h"
#include "location/TerrainGrid.h"
#include "location/TerrainSite.h"

namespace {

// The index of the definition of that file in the path-sorted cache (true), or where it would go (false).
bool SearchBridgeDef(const std::vector<std::unique_ptr<BridgeDef>>& defs, const char* file, size_t* index) {
    auto at = std::lower_bound(defs.begin(), defs.end(), file, [](const std::unique_ptr<BridgeDef>& d, const char* f) {
        return CompareNoCase(d->path, f) < 0;
    });
    *index = static_cast<size_t>(at - defs.begin());
    return at != defs.end() && EqualNoCase((*at)->path, file);
}

bool Holds(const std::vector<std::unique_ptr<BridgeDef>>& defs, const BridgeDef* def) {
    return std::any_of(defs.begin(), defs.end(), [def](const auto& d) { return d.get() == def; });
}

}  // namespace

// The cached definition of that file (case ignored), or a new one loaded from it and cached even when loading
// fails. The caller counts its reference.
BridgeDef* LocationBridges::GetBridgeDef(const char* name) {
    if (!name) return nullptr;
    size_t index;
    if (SearchBridgeDef(bridgeDefs, name, &index)) return bridgeDefs[index].get();
    auto def = std::make_unique<BridgeDef>();
    def->path = name;
    def->Load(name);
    // Loading may have read other definitions, even this one: the place is found again.
    if (SearchBridgeDef(bridgeDefs, name, &index)) return bridgeDefs[index].get();
    return bridgeDefs.insert(bridgeDefs.begin() + static_cast<std::ptrdiff_t>(index), std::move(def))->get();
}

// One reference less; at 0 or below the definition is destroyed. An unknown name does nothing.
void LocationBridges::ReleaseBridgeDef(const char* name) {
    size_t index;
    if (!name || !SearchBridgeDef(bridgeDefs, name, &index)) return;
    if (--bridgeDefs[index]->refCount <= 0) bridgeDefs.erase(bridgeDefs.begin() + static_cast<std::ptrdiff_t>(index));
}

BridgeView* LocationBridges::LoadBridge(const char* name) {
    if (!bridgeHooks.newBridge) return nullptr;
    std::unique_ptr<BridgeView> bridge(bridgeHooks.newBridge());
    bridge->location = &location;
    if (!bridge->Load(name, true)) return nullptr;
    bridge->id = BridgeId{++nextBridgeId};
    bridges.push_back(std::move(bridge));
    return bridges.back().get();
}

BridgeView* LocationBridges::CreateBridge(BridgeDef* definition) {
    if (!bridgeHooks.newBridge || !definition) return nullptr;
    std::unique_ptr<BridgeView> bridge(bridgeHooks.newBridge());
    bridge->location = &location;
    bridge->Create(definition);
    bridge->id = BridgeId{++nextBridgeId};
    bridges.push_back(std::move(bridge));
    return bridges.back().get();
}

void LocationBridges::AdoptBridge(BridgeView* bridge) {
    if (!bridge) return;
    std::unique_ptr<BridgeView> owned;
    TerrainSite* from = bridge->location;
    if (from) {
        from->Bridges().RemoveBridgeFromGrid(bridge);
        if (from->Bridges().heldBridge == bridge) from->Bridges().heldBridge = nullptr;
        auto it = std::find_if(from->Bridges().bridges.begin(), from->Bridges().bridges.end(),
                               [bridge](const auto& b) { return b.get() == bridge; });
        if (it != from->Bridges().bridges.end()) {
            owned = std::move(*it);
            from->Bridges().bridges.erase(it);
        }
    }
    if (!owned) owned.reset(bridge);
    // The definition's use moves into this location's cache, so that it lives as long as the bridge does.
    BridgeDef* def = bridge->definition;
    if (def && !Holds(bridgeDefs, def)) {
        size_t index;
        BridgeDef* mine;
        if (SearchBridgeDef(bridgeDefs, def->path.c_str(), &index)) {
            mine = bridgeDefs[index].get();
        } else {
            auto copy = std::make_unique<BridgeDef>();
            copy->CopyFrom(*def);
            mine = bridgeDefs.insert(bridgeDefs.begin() + static_cast<std::ptrdiff_t>(index), std::move(copy))->get();
        }
        ++mine->refCount;
        if (from && Holds(from->Bridges().bridgeDefs, def))
            from->Bridges().ReleaseBridgeDef(def->path.c_str());
        else
            --def->refCount;
        bridge->definition = mine;
    }
    bridge->location = &location;
    if (from && from != &location) bridge->TakePartsFrom(from);
    bridge->id = BridgeId{++nextBridgeId};
    bridges.push_back(std::move(owned));
}

TerrainCell* LocationBridges::FindBridgeCell(const BridgeView* bridge) const {
    if (!bridge) return nullptr;
    const int columns = 2 * grid.NumRectsX() + 1, rows = 2 * grid.NumRectsZ() + 1;
    for (int c = 0; c < columns && !grid.Cells().empty(); ++c)
        for (int r = 0; r < rows; ++r)
            if (grid.CellAt(c, r)->bridge == bridge) return grid.CellAt(c, r);
    return nullptr;
}

void LocationBridges::RemoveBridgeFromGrid(BridgeView* bridge) {
    if (!bridge) return;
    // The bridge's parts never stand in the half-cells' object slots: only the bridge slot holds it.
    std::vector<CoveredCell> covered;
    for (auto& cell : grid.Cells()) {
        if (cell->bridge != bridge) continue;
        cell->bridge = nullptr;
        covered.clear();
        bridge->GetCoveredCells(cell->column, cell->row, &covered, nullptr, nullptr, nullptr);
        for (const CoveredCell& record : covered) {
            TerrainRect* square = grid.RectAt(record.column, record.row);
            if (square && square->Cover() == bridge) {
                square->SetCover(nullptr, 0);
            }
        }
    }
    // A bridge turned while registered covers other squares now: none may keep pointing at it.
    for (auto& square : grid.Rects()) {
        if (square->Cover() != bridge) continue;
        square->SetCover(nullptr, 0);
    }
}

void LocationBridges::DeleteBridge(BridgeView* bridge) {
    if (!bridge) return;
    if (heldBridge == bridge) heldBridge = nullptr;
    RemoveBridgeFromGrid(bridge);
    auto it = std::find_if(bridges.begin(), bridges.end(), [bridge](const auto& b) { return b.get() == bridge; });
    if (it != bridges.end()) bridges.erase(it);
}

bool LocationBridges::PlaceBridgeInCells(BridgeView* bridge, int cell) {
    if (!bridge || cell < 0 || static_cast<size_t>(cell) >= grid.Cells().size()) return false;
    TerrainCell* home = grid.Cells()[static_cast<size_t>(cell)].get();
    home->bridge = bridge;
    std::vector<CoveredCell> covered;
    bridge->GetCoveredCells(home->column, home->row, &covered, nullptr, nullptr, nullptr);
    for (const CoveredCell& record : covered) {
        TerrainRect* square = grid.RectAt(record.column, record.row);
        if (!square) continue;  // a footprint reaching past the grid's edge
        square->SetCover(bridge, static_cast<int8_t>(record.kind));
    }
    return true;
}

void LocationBridges::FreeBridges() {
    for (auto& cell : grid.Cells()) cell->bridge = nullptr;
    for (auto& square : grid.Rects()) {
        square->SetCover(nullptr, 0);
    }
    heldBridge = nullptr;
    // Each bridge forgets its parts first: the location deletes its objects itself.
    for (auto& bridge : bridges) bridge->Detach();
    bridges.clear();
    bridgeDefs.clear();
    nextBridgeId = 0;
}
