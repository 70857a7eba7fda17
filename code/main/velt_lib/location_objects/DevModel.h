#pragma once
// The dev model (DEV_MODEL): the placed model that shows, places and saves one developer object. In the
// location text the dev object is the "devObj" section of its dev model's "obj" entry. Once given to the
// location (Location::AddDevObject) the dev object is the location's; until then the model holds it. The
// model hands most of its decisions to the object.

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
        placeWherever = true;
    }
    // The dev object leaves the location's registry and is deleted with its model.
    ~DevModel() override;

    const char* GetClassName() const override { return "DEV_MODEL"; }
    void WriteProperties(std::string& text) const override;
    bool ReadProperty(ParconCursor& cursor, std::vector<DevObjectView*>* devObjects) override;
    LocationObject* GetRootObject() override;
    void CollectParts(std::vector<LocationObject*>& list) override;
    // Shows the dev object (linked both ways).
    void SetDevObject(DevObject* object);

    void Render(int pass, uint32_t tint) override;
    void RenderOverlay() override;
    // The model's tick, then the label's screen point (y counted from the bottom) while visible.
    void Tick() override;
    void ShowProperties() override;
    void Detach() override;
    int SelectionState() const override;
    void SetPosition(const Vector3& point) override;
    void SetDirection(const Vector3& direction) override;
    bool GetCoveredCells(int column, int row, std::vector<CoveredCell>& cells, bool ignoreRules = false,
                         bool fill = false) override;
    bool ClearsPath() const override { return pDevObject && pDevObject->ClearsPath(); }
    bool ClearsUpperPath() const override { return pDevObject && pDevObject->ClearsUpperPath(); }
    // The model's refresh with its own light, then the dev object's.
    void Refresh(int keepLighting, const LocationState* state = nullptr, bool skip = false) override;
    bool refreshing = false;  // while its refresh runs
    bool HasState() const override { return LocationModel::HasState() || pDevObject; }
    std::unique_ptr<S_OBJ> NewStateRecord() const override;
    void SaveState(S_OBJ& record) const override;
    void RestoreState(const S_OBJ& record) override;
    // The editor's copy: the model as it is and a clone of the dev object with a name of its own, added to
    // the dev object's location (else the model's).
    DevModel* Duplicate() const override;
    // From another dev model: the model's copy, then, unless this one shows a dev object already, a clone of
    // the other's with a name of its own, registered in that location.
    void CopyFromSameClass(const LocationObject& other) override;

    DevObject* pDevObject = nullptr;  // the same object as devObject, as a dev object
    Vector3 labelPoint;               // screen pixels, y from the bottom
};
