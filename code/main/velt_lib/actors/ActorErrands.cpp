// The errand part: the actor is sent to an object or a point and acts there: attacks, picks up an item,
// talks, uses a teleport device or calls a script function. The errand remembers it while the actor walks
// with the state bit kStateGoing, and its think step checks each frame whether it has arrived.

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
    if (std::fabs(object.GetPosition().y - actor.GetPosition().y) > kObjectReachY) return kOutOfReach;
    return actor.Combat().DistanceTo(object);
}

// The distance to a point or device: out of reach as above, else horizontal, without radii.
float PointGap(const Actor& actor, const Vector3& point) {
    if (std::fabs(point.y - actor.GetPosition().y) > kPointReachY) return kOutOfReach;
    return HorizontalDistance(actor.GetPosition(), point);
}

DevTeleport* TeleportOf(const Actor& actor, DevObjectId deviceId) {
    auto* where = actor.Where();
    if (!where || deviceId.Value() < 0) return nullptr;
    return dynamic_cast<DevTeleport*>(where->DevObjects().Find(deviceId));
}

}  // namespace

bool ActorErrand::Start(const Vector3& point) {
    Actor& self = *owner;
    if (self.Motion().WalkTo(point, 0.15f, (self.state & Actor::kStateWalking) != 0)) {
        self.state |= Actor::kStateGoing;
        return true;
    }
    self.GoIdle(0.2f, true, false, false);
    return false;
}

void ActorErrand::GoPickUp(GameObject* object, bool noWalk) {
    Actor& self = *owner;
    auto* item = dynamic_cast<ItemView*>(object);
    if ((self.state & Actor::kStateDead) || !item || item->HeldInList() || !item->Picture()) return;
    self.TurnTowards(item->GetPosition());
    if (ObjectGap(self, *item) <= kPickUpGap) {
        PickUpItem(item);
        return;
    }
    if (noWalk) return;
    Clear();
    target.pos = item->GetPosition();
    target.objId = item->id;
    target.type = GoTarget::kPickUp;
    Start(target.pos);
}

void ActorErrand::PickUpItem(ItemView* item) {
    Actor& self = *owner;
    if (!item) return;
    if (self.TakeItem(item)) {
        self.GoIdle(0.2f, true, false, false);
        return;
    }
    self.GoIdle(0.2f, true, false, false);
    // Not taken: it falls back to a free spot where it lies.
    if (self.location) {
        self.location->RemoveGameObjectFromBuckets(item);
        self.location->RemoveGameObjectFromRects(item);
    }
    item->Drop(item->GetPosition(), 50, 2, nullptr);
}

void ActorErrand::WalkToAndCall(const Vector3& point, const char* function) {
    Actor& self = *owner;
    if ((self.state & Actor::kStateDead) || !function || !*function) return;
    self.TurnTowards(point);
    if (PointGap(self, point) <= kTalkGap) {
        Clear();
        self.CallScriptFunction(function);
        return;
    }
    Clear();
    target.pos = point;
    target.type = GoTarget::kCallScript;
    target.str = function;
    Start(point);
}

void ActorErrand::GoToTeleport(DevObjectView* device) {
    Actor& self = *owner;
    auto* teleport = dynamic_cast<DevTeleport*>(device);
    if ((self.state & Actor::kStateDead) || !teleport) return;
    const Vector3 at = teleport->GetPosition();
    self.TurnTowards(at);
    if (PointGap(self, at) <= kTalkGap) {
        teleport->Start(&self);
        return;
    }
    Clear();
    target.pos = at;
    target.stId = teleport->id;
    target.type = GoTarget::kTeleport;
    Start(at);
}

void ActorErrand::ApproachAndTalk(Actor* other, bool noWalk) {
    Actor& self = *owner;
    if (!other || other == &self || (self.state & Actor::kStateDead) || (other->state & Actor::kStateDead)) return;
    self.TurnTowards(other->GetPosition());
    if (ObjectGap(self, *other) <= kTalkGap) {
        if (other->TalkState().Talk(&self, true)) self.GoIdle(0.2f, true, false, false);
        return;
    }
    if (noWalk) return;
    Clear();
    target.pos = other->GetPosition();
    target.objId = other->id;
    target.type = GoTarget::kTalk;
    Start(target.pos);
}

void ActorErrand::SetAttackTarget(const GameObject& object) {
    Clear();
    target.pos = object.GetPosition();
    target.objId = object.id;
    target.type = GoTarget::kAttack;
}

// The target object of the errand, when it still fits the errand: a living destroyable object to attack,
// an item nobody holds to pick up, or a living actor to talk to.
static GameObject* ErrandObject(const Actor& actor, const GoTarget& errand) {
    GoList* objects = actor.location ? actor.location->Objects() : nullptr;
    GameObject* object = objects ? objects->Get(errand.objId, true, 0) : nullptr;
    if (!object) return nullptr;
    switch (errand.type) {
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

void ActorErrand::Think(bool walkEnded) {
    Actor& self = *owner;
    if (target.objId.Value() >= 0) {
        GameObject* object = ErrandObject(self, target);
        if (!object) {
            self.GoIdle(0.2f, true, false, false);
            return;
        }
        const Vector3 now = object->GetPosition();
        if (HorizontalDistance(now, target.pos) > kReplanDistance) {
            if (walkEnded || !Start(now)) return;
            target.pos = now;
        }
        const float gap = self.Combat().DistanceTo(*object);
        Ai* ai = self.GetAi();
        switch (target.type) {
        case GoTarget::kAttack:
            if (walkEnded) break;
            if ((ai && !ai->IsCalm()) || self.Equipment().WeaponBestAttackDist() >= gap)
                self.AttackTarget(object, false);
            else if (ai)
                ai->OnTargetOutOfReach();
            break;
        case GoTarget::kPickUp:
            if (gap <= 0) PickUpItem(static_cast<ItemView*>(object));
            break;
        case GoTarget::kTalk:
            if (gap <= kTalkGap) {
                static_cast<Actor*>(object)->TalkState().Talk(&self, true);
                self.GoIdle(0.2f, true, false, false);
            }
            break;
        default: break;
        }
        return;
    }
    if (target.stId.Value() >= 0) {
        if (target.type != GoTarget::kTeleport) {
            self.GoIdle(0.2f, true, false, false);
            return;
        }
        if (HorizontalDistance(self.GetPosition(), target.pos) > kTalkGap) return;
        self.GoIdle(0.2f, true, false, false);
        // A device the location no longer has ends the errand and nothing more.
        if (DevTeleport* teleport = TeleportOf(self, target.stId)) teleport->Start(&self);
        return;
    }
    if (!target.str.empty()) {
        if (target.type != GoTarget::kCallScript) {
            self.GoIdle(0.2f, true, false, false);
            return;
        }
        if (HorizontalDistance(self.GetPosition(), target.pos) > kTalkGap) return;
        self.GoIdle(0.2f, true, false, false);
        const std::string function = target.str;
        Clear();
        self.CallScriptFunction(function.c_str());
        return;
    }
    self.GoIdle(0.2f, true, false, false);
}
