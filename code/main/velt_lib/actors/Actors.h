#pragma once
// The actor classes as the object factory makes them. Each carries the kind bits of its whole class chain
// (Object3D, ToDestroy, MovingObject, Actor, ...).

#include "actors/Actor.h"
#include "actors/Enemy.h"
#include "actors/Hero.h"
#include "actors/Mine.h"
#include "actors/Missile.h"
#include "actors/Npc.h"
#include "objects/GameObject.h"

// The position of the actor the current location's camera traces (the hero); false when there is none.
bool TracedActorPosition(Vector3* out);

// Enters "actor", "npc", "hero", "enemy", "missile" and "mine" in the object factory.
void RegisterActorClasses();

// What the location asks of an actor it alerts (actorAlertHooks.alert): the damage, when not 0, with no attacker;
// then, alive and with an AI, it investigates the point. Another object (not an actor) is left alone.
void AlertActor(GameObject* object, const Vector3& point, float delayFactor, float damage);
