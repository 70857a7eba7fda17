#pragma once
// An actor's errand: what it walks to and what it does on arrival (it attacks, picks up an item, talks, uses
// a teleport device or calls a script function), and the rules that send it and check, each think step
// while it goes (the state bit kStateGoing), whether it has arrived.

#include <cstdint>
#include <string>

#include "actors/ActorOwner.h"
#include "base/Math3D.h"
#include "location/DevObjectView.h"
#include "objects/Object.h"

class Actor;
class DevObjectView;
class GameObject;
class ItemView;
struct ParconList;

// What an actor walks to and what it does on arrival.
struct GoTarget {
    enum Type : int32_t { kNone = 0, kAttack = 1, kPickUp = 2, kTalk = 3, kTeleport = 4, kCallScript = 5 };

    void Clear() { *this = GoTarget(); }
    // The saved game's block: indent blanks (at most 31) before each line.
    void Write(std::string& out, int indent, const char* name) const;
    // Reads the block's lists; unknown ones are skipped.
    void Read(const ParconList* block);

    Vector3 pos;
    // -1: the errand has no object; 0: its object was gone when the actor was saved or restored (the
    // errand then ends at the next think step).
    GameObjectId objId{-1};
    DevObjectId stId{-1};  // the teleport device; -1: none
    int32_t type = kNone;
    std::string str;  // empty: none
};

class ActorErrand {
public:
    // Takes the item when close enough (gap 20), else walks to it (unless noWalk); nothing for a dead
    // actor, an item someone holds or one without a picture.
    void GoPickUp(GameObject* item, bool noWalk);
    // Into the pack (the actor's TakeItem) or, refused, dropped back where it lies; the actor goes idle.
    void PickUpItem(ItemView* item);
    // Walks to within 15 of the point, then calls the script function on the actor.
    void WalkToAndCall(const Vector3& point, const char* function);
    // Walks to within 15 of the teleport device, then the device starts teleporting the actor.
    void GoToTeleport(DevObjectView* device);
    // Talks to the other actor when within 15, else walks to it first (unless noWalk); nothing when either
    // is dead.
    void ApproachAndTalk(Actor* other, bool noWalk);
    // The think step while going: arrival, a vanished target, a target that moved. walkEnded: the arrival
    // check once more after the errand's walk ended, walking nowhere and attacking nothing.
    void Think(bool walkEnded = false);

    // The errand becomes the attack on the object, where it stands now (the fight rules start the attack).
    void SetAttackTarget(const GameObject& object);
    // A saved errand taken up again (its ids already those of the location it returns to).
    void Resume(const GoTarget& saved) { target = saved; }
    // No errand.
    void Clear() { target.Clear(); }
    // What the errand is: its kind, object, device, point and function (what a saved game keeps).
    const GoTarget& Target() const { return target; }
    bool Attacking() const { return target.type == GoTarget::kAttack; }

    // The link to the owning actor, for the behaviour above (not with a part made alone).
    void Bind(Actor* actor) { owner.Bind(actor); }

private:
    // Walks to the errand's point with kStateGoing; idle (the queue cleared) when no walk starts.
    bool Start(const Vector3& point);

    ActorOwner owner;
    GoTarget target;
};
