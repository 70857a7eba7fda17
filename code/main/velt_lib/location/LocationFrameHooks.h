#pragma once
// What the location's per-frame update and mouse commands ask of the libraries above it: the editor's box
// selection, the GUI's cursor, hint and drag window, and the hero's commands. Only app/EngineHooks.cpp fills
// these; a null hook makes nothing, and a null command hook leaves the least form: the hero turns toward the
// target and walks to it.

#include <cstdint>

#include "base/Math3D.h"

class DevObjectView;
class GameObject;
class Location;
class MovingObject;

struct LocationFrameHooks {
    // The box selection's per-frame pass at the editor's cursor point (Alt and a left drag select, a right
    // strike groups).
    void (*boxSelection)(Location& location, const Vector3& cursor) = nullptr;
    // The effects' update of the location, and the visible ones appended to the frame's lists.
    void (*updateEffects)(Location& location) = nullptr;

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
    bool (*canTalk)(GameObject* object) = nullptr;
    void (*approachAndTalk)(MovingObject* hero, GameObject* target, bool keepQueue) = nullptr;
    void (*attackTarget)(MovingObject* hero, GameObject* target, bool keepQueue) = nullptr;
    void (*goPickUp)(MovingObject* hero, GameObject* item, bool keepQueue) = nullptr;
    float (*weaponRange)(MovingObject* hero) = nullptr;
    // Right strike: the hero's hi-tech gadget, at the ground point.
    void (*useGadget)(MovingObject* hero, const Vector3& point, const void* triangle, GameObject* target) = nullptr;
};
extern LocationFrameHooks locationFrameHooks;
