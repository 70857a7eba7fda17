#pragma once
// The actor classes as the object factory makes them. First form: each carries the kind bits of its whole
// class chain (Object3D, ToDestroy, MovingObject, Actor, ...); their behaviour comes with the actor code.

#include "objects/GameObject.h"

class Actor : public GameObject {
public:
    Actor() { kind |= kKindObject3D | kKindToDestroy | kKindMovingObject | kKindActor; }
    const char* ClassName() const override { return "Actor"; }
    uint32_t KindBit() const override { return kKindActor; }
};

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
};

class Enemy : public Actor {
public:
    Enemy() { kind |= kKindEnemy; }
    const char* ClassName() const override { return "Enemy"; }
    uint32_t KindBit() const override { return kKindEnemy; }
};

class Missile : public GameObject {
public:
    Missile() { kind |= kKindObject3D | kKindMissile; }
    const char* ClassName() const override { return "Missile"; }
    uint32_t KindBit() const override { return kKindMissile; }
};

class Mine : public GameObject {
public:
    Mine() { kind |= kKindObject3D | kKindToDestroy | kKindMine; }
    const char* ClassName() const override { return "Mine"; }
    uint32_t KindBit() const override { return kKindMine; }
};

// Enters "actor", "npc", "hero", "enemy", "missile" and "mine" in the object factory.
void RegisterActorClasses();
