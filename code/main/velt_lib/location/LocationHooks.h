#pragma once
// What the location asks of the libraries above it. Only app/EngineHooks.cpp (InstallEngineHooks)
// fills these, at start-up; a test may fill one for its fixture. A null hook makes nothing.

#include <cstdint>
#include <vector>

class BridgeView;
class GameObject;
class PlacedObject;
class DevObjectView;
class Location;
class InputFrame;
class MovingObject;
struct Vector3;

struct BridgeHooks {
    // A new empty bridge (the bridges of the placed objects). Filled by location_objects.
    BridgeView* (*newBridge)() = nullptr;
};
extern BridgeHooks bridgeHooks;

// What the location asks of the actors: the alert of those round a point (LocationQueries).
struct ActorAlertHooks {
    // The actor takes the damage (when not 0, with no attacker) and then, alive and with an AI, investigates
    // the point after a random delay scaled by delayFactor. Filled by actors.
    void (*alert)(GameObject* actor, const Vector3& point, float delayFactor, float damage) = nullptr;
};
extern ActorAlertHooks actorAlertHooks;
class BoxSelection;
class LightManager;

// What the location's start, stop and light ask of the game.
struct LocationHooks {
    // The game's light manager, which a current location registers its lights with. Filled by app.
    LightManager* (*lightManager)() = nullptr;
    // The HUD message (null text: removed) and the mouse-over text, through the game's scripts. Filled by
    // app with the bindings' call-outs.
    void (*hudText)(const char* text, float time, uint32_t colour, bool flag, const char* key) = nullptr;
    void (*mouseText)(const char* text) = nullptr;
    // The editor's box selection drawn in the location's pass (1 before, 2 after the transparent objects).
    // Filled by app with the location objects' drawing.
    void (*drawBoxSelection)(BoxSelection* selection, int pass) = nullptr;
    // One frame rendered and not presented (the map picture of a save). Filled by app.
    void (*renderFrame)() = nullptr;
    // While on, the GUI draws only the windows kept for pictures ("renderOnSaving"): set around the frame of a
    // location's picture. Filled by app.
    void (*pictureWindowsOnly)(bool on) = nullptr;
};
extern LocationHooks locationHooks;

// What a location's load asks of the game flow.
struct LocationLoadHooks {
    // Shows the load screen with the picture (a game path without extension; null: none) for that many
    // frames. Filled by gameflow.
    void (*showLoadScreen)(const char* picture, int frames) = nullptr;
    // Holds the load screen's picture (as above) for the frames of the load screen and the progress bar that
    // show it, made once; null lets it go. Filled by gameflow.
    void (*holdLoadPicture)(const char* picture) = nullptr;
    // The frame timer starts again with the next frame (the load's time is no game time). Filled by gameflow.
    void (*requestTimerReset)() = nullptr;
    // The groups of placed objects (kept by their members): a new group of the members read from a location
    // text, in order; the group of an object (null: none) and its members in order. Filled by
    // location_objects.
    void (*makeGroup)(const std::vector<PlacedObject*>& members) = nullptr;
    const void* (*groupOf)(const PlacedObject* object) = nullptr;
    void (*groupMembers)(const void* group, std::vector<const PlacedObject*>* members) = nullptr;
    // Whether a bridge part belongs to a bridge. Filled by location_objects.
    bool (*claimedByBridge)(const PlacedObject* part) = nullptr;
};
extern LocationLoadHooks locationLoadHooks;

// What the location's per-frame update asks for the editor: its input, its box selection and its switch of
// the hero.
struct LocationFrameHooks {
    // The location editor's input, after the mouse pick.
    void (*editorInput)(Location& location, const InputFrame& input) = nullptr;
    // The box selection's per-frame pass at the editor's cursor point (Alt and a left drag select, a right
    // strike groups).
    void (*boxSelection)(Location& location, const Vector3& cursor, const InputFrame& input) = nullptr;
    // The editor made another game object the hero, the one the camera traces (now; null: none): the
    // previous one walks, the new one runs as Ctrl says, and the quests look at what it carries.
    void (*heroChanged)(const Location& location, GameObject* previous, GameObject* now) = nullptr;
    // While the location's update is off: the actor the camera traces refreshes its characteristics (its
    // panel keeps up with what changed). Filled by app with the actors'.
    void (*refreshTracedActor)(GameObject* actor) = nullptr;
};
extern LocationFrameHooks locationFrameHooks;

// The walking path the location editor edits belongs to an actor's AI, above the location: the location
// reaches its editing and drawing through these hooks, which the shell fills.
class WalkingPath;
struct EditedPathHooks {
    // The editor's frame of mouse input for the path.
    void (*update)(WalkingPath& path, Location& location, const InputFrame& input) = nullptr;
    // The path loses its selected point and its placing.
    void (*reset)(WalkingPath& path) = nullptr;
    // The path's point models and, for an ordered path, its lines.
    void (*draw)(WalkingPath& path, int pass) = nullptr;
};
extern EditedPathHooks editedPathHooks;
