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
class MovingObject;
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
};
extern LocationHooks locationHooks;

// What a location's load asks of the game flow.
struct LocationLoadHooks {
    // Shows the load screen with the picture (a game path without extension; null: none) for that many
    // frames. Filled by gameflow.
    void (*showLoadScreen)(const char* picture, int frames) = nullptr;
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

// What the location's per-frame update and mouse commands ask: the editor's box selection, the effects,
// the GUI's cursor, hint and drag window, and the hero's commands. A null command hook leaves the least
// form: the hero turns toward the target and walks to it.
struct LocationFrameHooks {
    // The location editor's input, after the mouse pick.
    void (*editorInput)(Location& location) = nullptr;
    // The box selection's per-frame pass at the editor's cursor point (Alt and a left drag select, a right
    // strike groups).
    void (*boxSelection)(Location& location, const Vector3& cursor) = nullptr;

    // The GUI: the mouse is over one of its windows; a cursor mode (repair, charge, identify) is on; the
    // cursor picture by name; the hint text (null: none; add appends a line).
    bool (*mouseInGui)() = nullptr;
    bool (*cursorModeActive)() = nullptr;
    void (*setCursor)(const char* name) = nullptr;
    void (*setHint)(const char* text, uint32_t colour, bool add) = nullptr;
    // Without a hero an item is lifted onto the mouse: its picture moves to the drag window at (x, y), which
    // then holds the item. Without this hook the item stays in the location.
    void (*liftItem)(GameObject* item, int x, int y) = nullptr;

    // The mouse action under the mouse: its "onOver" handler runs for the hero, and "onClick" when clicked;
    // true when it has an "onClick" handler (the hero then does not walk).
    bool (*mouseAction)(DevObjectView* action, MovingObject* hero, bool clicked) = nullptr;

    // The hero's commands.
    void (*setRunToggle)(MovingObject* hero, bool run) = nullptr;
    // The hero walks to the point along a found path, at its own pace; false when it cannot. Filled by
    // actors; without it the hero walks as a plain moving object.
    bool (*walkHero)(MovingObject* hero, const Vector3& point) = nullptr;
    bool (*canTalk)(GameObject* object) = nullptr;
    // What the hint and the cursor show of a destroyable object under the mouse: bit 1 an actor set hostile,
    // bit 2 it may be attacked. Without the hook every one may be attacked and none is hostile.
    uint8_t (*targetFlags)(GameObject* object) = nullptr;
    // The count of an item (the hint shows it above 1); without the hook 1.
    int32_t (*itemQuantity)(GameObject* item) = nullptr;
    void (*approachAndTalk)(MovingObject* hero, GameObject* target, bool keepQueue) = nullptr;
    void (*attackTarget)(MovingObject* hero, GameObject* target, bool keepQueue) = nullptr;
    void (*goPickUp)(MovingObject* hero, GameObject* item, bool keepQueue) = nullptr;
    float (*weaponRange)(MovingObject* hero) = nullptr;
    // Right strike: the hero's hi-tech gadget, at the ground point.
    void (*useGadget)(MovingObject* hero, const Vector3& point, const void* triangle, GameObject* target) = nullptr;
    // An item was taken (null: none named, only the quests' "bring" tasks looked at again): the game flow's.
    void (*itemTaken)(const char* item) = nullptr;
};
extern LocationFrameHooks locationFrameHooks;

// The walking path the location editor edits belongs to an actor's AI, above the location: the location
// reaches its editing and drawing through these hooks, which the shell fills.
class WalkingPath;
struct EditedPathHooks {
    // The editor's frame of mouse input for the path.
    void (*update)(WalkingPath& path, Location& location) = nullptr;
    // The path loses its selected point and its placing.
    void (*reset)(WalkingPath& path) = nullptr;
    // The path's point models and, for an ordered path, its lines.
    void (*draw)(WalkingPath& path, int pass) = nullptr;
};
extern EditedPathHooks editedPathHooks;
