/*
 * Saves and restores an actor's own state, and links an actor to the location's camera by id
 * rather than by pointer. A loaded "trace" entry only raises a flag; Actor::Update later has
 * TakeTraceRequest write the actor's id into the camera. TracedActorPosition turns that id back
 * into an object, and saving writes the entry again for the actor whose id matches.
 */
#include "actors/Actors.h"

#include <cstring>

#include "foundation/Parcon.h"
#include "foundation/Random.h"
#include "location/Location.h"
#include "objects/GoList.h"

namespace {

// The camera of the location the actor stands in; null outside a location.
StandardCamera* CameraOf(const GameObject& object) {
    auto* location = dynamic_cast<Location*>(object.location);
    return location ? &location->Camera() : nullptr;
}

}  // namespace

void Actor::SaveProperties(std::string& out) const {
    MovingObject::SaveProperties(out);
    const StandardCamera* camera = CameraOf(*this);
    // Ids of 0 or below mean no traced actor, so an actor with id 0 is not saved as traced when
    // tracedId is 0 too.
    if (camera && id.Value() > 0 && camera->tracedId == id.Value()) out += " (trace)\n";
    if (ai) ai->Save(out);
}

bool Actor::LoadSavedProperty(ParconCursor& cursor) {
    const char* key = cursor.ListName();
    if (key && std::strcmp(key, "trace") == 0 && location) {
        traceRequested = 1;
        return true;
    }
    // The entry counts as handled even without an AI, so the base class does not get it.
    if (key && std::strcmp(key, "ai") == 0) {
        if (ai) ai->LoadSaved(cursor);
        return true;
    }
    return MovingObject::LoadSavedProperty(cursor);
}

bool Actor::TakeTraceRequest() {
    if (!traceRequested) return false;
    // Cleared before the camera lookup: a request made outside a location is dropped, not retried.
    traceRequested = 0;
    if (StandardCamera* camera = CameraOf(*this)) camera->tracedId = id.Value();
    return true;
}

void AlertActor(GameObject* object, const Vector3& point, float delayFactor, float damage) {
    if (!object || !(object->kind & kKindActor)) return;
    auto* actor = static_cast<Actor*>(object);
    if (damage != 0) actor->Damage(damage, nullptr, nullptr, 0, 0, false);
    // Checked after the damage, so an actor it kills does not react.
    if (actor->IsAlive() && actor->GetAi()) actor->GetAi()->FleeFromPoint(point, delayFactor);
}

bool TracedActorPosition(Vector3* out) {
    if (!CurrentLocation() || !CurrentLocation()->Objects()) return false;
    const int32_t traced = CurrentLocation()->Camera().tracedId;
    if (traced <= 0) return false;
    // The id can outlast its object, so it is looked up on each call; on failure *out stays
    // untouched.
    GameObject* object = CurrentLocation()->Objects()->Get(GameObjectId(traced), true, kKindActor);
    if (!object) return false;
    *out = object->GetPosition();
    return true;
}

void RegisterActorClasses() {
    RegisterObjectClass("actor", ConstructObject<Actor>);
    RegisterObjectClass("npc", ConstructObject<Npc>);
    RegisterObjectClass("hero", ConstructObject<Hero>);
    RegisterObjectClass("enemy", ConstructObject<Enemy>);
    RegisterObjectClass("missile", ConstructObject<Missile>);
    RegisterObjectClass("mine", ConstructObject<Mine>);
}
