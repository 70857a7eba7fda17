#pragma once
// An object's walker on a location: the objects see it as a WalkerView and write its position, radius and
// mask directly; the walk area keeps a walker of its own (a PathPos in its list, which path finding and
// the other walkers' sidesteps see). The two are brought together before every walk operation and the
// walk area's result is taken back after it.

#include <cstdint>
#include <typeinfo>

#include "base/Math3D.h"
#include "collision/PathBuffer.h"
#include "objects/LocationView.h"

class Location;
class PathPos;

class LocationWalker final : public WalkerView {
public:
    explicit LocationWalker(Location* owner);
    ~LocationWalker() override;
    LocationWalker(const LocationWalker&) = delete;
    LocationWalker& operator=(const LocationWalker&) = delete;

    void Reset() override;
    void ClearTriangle() override;
    bool Triangle(int32_t* reserved, Vector3 corners[3]) const override;

    // Gives the walk area's walker what the object wrote: radius, mask, and a position set since the last
    // operation, which is dropped onto the walk area (unless the object took the walker off it since).
    PathPos* Sync();
    // Takes the walk area's position and direction back.
    void Pull();
    // The object placed the walker anew (also where it already stood): its next operation drops it onto the
    // walk area.
    void Replaced() { dropped = false; }

    Location* location;
    PathPos* areaWalker;

private:
    Vector3 synced;        // the position both sides agree on
    bool dropped = false;  // the walk area has seen the position since the walker was made
};

// The walker as a location's own, or null. The class is final, so comparing the exact type answers what a
// dynamic_cast would at a fraction of its cost: each walk step asks it of every walker near by.
inline LocationWalker* AsLocationWalker(WalkerView* walker) {
    return walker && typeid(*walker) == typeid(LocationWalker) ? static_cast<LocationWalker*>(walker) : nullptr;
}

// A path of the location: a path buffer of the walk area.
class LocationPath : public PathView {
public:
    explicit LocationPath(int capacity) : buffer(NewPathBuffer(capacity)) {}
    ~LocationPath() override { FreePathBuffer(buffer); }
    LocationPath(const LocationPath&) = delete;
    LocationPath& operator=(const LocationPath&) = delete;

    void Clear() override { buffer->len = 0; }
    int Length() const override { return buffer->len; }
    int Capacity() const override { return buffer->capacity; }
    Vector3 Point(int index) const override;

    PathBuffer* buffer;
};
