// The location's bridges: the bridge list with the half-cells and squares each bridge is registered on (the
// definitions' cache is with the other registries).

#include <algorithm>

#include "base/CaseFold.h"
#include "location/Location.h"

namespace {

auto FindDef(std::vector<std::unique_ptr<BridgeDef>>& defs, const char* name) {
    return std::lower_bound(defs.begin(), defs.end(), name, [](const std::unique_ptr<BridgeDef>& def, const char* n) {
        return CompareNoCase(def->path, n) < 0;
    });
}

bool Holds(const std::vector<std::unique_ptr<BridgeDef>>& defs, const BridgeDef* def) {
    return std::any_of(defs.begin(), defs.end(), [def](const auto& d) { return d.get() == def; });
}

}  // namespace

BridgeView* Location::LoadBridge(const char* name) {
    if (!bridgeHooks.newBridge) return nullptr;
    std::unique_ptr<BridgeView> bridge(bridgeHooks.newBridge());
    bridge->location = this;
    if (!bridge->Load(name, true)) return nullptr;
    bridge->id = ++nextBridgeId;
    bridges.push_back(std::move(bridge));
    return bridges.back().get();
}

BridgeView* Location::CreateBridge(BridgeDef* definition) {
    if (!bridgeHooks.newBridge || !definition) return nullptr;
    std::unique_ptr<BridgeView> bridge(bridgeHooks.newBridge());
    bridge->location = this;
    bridge->Create(definition);
    bridge->id = ++nextBridgeId;
    bridges.push_back(std::move(bridge));
    return bridges.back().get();
}

void Location::AdoptBridge(BridgeView* bridge) {
    if (!bridge) return;
    std::unique_ptr<BridgeView> owned;
    Location* from = bridge->location;
    if (from) {
        from->RemoveBridgeFromGrid(bridge);
        if (from->heldBridge == bridge) from->heldBridge = nullptr;
        auto it = std::find_if(from->bridges.begin(), from->bridges.end(),
                               [bridge](const auto& b) { return b.get() == bridge; });
        if (it != from->bridges.end()) {
            owned = std::move(*it);
            from->bridges.erase(it);
        }
    }
    if (!owned) owned.reset(bridge);
    // The definition's use moves into this location's cache, so that it lives as long as the bridge does.
    BridgeDef* def = bridge->definition;
    if (def && !Holds(bridgeDefs, def)) {
        auto at = FindDef(bridgeDefs, def->path.c_str());
        BridgeDef* mine;
        if (at != bridgeDefs.end() && EqualNoCase((*at)->path, def->path)) {
            mine = at->get();
        } else {
            auto copy = std::make_unique<BridgeDef>();
            copy->CopyFrom(*def);
            mine = bridgeDefs.insert(at, std::move(copy))->get();
        }
        ++mine->refCount;
        if (from && Holds(from->bridgeDefs, def))
            from->ReleaseBridgeDef(def->path.c_str());
        else
            --def->refCount;
        bridge->definition = mine;
    }
    bridge->location = this;
    if (from && from != this) bridge->TakePartsFrom(from);
    bridge->id = ++nextBridgeId;
    bridges.push_back(std::move(owned));
}

TerrainCell* Location::FindBridgeCell(const BridgeView* bridge) const {
    if (!bridge) return nullptr;
    const int columns = 2 * grid.numRectsX + 1, rows = 2 * grid.numRectsZ + 1;
    for (int c = 0; c < columns && !grid.cells.empty(); ++c)
        for (int r = 0; r < rows; ++r)
            if (grid.CellAt(c, r)->bridge == bridge) return grid.CellAt(c, r);
    return nullptr;
}

void Location::RemoveBridgeFromGrid(BridgeView* bridge) {
    if (!bridge) return;
    // The bridge's parts never stand in the half-cells' object slots: only the bridge slot holds it.
    std::vector<CoveredCell> covered;
    for (auto& cell : grid.cells) {
        if (cell->bridge != bridge) continue;
        cell->bridge = nullptr;
        covered.clear();
        bridge->GetCoveredCells(cell->column, cell->row, &covered, nullptr, nullptr, nullptr);
        for (const CoveredCell& record : covered) {
            TerrainRect* square = grid.RectAt(record.column, record.row);
            if (square && square->pCover == bridge) {
                square->pCover = nullptr;
                square->coverKind = 0;
            }
        }
    }
    // A bridge turned while registered covers other squares now: none may keep pointing at it.
    for (auto& square : grid.rects) {
        if (square->pCover != bridge) continue;
        square->pCover = nullptr;
        square->coverKind = 0;
    }
}

void Location::DeleteBridge(BridgeView* bridge) {
    if (!bridge) return;
    if (heldBridge == bridge) heldBridge = nullptr;
    RemoveBridgeFromGrid(bridge);
    auto it = std::find_if(bridges.begin(), bridges.end(), [bridge](const auto& b) { return b.get() == bridge; });
    if (it != bridges.end()) bridges.erase(it);
}

bool Location::PlaceBridgeInCells(BridgeView* bridge, int cell) {
    if (!bridge || cell < 0 || static_cast<size_t>(cell) >= grid.cells.size()) return false;
    TerrainCell* home = grid.cells[static_cast<size_t>(cell)].get();
    home->bridge = bridge;
    std::vector<CoveredCell> covered;
    bridge->GetCoveredCells(home->column, home->row, &covered, nullptr, nullptr, nullptr);
    for (const CoveredCell& record : covered) {
        TerrainRect* square = grid.RectAt(record.column, record.row);
        square->pCover = bridge;
        square->coverKind = static_cast<int8_t>(record.kind);
    }
    return true;
}

void Location::FreeBridges() {
    for (auto& cell : grid.cells) cell->bridge = nullptr;
    for (auto& square : grid.rects) {
        square->pCover = nullptr;
        square->coverKind = 0;
    }
    heldBridge = nullptr;
    // Each bridge forgets its parts first: the location deletes its objects itself.
    for (auto& bridge : bridges) bridge->Detach();
    bridges.clear();
    bridgeDefs.clear();
    nextBridgeId = 0;
}
