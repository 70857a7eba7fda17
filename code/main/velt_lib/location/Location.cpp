#include "location/Location.h"

#include "objects/GameObject.h"

Location* currentLocation = nullptr;
GoList* goList = nullptr;

Location::Location() : goList(std::make_unique<GoList>()) { goList->location = this; }

Location::~Location() {
    if (currentLocation == this) SetCurrentLocation(nullptr);
    // The objects go first: their unloads still reach the location.
    goList->Clear();
}

void Location::DetachGameObject(GameObject* object) {
    if (!object) return;
    if (currentObject == object) currentObject = nullptr;
    object->location = nullptr;
}

void Location::Update(bool paused) { goList->UpdateAll(paused); }

void SetCurrentLocation(Location* location) {
    currentLocation = location;
    goList = location ? location->goList.get() : nullptr;
}
