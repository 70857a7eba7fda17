#include "location_objects/DevObject.h"

#include <cstring>

#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "location_objects/DevArea.h"
#include "location_objects/DevModel.h"
#include "location_objects/LocationObject.h"

DevObject::~DevObject() {
    if (auto* model = dynamic_cast<DevModel*>(pModel); model && model->pDevObject == this) {
        model->pDevObject = nullptr;
        model->devObject = nullptr;
    }
}

Vector3 DevObject::GetPosition() const { return pModel ? pModel->GetPosition() : Vector3{}; }

const char* DevObject::GetName() const { return pModel ? pModel->name.c_str() : nullptr; }

void DevObject::SetName(const char* name) {
    if (pModel) pModel->SetName(name);
}

void DevObject::Write(std::string& text) const { text += FormatText("  (id %d)\n", id.Value()); }

bool DevObject::ReadProperty(ParconCursor& cursor) {
    const char* key = cursor.ListName();
    if (!key || std::strcmp(key, "id") != 0) return false;
    id = DevObjectId{cursor.NextInt(true, 0)};
    return true;
}

void DevObject::ReadProperties(ParconCursor& cursor) {
    while (cursor.Next()) {
        if (!cursor.IsList()) continue;
        ParconCursor property(cursor.GetList());
        ReadProperty(property);
    }
}

DevObject* CreateDevObject(const char* typeName) {
    if (!typeName) return nullptr;
    if (std::strcmp(typeName, "BASE_OBJECT") == 0) return new DevObject;
    if (std::strcmp(typeName, "POINT") == 0) return new DevPoint;
    if (std::strcmp(typeName, "AREA") == 0) return new DevArea;
    if (std::strcmp(typeName, "AREA_POINT") == 0) return new DevAreaPoint;
    return nullptr;
}
