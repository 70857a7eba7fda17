#include "actors/Actors.h"

#include <cstring>

#include "foundation/Parcon.h"
#include "foundation/Random.h"
#include "location/Location.h"
#include "objects/GoList.h"

void Ai::InvestigatePoint(const Vector3& target, float delayFactor) {
    actor.Stop();
    point = target;
    delay = static_cast<float>(RandomInt(50, 150)) / 100.0f * delayFactor;
    pending = true;
}

void Ai::Update(float seconds) {
    if (!pending) return;
    delay -= seconds;
    if (delay > 0) return;
    pending = false;
    actor.WalkTo(point);
}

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
    if (camera && id.Value() > 0 && camera->tracedId == id.Value()) out += " (trace)\n";
}

bool Actor::LoadSavedProperty(ParconCursor& cursor) {
    const char* key = cursor.ListName();
    if (key && std::strcmp(key, "trace") == 0 && location) {
        traceRequested = 1;
        return true;
    }
    return MovingObject::LoadSavedProperty(cursor);
}

bool Actor::TakeTraceRequest() {
    if (!traceRequested) return false;
    traceRequested = 0;
    if (StandardCamera* camera = CameraOf(*this)) camera->tracedId = id.Value();
    return true;
}

void AlertActor(GameObject* object, const Vector3& point, float delayFactor, float damage) {
    if (!object || !(object->kind & kKindActor)) return;
    auto* actor = static_cast<Actor*>(object);
    if (damage != 0) actor->Damage(damage, nullptr, nullptr, 0, 0, false);
    if (actor->IsAlive() && actor->GetAi()) actor->GetAi()->InvestigatePoint(point, delayFactor);
}

void RegisterActorClasses() {
    RegisterObjectClass("actor", ConstructObject<Actor>);
    RegisterObjectClass("npc", ConstructObject<Npc>);
    RegisterObjectClass("hero", ConstructObject<Hero>);
    RegisterObjectClass("enemy", ConstructObject<Enemy>);
    RegisterObjectClass("missile", ConstructObject<Missile>);
    RegisterObjectClass("mine", ConstructObject<Mine>);
}
