#pragma once
// The handlers a script sets for an object's own events (the mouse over it or clicking it, taking it, a
// throw's steps and end, an animation's end), and whether the player may take the object.

#include <cstdint>

#include "objects/Object.h"
#include "script/ScriptClasses.h"

class Object3D;

// The object's own events a script may handle.
enum class ObjectEvent : uint8_t { MouseOver, MouseClick, Take, ThrowEnd, ThrowUpdate, AnimEnd, Count };

class ObjectHandlers {
public:
    explicit ObjectHandlers(Object3D& owner) : object(owner) {}
    ObjectHandlers(const ObjectHandlers&) = delete;
    ObjectHandlers& operator=(const ObjectHandlers&) = delete;

    // Sets the event's handler from a script's arguments (see SetHandlerFromArgs).
    void Set(ObjectEvent event, const ScriptValues& args);
    // Runs the event's handler as the object's event.
    void Fire(ObjectEvent event);
    const EventHandler& Get(ObjectEvent event) const { return handlers[static_cast<int>(event)]; }
    // Whether the player may take the object.
    bool Takeable() const { return takeable != 0; }
    void SetTakeable(bool on) { takeable = on; }

private:
    EventHandler handlers[static_cast<int>(ObjectEvent::Count)];
    uint8_t takeable = 0;
    Object3D& object;
};
