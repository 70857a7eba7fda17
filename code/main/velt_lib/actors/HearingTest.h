#pragma once
// One hearing scan of a mind: the test each candidate passes, written here so that it inlines into the
// loops that run it for every candidate.

#include <cstdint>

#include "actors/Actor.h"
#include "base/Math3D.h"
#include "objects/GameObject.h"

class Ai;
class Location;

// The test each candidate object passes and the answer so far. A candidate is heard when it is of the kinds
// the mind hates, not its owner, inside the hearing box, and not a hologram the mind ignores or a body faded
// out; the nearest heard wins, ties going to the lower id, so the answer is the same in whatever order, and
// however often, the candidates come.
class HearingTest {
public:
    explicit HearingTest(const Ai& ai);
    // False when the mind hears nothing at all (no location, no hated kinds, no hearing distance).
    bool Listens() const { return listens; }
    void Consider(GameObject* object) {
        if (!(object->kind & mask) || object == owner) return;
        // The buckets hold objects beyond the box's edge: the box itself decides.
        const Vector3 p = object->GetPosition();
        if (!(p.x >= low.x && p.x <= high.x && p.y >= low.y && p.y <= high.y && p.z >= low.z && p.z <= high.z)) return;
        // Squared: the same order without a root for every candidate.
        const Vector3 d = p - at;
        const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
        if (!(distance < nearest || (distance == nearest && winner && object->id.Value() < winner->id.Value()))) return;
        // The dearer tests only for one that would win: the answer is the same.
        if ((object->kind & kKindHologram) && (ignoreHologramsTime > 0 || owner->Stats().ResistsHiTech())) return;
        if (!owner->Stats().ResistsHiTech() && object->IsFadedOut()) return;
        nearest = distance;
        winner = object;
    }
    // Considers every object filed in the location's buckets under the hearing box (once for each bucket
    // that holds it); only for a test that listens.
    void ScanBuckets();
    GameObject* Winner() const { return winner; }

private:
    const Actor* owner;
    Location* location;
    bool listens = false;
    float ignoreHologramsTime = 0;
    uint32_t mask = 0;
    Vector3 at, low, high;
    GameObject* winner = nullptr;
    float nearest;
};
