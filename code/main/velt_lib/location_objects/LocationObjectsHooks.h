#pragma once
// What the location objects ask of the libraries above them. Only app/EngineHooks.cpp (InstallEngineHooks)
// fills these, at start-up; a test may fill one for its fixture. A null hook does nothing.

class DevTeleport;
class GameObject;
class Location;
struct Vector3;

// What a teleport asks of the game manager, the GUI and the actors above it. Filled by app; a null hook
// does nothing.
struct TravelHooks {
    // The journey is taken up: the switch happens at the game manager's next update.
    void (*requestTeleportFrom)(DevTeleport& teleport) = nullptr;
    // The location joins the game's list of available locations (a teleport without a destination).
    void (*addAvailableFrom)(Location* location) = nullptr;
    // The destination menu for the teleport and its traveller; choosing calls Begin(2, chosen).
    void (*openDestinationMenu)(DevTeleport& teleport, GameObject* traveller) = nullptr;
    // The actor walks to the point.
    void (*walkTo)(GameObject* actor, const Vector3& point) = nullptr;
    // The game configuration's portal group file name; null: none.
    const char* (*portalGroup)() = nullptr;
};
extern TravelHooks travelHooks;
