/*
 * Finds the objects inside an area, compares them with those of the pass before and calls named
 * script functions for the differences. Update takes the centre and id from the owner,
 * CollectInside gives the ids in ascending order, and the comparison relies on that order. A
 * script may delete the trigger while it runs, so the calls go through CallFor, whose false result
 * means that no member may be touched any more.
 */
#include "location_objects/AreaTrigger.h"

#include <algorithm>
#include <cstring>

#include "base/CaseFold.h"
#include "foundation/Geometry.h"
#include "foundation/Parcon.h"
#include "foundation/PtrArray.h"
#include "location/CurrentLocation.h"
#include "location/Location.h"
#include "location_objects/LocationObject.h"
#include "lua4/Lua4.h"
#include "objects/GoList.h"

AreaTrigger::~AreaTrigger() {
    // Points at a local of the CallFor that is running now, which learns from it that the trigger
    // is gone.
    if (destroyedFlag) *destroyedFlag = true;
    // The occupants leave with the trigger (a script removing its model, say). Only in the location its last
    // update saw, while that location is the current one: a location being taken apart is current no longer.
    Location* location = CurrentLocation();
    // The list is taken out of the member first, so a script that reaches this trigger cannot
    // change what the loop walks over.
    const std::vector<int32_t> occupants = std::move(inside);
    inside.clear();
    if (!funcOut.name || !location || location != updatedIn || !location->Objects()) return;
    for (int32_t id : occupants) {
        GameObject* object = location->Objects()->Get(GameObjectId{id});
        // Looked up anew for each id, as an earlier funcOut may have deleted the object; CallFor
        // alone would still run the function with just the owner's id.
        if (!object || !Accepts(object->kind)) continue;
        CallFor(funcOut, *location, id);
    }
}

namespace {

// Adds the named kinds to the mask it is given. "noObjects" starts from kKindHologram, so
// holograms stay excluded whatever the list names, while "objects" starts from 0 and an empty list
// accepts nothing.
uint32_t ReadKinds(ParconCursor& item, uint32_t mask) {
    for (;;) {
        if (item.HasNextValue())
            mask |= KindBitFromName(item.NextString(false, ""));
        else if (!item.Next())  // a nested list is skipped
            return mask;
    }
}

void ReadHandler(ParconCursor& item, GuiHandler& handler) { handler.SetName(item.NextString(true, nullptr)); }

}  // namespace

void AreaTrigger::Load(ParconCursor& cursor) {
    static constexpr ParconKey<AreaTrigger> kKeys[] = {
        {"objects", [](AreaTrigger& o, ParconCursor& c) { o.objectMask = ReadKinds(c, 0); }},
        {"noObjects", [](AreaTrigger& o, ParconCursor& c) { o.excludeMask = ReadKinds(c, kKindHologram); }},
        {"dist",
         [](AreaTrigger& o, ParconCursor& c) {
             o.SetDist(c.NextFloat(true, 0));
             const char* word = c.NextString(false, nullptr);
             // With neither word the shape stays as it was.
             if (word && EqualNoCase(word, "RECT"))
                 o.shape = kRect;
             else if (word && EqualNoCase(word, "CIRCLE"))
                 o.shape = kCircle;
         }},
        {"funcIn", [](AreaTrigger& o, ParconCursor& c) { ReadHandler(c, o.funcIn); }},
        {"funcInFirst", [](AreaTrigger& o, ParconCursor& c) { ReadHandler(c, o.funcInFirst); }},
        {"funcOut", [](AreaTrigger& o, ParconCursor& c) { ReadHandler(c, o.funcOut); }},
        {"funcOutLast", [](AreaTrigger& o, ParconCursor& c) { ReadHandler(c, o.funcOutLast); }},
        {"evInside", [](AreaTrigger& o, ParconCursor& c) { ReadHandler(c, o.evInside); }},
    };
    static_assert(ParconKeysUnique(kKeys));
    while (cursor.Next()) {
        const ParconList* list = cursor.GetList();
        if (!list) continue;
        ParconCursor item(list);
        ReadParconKey(kKeys, *this, item.ListName(), item);
    }
}

void AreaTrigger::CopyFrom(const AreaTrigger& other) {
    objectMask = other.objectMask;
    excludeMask = other.excludeMask;
    SetDist(other.dist);
    shape = other.shape;
    funcIn.name = other.funcIn.name;
    funcOut.name = other.funcOut.name;
    funcInFirst.name = other.funcInFirst.name;
    funcOutLast.name = other.funcOutLast.name;
    evInside.name = other.evInside.name;
}

std::unique_ptr<ModelTrigger> AreaTrigger::Clone() const {
    // The copy has no occupants, so its first fired update reports everything inside as arriving.
    auto copy = std::make_unique<AreaTrigger>();
    copy->CopyFrom(*this);
    return copy;
}

void AreaTrigger::FitToPolygon() {
    if (polygon.empty()) return;
    float x0 = polygon[0].x, x1 = x0, z0 = polygon[0].z, z1 = z0;
    for (const Point& p : polygon) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
    }
    centre.x = (x0 + x1) * 0.5f;
    centre.z = (z0 + z1) * 0.5f;
    // Half the longer side: an outline spanning 0 to 10 in x and 0 to 4 in z gives the centre (5,
    // 2) and a distance of 5. The square then reaches past the outline in z, and the outline test
    // in CollectInside drops what lies there.
    SetDist(std::max((x1 - x0) * 0.5f, (z1 - z0) * 0.5f));
}

std::vector<int32_t> AreaTrigger::CollectInside(Location& location) const {
    std::vector<int32_t> ids;
    GoList* objects = location.Objects();
    // One or two outline points enclose nothing.
    if (!objects || objectMask == 0 || (!polygon.empty() && polygon.size() < 3)) return ids;
    // Holds pointers into polygon, which must not change while the outline is in use.
    PtrArray outline;
    for (const Point& p : polygon) outline.Append(const_cast<Point*>(&p));
    // Only the square itself counts, not every bucket it touches: an area's reach is what its file says,
    // whatever the size of the location's buckets.
    for (int i = 0; i < GoList::kMaxObjects; ++i) {
        const GoSlot& slot = objects->Slot(i);
        GameObject* object = slot.object;
        if (!object || slot.hidden || !Accepts(object->kind)) continue;
        Vector3 p = object->GetPosition();
        if (p.x < centre.x - dist || p.x > centre.x + dist || p.z < centre.z - dist || p.z > centre.z + dist) continue;
        // The circle leaves out its edge, the square counts it: with the centre at 0 and a
        // distance of 100, an object at x = 100 on the centre's level is inside the square but not
        // the circle.
        if (shape == kCircle && Dot(p - centre, p - centre) >= distSquared) continue;
        if (!polygon.empty() && !PointInPolygon2D(p.x, p.z, outline)) continue;
        ids.push_back(object->id.Value());
    }
    // Slot order need not be id order, and the binary search in Update needs ascending ids.
    std::sort(ids.begin(), ids.end());
    return ids;
}

namespace {

struct CallArgs {
    int32_t ownerId;
    int32_t objectId;  // 0: the owner alone
};

int PushCallArgs(lua4::State* state, void* data) {
    const auto* args = static_cast<const CallArgs*>(data);
    lua4::PushNumber(state, args->ownerId);
    if (args->objectId == 0) return 1;
    lua4::PushNumber(state, args->objectId);
    return 2;
}

}  // namespace

bool AreaTrigger::CallFor(GuiHandler& handler, Location& location, int32_t objectId) {
    CallArgs args{ownerId, 0};
    // An object that is gone is not passed; the owner's id still is.
    if (objectId != 0 && location.Objects() && location.Objects()->Get(GameObjectId{objectId}))
        args.objectId = objectId;
    // Calls can nest when a script updates this trigger again. Each call keeps its own flag and
    // the address of the outer one; if the trigger dies in the inner call, the outer flag is set
    // too and both return false. After that only locals are read.
    bool destroyed = false;
    bool* outer = destroyedFlag;
    destroyedFlag = &destroyed;
    handler.Call(PushCallArgs, &args);
    if (destroyed) {
        if (outer) *outer = true;
        return false;
    }
    destroyedFlag = outer;
    return true;
}

bool AreaTrigger::Update(Location* location, const LocationObject* owner, bool fire) {
    if (!location) return true;
    updatedIn = location;
    if (owner) {
        // An outline keeps the centre fitted to it (an area's model need not stand inside its corners).
        if (polygon.empty()) centre = owner->GetPosition();
        ownerId = owner->locationId.Value();
    } else {
        ownerId = 0;
    }
    // The old count, the old ids and the new ids are taken before this pass runs a script, so a
    // handler that changes the occupants does not disturb the comparison.
    const size_t before = inside.size();
    std::vector<int32_t> now = CollectInside(*location);
    const std::vector<int32_t> previous = inside;
    if (fire && (funcIn.name || funcOut.name)) {
        std::vector<int32_t> entered;
        // What remains here after the loop has left. With 3, 5, 9 before and 5, 7 now, 5 is
        // erased, 7 has entered, and 3 and 9 have left.
        std::vector<int32_t> left = previous;
        for (int32_t id : now) {
            auto at = std::lower_bound(left.begin(), left.end(), id);
            if (at != left.end() && *at == id)
                left.erase(at);
            else
                entered.push_back(id);
        }
        if (funcOut.name)
            for (int32_t id : left) {
                GameObject* object = location->Objects() ? location->Objects()->Get(GameObjectId{id}) : nullptr;
                if (!object || !Accepts(object->kind)) continue;
                if (!CallFor(funcOut, *location, id)) return false;
            }
        // Arrivals are not looked up again: if an earlier handler deleted one, funcIn still runs,
        // with the owner's id alone.
        if (funcIn.name)
            for (int32_t id : entered)
                if (!CallFor(funcIn, *location, id)) return false;
    }
    if (fire) {
        // Counts are compared, not ids: when 3 leaves in the same pass as 7 arrives, neither of
        // these two runs.
        if (funcInFirst.name && !now.empty() && before == 0) {
            if (!CallFor(funcInFirst, *location, 0)) return false;
        } else if (funcOutLast.name && now.empty() && before != 0) {
            if (!CallFor(funcOutLast, *location, 0)) return false;
        }
    }
    // Stored without fire as well, so a later fired update does not report these objects as
    // arriving.
    inside = now;
    if (evInside.name)
        for (int32_t id : now)
            if (!CallFor(evInside, *location, id)) return false;
    return true;
}
