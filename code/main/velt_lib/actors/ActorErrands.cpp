// Actor: errands. The actor is sent to an object or a point and acts there: attacks, picks up an item, talks,
// uses a teleport device or calls a script function. The GoTarget remembers the errand while the actor walks
// with the state bit kStateGoing, and the think step checks each frame whether it has arrived.

#include <cmath>
#include <string>

#include "actors/Actor.h"
#include "location/Location.h"
#include "location_objects/DevTeleport.h"
#include "objects/GoList.h"

namespace {

constexpr float kTalkGap = 15;        // talk, teleports and walk-and-call arrive this close
constexpr float kPickUpGap = 20;      // an item this close is taken at once
constexpr float kObjectReachY = 35;   // an object further above or below is out of reach
constexpr float kPointReachY = 25;    // the same for points and teleport devices
constexpr float kOutOfReach = 100;    // the gap of what is out of reach
constexpr float kReplanDistance = 5;  // a target that moved further is walked to anew

float HorizontalDistance(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The gap to an object: out of reach when too far above or below, else the horizontal gap less both radii.
float ObjectGap(const Actor& actor, const GameObject& object) {
    if (std::fabs(object.GetPosition().y - actor.position.y) > kObjectReachY) return kOutOfReach;
    return actor.Combat().DistanceTo(object);
}

// The distance to a point or device: out of reach as above, else horizontal, without radii.
float PointGap(const Actor& actor, const Vector3& point) {
    if (std::fabs(point.y - actor.position.y) > kPointReachY) return kOutOfReach;
    return HorizontalDistance(actor.position, point);
}

DevTeleport* TeleportOf(const Actor& actor, int32_t deviceId) {
    auto* where = actor.Where();
    if (!where || deviceId < 0) return nullptr;
    return dynamic_cast<DevTeleport*>(where->FindDevObject(DevObjectId(deviceId)));
}

}  // namespace

bool Actor::StartErrand(const Vector3& point) {
    if (WalkTo(point, 0.15f, (state & kStateWalking) != 0)) {
        state |= kStateGoing;
        return true;
    }
    GoIdle(0.2f, true, false, false);
    return false;
}

void Actor::GoPickUp(GameObject* object, bool noWalk) {
    auto* item = dynamic_cast<ItemView*>(object);
    if ((state & kStateDead) || !item || item->HeldInList() || !item->pGuiObject) return;
    TurnTowards(item->GetPosition());
    if (ObjectGap(*this, *item) <= kPickUpGap) {
        PickUpItem(item);
        return;
    }
    if (noWalk) return;
    goTarget.Clear();
    goTarget.pos = item->GetPosition();
    goTarget.objId = item->id;
    goTarget.type = GoTarget::kPickUp;
    StartErrand(goTarget.pos);
}

void Actor::PickUpItem(ItemView* item) {
    if (!item) return;
    if (TakeItem(item)) {
        GoIdle(0.2f, true, false, false);
        return;
    }
    GoIdle(0.2f, true, false, false);
    // Not taken: it falls back to a free spot where it lies.
    if (location) {
        location->RemoveGameObjectFromBuckets(item);
        location->RemoveGameObjectFromRects(item);
    }
    item->Drop(item->GetPosition(), 50, 2, nullptr);
}

void Actor::WalkToAndCall(const Vector3& point, const char* function) {
    if ((state & kStateDead) || !function || !*function) return;
    TurnTowards(point);
    if (PointGap(*this, point) <= kTalkGap) {
        goTarget.Clear();
        CallScriptFunction(function);
        return;
    }
    goTarget.Clear();
    goTarget.pos = point;
    goTarget.type = GoTarget::kCallScript;
    goTarget.str = function;
    StartErrand(point);
}

void Actor::GoToTeleport(DevObjectView* device) {
    auto* teleport = dynamic_cast<DevTeleport*>(device);
    if ((state & kStateDead) || !teleport) return;
    const Vector3 at = teleport->GetPosition();
    TurnTowards(at);
    if (PointGap(*this, at) <= kTalkGap) {
        teleport->Start(this);
        return;
    }
    goTarget.Clear();
    goTarget.pos = at;
    goTarget.stId = teleport->id.Value();
    goTarget.type = GoTarget::kTeleport;
    StartErrand(at);
}

void Actor::ApproachAndTalk(Actor* other, bool noWalk) {
    if (!other || other == this || (state & kStateDead) || (other->state & kStateDead)) return;
    TurnTowards(other->GetPosition());
    if (ObjectGap(*this, *other) <= kTalkGap) {
        if (other->Talk(this, true)) GoIdle(0.2f, true, false, false);
        return;
    }
    if (noWalk) return;
    goTarget.Clear();
    goTarget.pos = other->GetPosition();
    goTarget.objId = other->id;
    goTarget.type = GoTarget::kTalk;
    StartErrand(goTarget.pos);
}

// The target object of the errand, when it still fits the errand: a living destroyable object to attack,
// an item nobody holds to pick up, or a living actor to talk to.
static GameObject* ErrandObject(const Actor& actor) {
    GoList* objects = actor.location ? actor.location->Objects() : nullptr;
    GameObject* object = objects ? objects->Get(actor.Errand().objId, true, 0) : nullptr;
    if (!object) return nullptr;
    switch (actor.Errand().type) {
    case GoTarget::kAttack: {
        auto* destroyable = dynamic_cast<ToDestroy*>(object);
        return destroyable && destroyable->IsAlive() ? object : nullptr;
    }
    case GoTarget::kPickUp: {
        auto* item = dynamic_cast<ItemView*>(object);
        return item && !item->HeldInList() ? object : nullptr;
    }
    case GoTarget::kTalk:
        return (object->kind & kKindActor) && !(static_cast<Actor*>(object)->state & Actor::kStateDead) ? object
                                                                                                        : nullptr;
    default: return nullptr;
    }
}

void Actor::ThinkGoing(bool walkEnded) {
    if (goTarget.objId.Value() >= 0) {
        GameObject* object = ErrandObject(*this);
        if (!object) {
            GoIdle(0.2f, true, false, false);
            return;
        }
        const Vector3 now = object->GetPosition();
        if (HorizontalDistance(now, goTarget.pos) > kReplanDistance) {
            if (walkEnded || !StartErrand(now)) return;
            goTarget.pos = now;
        }
        const float gap = Combat().DistanceTo(*object);
        switch (goTarget.type) {
        case GoTarget::kAttack:
            if (walkEnded) break;
            if ((ai && !ai->IsCalm()) || Equipment().WeaponBestAttackDist() >= gap)
                AttackTarget(object, false);
            else if (ai)
                ai->OnTargetOutOfReach();
            break;
        case GoTarget::kPickUp:
            if (gap <= 0) PickUpItem(static_cast<ItemView*>(object));
            break;
        case GoTarget::kTalk:
            if (gap <= kTalkGap) {
                static_cast<Actor*>(object)->Talk(this, true);
                GoIdle(0.2f, true, false, false);
            }
            break;
        default: break;
        }
        return;
    }
    if (goTarget.stId >= 0) {
        if (goTarget.type != GoTarget::kTeleport) {
            GoIdle(0.2f, true, false, false);
            return;
        }
        if (HorizontalDistance(position, goTarget.pos) > kTalkGap) return;
        GoIdle(0.2f, true, false, false);
        // A device the location no longer has ends the errand and nothing more.
        if (DevTeleport* teleport = TeleportOf(*this, goTarget.stId)) teleport->Start(this);
        return;
    }
    if (!goTarget.str.empty()) {
        if (goTarget.type != GoTarget::kCallScript) {
            GoIdle(0.2f, true, false, false);
            return;
        }
        if (HorizontalDistance(position, goTarget.pos) > kTalkGap) return;
        GoIdle(0.2f, true, false, false);
        const std::string function = goTarget.str;
        goTarget.Clear();
        CallScriptFunction(function.c_str());
        return;
    }
    GoIdle(0.2f, true, false, false);
}
