#pragma once
// The actor classes as the object factory makes them. Each carries the kind bits of its whole class chain
// (Object3D, ToDestroy, MovingObject, Actor, ...). The hero, the enemies and the non-player characters
// keep their kind bits here until their own behaviour comes.

#include "actors/Actor.h"
#include "actors/Enemy.h"
#include "actors/Missile.h"
#include "objects/GameObject.h"

class Npc : public Actor {
public:
    Npc() { kind |= kKindNpc; }
    const char* ClassName() const override { return "Npc"; }
    uint32_t KindBit() const override { return kKindNpc; }
};

class Hero : public Actor {
public:
    Hero() { kind |= kKindHero; }
    const char* ClassName() const override { return "Hero"; }
    uint32_t KindBit() const override { return kKindHero; }
    // The comment, then the victim's experience value in whole points.
    void OnKilled(Actor* victim) override;
    int32_t experience = 0;
};

class Mine : public GameObject {
public:
    Mine() { kind |= kKindObject3D | kKindToDestroy | kKindMine; }
    const char* ClassName() const override { return "Mine"; }
    uint32_t KindBit() const override { return kKindMine; }
};

// The position of the actor the current location's camera traces (the hero); false when there is none.
bool TracedActorPosition(Vector3* out);

// Enters "actor", "npc", "hero", "enemy", "missile" and "mine" in the object factory.
void RegisterActorClasses();

// What the location asks of an actor it alerts (actorHooks.alert): the damage, when not 0, with no attacker;
// then, alive and with an AI, it investigates the point. Another object (not an actor) is left alone.
void AlertActor(GameObject* object, const Vector3& point, float delayFactor, float damage);
