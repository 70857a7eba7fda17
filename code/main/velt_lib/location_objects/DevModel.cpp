#include "location_objects/DevModel.h"
#include "location_objects/LocationEntries.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "device_api/RenderDevice.h"
#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"

DevModel::~DevModel() {
    DevObject* object = pDevObject;
    pDevObject = nullptr;
    devObject = nullptr;
    if (!object) return;
    object->pModel = nullptr;
    // A dev object a location holds leaves its registry; one no location was given goes with its model.
    Location* where = object->pLocation ? object->pLocation : Owner();
    if (where && where->DevObjects().Find(object->id) == object)
        where->DevObjects().Remove(object, true);
    else if (!object->pLocation)
        delete object;
}

void DevModel::SetDevObject(DevObject* object) {
    pDevObject = object;
    devObject = object;
    if (!object) return;
    object->pModel = this;
    placeWherever = object->IsFreelyPlaced();
}

void DevModel::WriteProperties(std::string& text) const {
    LocationModel::WriteProperties(text);
    if (!pDevObject) return;
    text += FormatText(" (devObj %s\n", pDevObject->GetClassName());
    pDevObject->Write(text);
    text += " )\n";
}

bool DevModel::ReadProperty(ParconCursor& cursor, std::vector<DevObjectView*>* devObjects) {
    const char* key = cursor.ListName();
    if (!key || std::strcmp(key, "devObj") != 0) return LocationModel::ReadProperty(cursor, devObjects);
    if (!Owner()) return false;
    std::unique_ptr<DevObject> object(CreateDevObject(cursor.NextString(true, "")));
    if (!object) return true;
    object->pModel = this;
    object->ReadProperties(cursor);
    // A second section replaces the first dev object, which no one was given yet.
    if (pDevObject && !pDevObject->pLocation) {
        if (devObjects) std::erase(*devObjects, pDevObject);
        pDevObject->pModel = nullptr;
        delete pDevObject;
    }
    SetDevObject(object.release());
    if (devObjects) devObjects->push_back(pDevObject);
    return true;
}

LocationObject* DevModel::GetRootObject() {
    LocationObject* model = pDevObject ? pDevObject->GetModel() : nullptr;
    return model ? model : this;
}

void DevModel::CollectParts(std::vector<LocationObject*>& list) {
    if (pDevObject) pDevObject->CollectParts(list);
}

void DevModel::Render(int pass, uint32_t tint) {
    if (pDevObject) {
        pDevObject->RenderBeforeModel(pass, tint);
        if (pDevObject->RenderInsteadOfModel(pass, tint)) return;
    }
    LocationModel::Render(pass, tint);
}

void DevModel::RenderOverlay() {
    if (pDevObject) pDevObject->DrawLabel();
}

void DevModel::Tick() {
    LocationModel::Tick();
    // Without a device there is no screen to place the label on.
    if (!inView || !renderDevice) return;
    Vector3 point = GetPosition(), screen;
    WorldToScreen(&point, &screen);
    labelPoint = {screen.x, static_cast<float>(renderDevice->height) - screen.y, 0};
}

void DevModel::ShowProperties() {
    if (pDevObject) pDevObject->ShowProperties();
}

void DevModel::Detach() {
    LocationModel::Detach();
    if (pDevObject) pDevObject->OnDetach();
}

int DevModel::SelectionState() const {
    return pDevObject ? pDevObject->GetSelectionState() : LocationModel::SelectionState();
}

void DevModel::SetPosition(const Vector3& point) {
    LocationModel::SetPosition(point);
    UpdateCells();
    if (pDevObject) pDevObject->OnMoved();
}

void DevModel::SetDirection(const Vector3& direction) {
    LocationModel::SetDirection(direction);
    OnTransformChanged();
    UpdateCells();
    if (pDevObject && !refreshing) pDevObject->OnRotated();
}

bool DevModel::GetCoveredCells(int column, int row, std::vector<CoveredCell>& cells, bool /*ignoreRules*/,
                               bool /*fill*/) {
    return pDevObject ? pDevObject->GetCoveredCells(column, row, cells) : true;
}

void DevModel::Refresh(int /*keepLighting*/, const LocationState* state, bool skip) {
    // The refresh turns the model to the direction it has, tilted: no turn of the dev object's (an area's
    // corners stay where they were read).
    refreshing = true;
    LocationModel::Refresh(0, state, skip);
    refreshing = false;
    if (pDevObject) pDevObject->Refresh(state, skip);
}

std::unique_ptr<S_OBJ> DevModel::NewStateRecord() const {
    // What a developer model keeps is its developer object's (a sound point's, a teleport's); the others keep
    // nothing.
    return pDevObject ? pDevObject->NewStateRecord() : nullptr;
}

void DevModel::SaveState(S_OBJ& record) const {
    LocationModel::SaveState(record);
    if (pDevObject) pDevObject->SaveState(record);
}

void DevModel::RestoreState(const S_OBJ& record) {
    LocationModel::RestoreState(record);
    if (pDevObject) pDevObject->RestoreState(record);
}

DevModel* DevModel::Duplicate() const {
    auto* copy = new DevModel;
    copy->CopyFromSameClass(*this);
    return copy;
}

void DevModel::CopyFromSameClass(const LocationObject& other) {
    const auto* source = dynamic_cast<const DevModel*>(&other);
    if (!source || source == this) return;
    LocationModel::CopyFromSameClass(other);
    Location* where =
        source->pDevObject && source->pDevObject->pLocation ? source->pDevObject->pLocation : source->Owner();
    SetLocation(where);
    // In the location before its dev object's first update, which files the model.
    if (where && !locationId.Value()) AddPlacedObject(where, this);
    if (!source->pDevObject || pDevObject) return;
    DevObject* object = source->pDevObject->Clone();
    SetDevObject(object);
    object->pLocation = where;
    object->EnsureUniqueName();
    object->Update();
    if (where) where->DevObjects().Add(object);
}
