#pragma once
// Developer objects: named points, teleports, areas, light points... placed by level designers. Each is shown
// by a developer model (a placed model with class flag 0x10), whose name and position are the object's; the
// location keeps them in its developer-object list. First form: kinds, the model and the position.

#include "location/DevObjectView.h"

class LocationObject;

class DevObject : public DevObjectView {
public:
    explicit DevObject(uint32_t kind = 0) { kindFlags = kind; }

    Vector3 GetPosition() const override;
    const char* GetName() const override;

    LocationObject* pModel = nullptr;  // the developer model showing it
};
