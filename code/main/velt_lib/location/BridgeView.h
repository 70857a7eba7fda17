#pragma once
// What the location's grid knows of a bridge: the bridge placed from a half-cell and covering squares, with
// its definition, id, quarter turns and deck. The bridge itself, with its deck, roof and pillar parts, is a
// placed-object matter (location_objects/Bridge.h); the location reaches it through this base and makes new
// ones through bridgeHooks (location/LocationHooks.h).

#include <cstdint>
#include <string>
#include <vector>

#include "base/Handle.h"

#include "base/Math3D.h"

class BridgeDef;
class Location;
class ModelPart;
class ParconCursor;
class PlacedObject;
class TerrainSite;

// One square a bridge covers: its column, row and cover kind, as the grid keeps them.
struct CoveredCell {
    int16_t column = 0;
    int16_t row = 0;
    int16_t kind = 0;
};
static_assert(sizeof(CoveredCell) == 6, "covered-cell records are three 16-bit values");

// The editor's pick: the half-cell under the mouse, the ground point picked and the location.
struct BridgePick {
    int column = 0;
    int row = 0;
    Vector3 point;
    Location* location = nullptr;
};

// Footprint cover kinds and what they do.
enum BridgeCoverKind : int8_t {
    kCoverNone = 0,
    kCoverEnd = 1,        // an end: the ground at the outer edge gives the deck height
    kCoverKeepClear = 2,  // a covered square beside it, outside the footprint, makes the placement invalid
    kCoverHeight = 3,     // the bridges around it give the deck height
    kCoverNoUpper = 4,    // no upper walk level
    kCoverHeightNoUpper = 5,
    kCoverHeightOnly = 6,  // counts for the height, not registered as covered
};

// Heights start below any ground; an output still below kNoHeightLimit found nothing.
inline constexpr float kNoHeight = -100000000.0f;
inline constexpr float kNoHeightLimit = -10000000.0f;

using BridgeId = Handle<struct BridgeIdTag>;

class BridgeView {
public:
    BridgeView() = default;
    virtual ~BridgeView() = default;
    BridgeView(const BridgeView&) = delete;
    BridgeView& operator=(const BridgeView&) = delete;

    // Takes the definition from the location's cache; with create also builds the parts. False without a
    // location.
    virtual bool Load(const char* /*definitionPath*/, bool /*create*/) { return false; }
    // Builds the parts of a definition the location's cache holds.
    virtual void Create(BridgeDef* /*def*/) {}
    // The deck part's model (null without a deck): the upper walk level lies on it.
    virtual ModelPart* DeckPart() const = 0;
    // The deck's position; (0, 0, 0) without a deck.
    virtual Vector3 DeckPosition() const = 0;
    // Places the deck at (pick x, height, pick z) with its roof, pillars and pillar base.
    virtual void Place(const BridgePick& pick, float height) = 0;
    // Forgets the parts without deleting them (the location deletes its objects itself).
    virtual void Detach() = 0;
    // Releases the definition and deletes the parts.
    virtual void Free() = 0;
    // Moves the parts the other location holds into the bridge's location (a bridge adopted from there).
    virtual void TakePartsFrom(TerrainSite* /*from*/) {}
    // Reads a "brid" entry (cursor after its keyword), its part ids resolved among the objects read from the
    // same file. False when an id names no bridge part of them: then the parts it claimed are let go again.
    virtual bool ReadEntry(ParconCursor& /*cursor*/, const std::vector<PlacedObject*>& /*objects*/) { return false; }
    // Appends its "brid" entry; without its parts the segment count is 0 and no segment ids follow.
    virtual void WriteEntry(std::string& /*file*/, bool /*withParts*/) const {}

    // The squares the bridge covers when placed from half-cell (c, r), with their kinds; optionally the
    // squares just beyond the footprint's edges, the height of the ground at its ends and the deck height the
    // bridges around it give (each output raised from where it stands, kNoHeight to start).
    void GetCoveredCells(int c, int r, std::vector<CoveredCell>* cells, std::vector<CoveredCell>* border,
                         float* endHeight, float* deckHeight) const;
    // The cover kind of the square at (dx, dz) from the first covered square, with this rotation.
    int CoverKindAt(int dx, int dz) const;
    // The ground type the bridge gives the squares it covers; -1 when the definition gives none.
    int GroundType() const;

    BridgeId id;                      // given by the location
    BridgeDef* definition = nullptr;  // one counted use of the location's cached definition
    int8_t rotation = 0;              // quarter turns, 0..3
    uint8_t xOdd = 0, zOdd = 0;       // swapped by every odd quarter turn
    TerrainSite* location = nullptr;  // the location the bridge stands in
};
