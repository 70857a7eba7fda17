#pragma once
// The dev model (DEV_MODEL): the placed model that shows, places and saves one developer object. In the
// location text the dev object is the "devObj" section of its dev model's "obj" entry. Once given to the
// location (Location::AddDevObject) the dev object is the location's; until then the model holds it.

#include <string>
#include <vector>

#include "location_objects/DevObject.h"
#include "location_objects/LocationModel.h"

class DevModel : public LocationModel {
public:
    DevModel() {
        classFlags |= kLocationClassDevModel;
        fadeAlpha = 255;
        castShadow = false;
    }
    ~DevModel() override;

    const char* GetClassName() const override { return "DEV_MODEL"; }
    void WriteProperties(std::string& text) const override;
    bool ReadProperty(ParconCursor& cursor, std::vector<DevObjectView*>* devObjects) override;
    LocationObject* GetRootObject() override;
    void CollectParts(std::vector<LocationObject*>& list) override;
    // Shows the dev object (linked both ways).
    void SetDevObject(DevObject* object);

    DevObject* pDevObject = nullptr;  // the same object as devObject, as a dev object
};
