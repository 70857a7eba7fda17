#pragma once
// The actor classes as the object factory makes them. Each carries the kind bits of its whole class chain
// (Object3D, ToDestroy, MovingObject, Actor, ...). First form: an actor is a moving object with hit points
// (its damage and IsAlive are the destroyable object's), the state its commands read, and an AI that can
// send it to look at a point; the rest of its behaviour comes with the actor code.

#include <memory>
#include <string>

#include "base/Math3D.h"
#include "objects/GameObject.h"
#include "objects/MovingObject.h"

class Actor;

// An actor's mind. First form: told of a point, the actor stops and, after a random delay, walks there.
class Ai {
public:
    explicit Ai(Actor& actor) : actor(actor) {}

    // The actor stops and walks to the point after a delay of 0.5 to 1.5 times delayFactor seconds.
    void InvestigatePoint(const Vector3& point, float delayFactor);
    // Counts the delay down by seconds; once it has run out the actor walks to the point.
    void Update(float seconds);
    // A point is waiting for the delay to run out.
    bool Investigating() const { return pending; }
    const Vector3& InvestigatedPoint() const { return point; }
    float Delay() const { return delay; }

private:
    Actor& actor;
    Vector3 point;
    float delay = 0;
    bool pending = false;
};

class Actor : public MovingObject {
public:
    // The speed an actor walks at when nothing else sets one.
    static constexpr float kDefaultWalkSpeed = 100.0f;

    Actor() { kind |= kKindActor; }
    const char* ClassName() const override { return "Actor"; }
    uint32_t KindBit() const override { return kKindActor; }
    // The moving object's update, then the AI's.
    void Update() override;
    // Not dead, and with hit points left (the death that follows the last hit may still be to come).
    bool IsAlive() const override { return MovingObject::IsAlive() && Vitals().Hp() > 0; }

    // " (trace)" when the location's camera traces the actor; read back, the camera traces it again (from
    // its first update, once the object manager has given it its id).
    void SaveProperties(std::string& out) const override;
    bool LoadSavedProperty(ParconCursor& cursor) override;

    // Walks over the walk area to the point; false when there is no path.
    bool WalkTo(const Vector3& point) {
        return MovingObject::WalkTo(point, currentSpeed > 0 ? currentSpeed : kDefaultWalkSpeed, 0.2f, false);
    }
    // Stops where it stands.
    void Stop() { moveState = kIdle; }

    Ai* GetAi() const { return ai.get(); }
    void SetAi(std::unique_ptr<Ai> mind) { ai = std::move(mind); }

    uint8_t runToggle = 0;  // runs instead of walking
    float currentSpeed = 0;
    uint8_t hostile = 0;
    uint8_t attackable = 1;
    GameObject* selectedHiTech = nullptr;  // the hi-tech item the actor uses (the hero's choice)
    uint8_t traceRequested = 0;            // read "trace": the camera takes it at the next update

private:
    std::unique_ptr<Ai> ai;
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

// What the location asks of an actor it alerts (actorHooks.alert): the damage, when not 0, with no attacker;
// then, alive and with an AI, it investigates the point. Another object (not an actor) is left alone.
void AlertActor(GameObject* object, const Vector3& point, float delayFactor, float damage);
