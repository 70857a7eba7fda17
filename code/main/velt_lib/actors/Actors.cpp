#include "actors/Actors.h"

#include "objects/GoList.h"

namespace {
template <class T>
GameObject* Make() {
    return new T();
}
}  // namespace

void RegisterActorClasses() {
    RegisterObjectClass("actor", Make<Actor>);
    RegisterObjectClass("npc", Make<Npc>);
    RegisterObjectClass("hero", Make<Hero>);
    RegisterObjectClass("enemy", Make<Enemy>);
    RegisterObjectClass("missile", Make<Missile>);
    RegisterObjectClass("mine", Make<Mine>);
}
