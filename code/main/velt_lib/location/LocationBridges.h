#pragma once
// The location's bridges. It owns the bridges in the order added with their ids, the definitions they share
// (a counted cache sorted by path, without regard to case) and the editor's held bridge, and registers each
// bridge on the half-cells and squares of the location's grid that it covers.

#include <cstdint>
#include <memory>
#include <vector>

#include "location/BridgeDefinition.h"
#include "location/BridgeView.h"

class TerrainCell;
class TerrainGrid;
class TerrainSite;

class LocationBridges {
public:
    LocationBridges(TerrainSite& location, TerrainGrid& grid) : location(location), grid(grid) {}
    LocationBridges(const LocationBridges&) = delete;
    LocationBridges& operator=(const LocationBridges&) = delete;

    BridgeDef* GetBridgeDef(const char* name);
    void ReleaseBridgeDef(const char* name);
    BridgeView* LoadBridge(const char* name);
    BridgeView* CreateBridge(BridgeDef* definition);
    // Takes the bridge over from the location that holds it (or takes it in when none does), with its
    // definition's use and its parts.
    void AdoptBridge(BridgeView* bridge);
    TerrainCell* FindBridgeCell(const BridgeView* bridge) const;
    void RemoveBridgeFromGrid(BridgeView* bridge);
    void DeleteBridge(BridgeView* bridge);
    // The half-cell takes the bridge and every square it covers from there records the bridge and its kind.
    bool PlaceBridgeInCells(BridgeView* bridge, int cell);
    // Detaches, releases and deletes every bridge, then the definitions.
    void FreeBridges();

    int32_t nextBridgeId = 0;
    std::vector<std::unique_ptr<BridgeView>> bridges;
    std::vector<std::unique_ptr<BridgeDef>> bridgeDefs;  // by path, without regard to case
    BridgeView* heldBridge = nullptr;                    // the editor's held bridge

private:
    TerrainSite& location;  // what its bridges stand in
    TerrainGrid& grid;
};
