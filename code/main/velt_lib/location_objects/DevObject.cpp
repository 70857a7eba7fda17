#include "location_objects/DevObject.h"

#include <algorithm>
#include <cstring>

#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "location/Location.h"
#include "location_objects/DevArea.h"

DevObject::~DevObject() {
    if (pLocation) std::erase(pLocation->devObjects, this);
}

void DevObject::Write(std::string& text) const { text += FormatText("  (id %d)\n", id); }

bool DevObject::ReadProperty(ParconCursor& cursor) {
    const char* key = cursor.ListName();
    if (!key || std::strcmp(key, "id") != 0) return false;
    id = cursor.NextInt(true, 0);
    return true;
}

void DevObject::ReadProperties(ParconCursor& cursor) {
    while (cursor.Next()) {
        if (!cursor.IsList()) continue;
        ParconCursor property(cursor.GetList());
        ReadProperty(property);
    }
}

LocationObject* DevObject::GetModel() const { return pModel; }

Vector3 DevObject::GetPosition() const { return pModel ? pModel->GetPosition() : Vector3(); }

DevObject* CreateDevObject(const char* typeName) {
    if (!typeName) return nullptr;
    if (std::strcmp(typeName, "BASE_OBJECT") == 0) return new DevObject;
    if (std::strcmp(typeName, "POINT") == 0) return new DevPoint;
    if (std::strcmp(typeName, "AREA") == 0) return new DevArea;
    if (std::strcmp(typeName, "AREA_POINT") == 0) return new DevAreaPoint;
    return nullptr;
}

void AddDevObject(Location* location, DevObject* object) {
    if (!location || !object) return;
    if (object->pLocation && object->pLocation != location) std::erase(object->pLocation->devObjects, object);
    object->id = ++location->nextDevObjectId;
    object->pLocation = location;
    if (std::find(location->devObjects.begin(), location->devObjects.end(), object) == location->devObjects.end())
        location->devObjects.push_back(object);
}

DevModel::~DevModel() {
    if (pDevObject) pDevObject->pModel = nullptr;
}

void DevModel::WriteProperties(std::string& text) const {
    LocationModel::WriteProperties(text);
    if (!pDevObject) return;
    text += FormatText(" (devObj %s\n", pDevObject->GetClassName());
    pDevObject->Write(text);
    text += " )\n";
}

bool DevModel::ReadProperty(ParconCursor& cursor, std::vector<DevObject*>* devObjects) {
    const char* key = cursor.ListName();
    if (!key || std::strcmp(key, "devObj") != 0) return LocationModel::ReadProperty(cursor, devObjects);
    if (!Owner()) return false;
    ParconCursor& section = cursor;
    std::unique_ptr<DevObject> object(CreateDevObject(section.NextString(true, "")));
    // A second section replaces the first dev object.
    if (!object) return true;
    if (pDevObject && devObjects) std::erase(*devObjects, pDevObject.get());
    object->pModel = this;
    object->ReadProperties(section);
    if (devObjects) devObjects->push_back(object.get());
    pDevObject = std::move(object);
    return true;
}

LocationObject* DevModel::GetRootObject() {
    LocationObject* model = pDevObject ? pDevObject->GetModel() : nullptr;
    return model ? model : this;
}

void DevModel::CollectParts(std::vector<LocationObject*>& list) {
    if (pDevObject) pDevObject->CollectParts(list);
}
