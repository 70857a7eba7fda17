#pragma once
// What the location asks of the libraries above it. Only app/EngineHooks.cpp (InstallEngineHooks)
// fills these, at start-up; a test may fill one for its fixture. A null hook makes nothing.

class BridgeView;
class GameObject;
struct Vector3;

struct BridgeHooks {
    // A new empty bridge (the bridges of the placed objects). Filled by location_objects.
    BridgeView* (*newBridge)() = nullptr;
};
extern BridgeHooks bridgeHooks;

// What the location asks of the actors.
struct ActorHooks {
    // The actor takes the damage (when not 0, with no attacker) and then, alive and with an AI, investigates
    // the point after a random delay scaled by delayFactor. Filled by actors.
    void (*alert)(GameObject* actor, const Vector3& point, float delayFactor, float damage) = nullptr;
};
extern ActorHooks actorHooks;
