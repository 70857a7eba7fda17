/*
 * Stores one handler per event, indexed by the event's value, and runs it through the object.
 */
#include "objects/ObjectHandlers.h"

#include "objects/Object3D.h"

void ObjectHandlers::Set(ObjectEvent event, const ScriptValues& args) {
    SetHandlerFromArgs(handlers[static_cast<int>(event)], args);
}

void ObjectHandlers::Fire(ObjectEvent event) { object.FireEvent(handlers[static_cast<int>(event)]); }
