#include "actors/Actors.h"

#include "foundation/Random.h"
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

void AlertActor(GameObject* object, const Vector3& point, float delayFactor, float damage) {
    if (!object || !(object->kind & kKindActor)) return;
    auto* actor = static_cast<Actor*>(object);
    if (damage != 0) actor->Damage(damage, 0, 0, 0, 0, 0);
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
