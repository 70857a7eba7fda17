#pragma once
// Bridges: a deck model with an optional roof, an optional pillar base and a column of pillar segments under
// the deck down to the ground, built from a bridge definition and turning together in quarter turns. Each
// part is a BRIDGE_MODEL placed object that knows its bridge, so picking, selecting, grouping and turning any
// part acts on the whole bridge.

#include <vector>

#include "location/BridgeView.h"
#include "location_objects/LocationModel.h"

class Bridge;
class Mdl2Model;

class BridgeModel : public LocationModel {
public:
    // A bridge part: class flag 4, never fades, a walkable surface; no bridge yet.
    BridgeModel();

    int SelectionState() const override;
    // Only the deck turns its bridge: a step holding bit 2 turns by a quarter, with bit 4 by a half, in the
    // step's direction. Answers the angle turned.
    float RotateStep(int step) override;
    LocationObject* GetRootObject() override;
    void CollectParts(std::vector<LocationObject*>& list) override;
    void OnTransformChanged() override;
    // Its "obj" entry of the location text.
    const char* GetClassName() const override { return "BRIDGE_MODEL"; }

    Bridge* pBridge = nullptr;
};

class Bridge : public BridgeView {
public:
    Bridge() = default;
    ~Bridge() override;

    ModelPart* DeckPart() const override;
    Vector3 DeckPosition() const override;

    bool Load(const char* definitionPath, bool create) override;
    // Builds the deck, roof and pillar-base parts of the definition and takes the pillar model.
    void Create(BridgeDef* def) override;
    void Free() override;
    void Detach() override;
    void TakePartsFrom(TerrainSite* from) override;
    // Its "brid" entry: definition, id, deck, roof and pillar-base ids, the segment count and ids, then the
    // quarter turns and the two odd flags.
    bool ReadEntry(ParconCursor& cursor, const std::vector<PlacedObject*>& objects) override;
    void WriteEntry(std::string& file, bool withParts) const override;
    // Hides the roof and the pillar base and deletes the pillar segments.
    void RemovePillars();
    // Turns by quarter turns (negative ones wrap upward).
    void Rotate(int steps);
    void SetRotation(int quarterTurns);
    void Place(const BridgePick& pick, float height) override;
    // Places the bridge at the height its footprint finds; true when it may stay there (on the right kind of
    // half-cell, over nothing covered).
    bool TryPlace(const BridgePick& pick);
    // 1 when any part is picked or box-selected, else the group state (2 and above) of its parts, else 0.
    int GetSelectionState() const;

    BridgeModel* deck = nullptr;
    BridgeModel* roof = nullptr;
    BridgeModel* pillarBase = nullptr;
    Mdl2Model* pillarModel = nullptr;  // one model-cache use
    std::vector<BridgeModel*> segments;

private:
    // The location the bridge stands in, whole (its parts are its placed objects); null without one.
    Location* Home() const;
};

// Every bridge of a location is a Bridge.
inline Bridge* AsBridge(BridgeView* view) { return static_cast<Bridge*>(view); }

// A new empty bridge, as the location makes them (bridgeHooks.newBridge).
BridgeView* NewBridge();
