#pragma once
// A trigger area: it watches the game objects of chosen kinds near a point (a square, a circle, optionally
// an outline) and calls named script functions when they come in, go out, stay inside, or when the area
// becomes occupied or empty. Its owner (a placed model) updates it every frame; between updates it keeps
// only the ids of the objects that were inside.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Math3D.h"
#include "models/PlacedModel.h"
#include "objects/GameObject.h"
#include "objects/Object.h"

class Location;
class LocationObject;

class AreaTrigger : public ModelTrigger {
public:
    enum Shape : int32_t { kCircle = 0, kRect = 1 };
    static constexpr float kDefaultDist = 100.0f;

    AreaTrigger() = default;
    // Its occupants leave: funcOut runs for each that still exists, as in Update, when the location its last
    // update saw is the current one (not while a location is taken apart). A pass of Update running a script
    // that deletes the trigger ends there.
    ~AreaTrigger() override;
    AreaTrigger(const AreaTrigger&) = delete;
    AreaTrigger& operator=(const AreaTrigger&) = delete;

    // The keys "objects", "noObjects", "dist" (a number, then "RECT" or "CIRCLE" in any case), "funcIn",
    // "funcInFirst", "funcOut", "funcOutLast" and "evInside", from the lists after the cursor; other
    // elements are skipped. A missing value is the parser's fatal error.
    void Load(ParconCursor& cursor) override;
    // The masks, the distance, the shape and the handler names; not the occupants nor the outline.
    void CopyFrom(const AreaTrigger& other);
    std::unique_ptr<ModelTrigger> Clone() const override;

    // Takes the owner's position and id (without owner: id 0, the centre kept), collects the objects inside
    // and, with fire, reports arrivals, departures, the first arrival and the last departure; a named
    // evInside runs for every occupant in any case. False when a script deleted the trigger (its owner):
    // the caller must not touch either again.
    bool Update(Location* location, const LocationObject* owner, bool fire);
    // Forgets the occupants without script calls: the next fired update reports them all as arriving.
    void ClearInside() {
        inside.clear();
        updatedIn = nullptr;
    }
    void ClearPolygon() { polygon.clear(); }
    // Centres the square on the outline's bounding rectangle, wide enough to hold it.
    void FitToPolygon();
    // The ids of the objects inside now, ascending.
    std::vector<int32_t> CollectInside(Location& location) const;
    void SetDist(float value) {
        dist = value;
        distSquared = value * value;
    }

    GuiHandler funcIn, funcOut, funcInFirst, funcOutLast, evInside;
    uint32_t objectMask = 0;  // 0 accepts nothing
    uint32_t excludeMask = kKindHologram;
    float dist = kDefaultDist;
    float distSquared = kDefaultDist * kDefaultDist;
    int32_t shape = kRect;
    std::vector<int32_t> inside;  // ascending ids
    Vector3 centre;
    int32_t ownerId = 0;
    struct Point {
        float x, z;
    };
    std::vector<Point> polygon;  // three points or more: only objects inside it count

private:
    bool Accepts(uint32_t kind) const { return (kind & objectMask) != 0 && (kind & excludeMask) == 0; }
    bool CallFor(GuiHandler& handler, Location& location, int32_t objectId);

    bool* destroyedFlag = nullptr;  // set while a pass runs scripts
    // The location of the last update; only compared with the current one, never followed.
    const Location* updatedIn = nullptr;
};
