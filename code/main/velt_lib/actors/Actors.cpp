#include "actors/Actors.h"

#include "objects/GoList.h"

void RegisterActorClasses() {
    RegisterObjectClass("actor", ConstructObject<Actor>);
    RegisterObjectClass("npc", ConstructObject<Npc>);
    RegisterObjectClass("hero", ConstructObject<Hero>);
    RegisterObjectClass("enemy", ConstructObject<Enemy>);
    RegisterObjectClass("missile", ConstructObject<Missile>);
    RegisterObjectClass("mine", ConstructObject<Mine>);
}
