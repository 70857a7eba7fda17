#include "location/LocationCamera.h"

#include "location/Location.h"
#include "objects/GameObject.h"

GameObject* LocationCamera::FindObject(int32_t id) {
    if (id <= 0) return nullptr;
    return location.Objects()->Get(GameObjectId(id));
}

uint32_t LocationCamera::ObjectKind(const GameObject* object) { return object ? object->kind : 0; }

Vector3 LocationCamera::ObjectPosition(const GameObject* object) { return object ? object->GetPosition() : Vector3(); }

void LocationCamera::SetCameraChanged() { location.Look().viewChanged = 1; }

bool LocationCamera::HasCurrentObject() { return location.CurrentObject() != nullptr; }

CameraArea LocationCamera::GetCameraArea() { return locationEditorEnabled ? CameraArea{} : location.Look().cameraArea; }

bool LocationCamera::EditorEnabled() { return locationEditorEnabled != 0; }

bool LocationCamera::UpdatesEnabled() { return locationUpdateEnabled != 0; }
