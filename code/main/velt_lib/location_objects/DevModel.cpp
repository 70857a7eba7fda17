#include "location_objects/DevModel.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/Parcon.h"
#include "foundation/Paths.h"

DevModel::~DevModel() {
    if (!pDevObject) return;
    pDevObject->pModel = nullptr;
    // A dev object the location was given is the location's; one it never had goes with its model.
    if (!pDevObject->pLocation) delete pDevObject;
    pDevObject = nullptr;
    devObject = nullptr;
}

void DevModel::SetDevObject(DevObject* object) {
    pDevObject = object;
    devObject = object;
    if (object) object->pModel = this;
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
        delete pDevObject;
    }
    pDevObject = object.release();
    devObject = pDevObject;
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
