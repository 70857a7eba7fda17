/*
 * Answers the standard camera's queries by forwarding them to the location's view, look and global
 * switches, keeping no copies, so each answer is current.
 */
#include "location/LocationCamera.h"

#include "location/LocationLook.h"
#include "objects/GameObject.h"
#include "objects/GoList.h"
#include "objects/LocationView.h"

GameObject* LocationCamera::FindObject(int32_t id) {
    // Zero and negative ids, such as a tracedId of -1, skip the lookup.
    if (id <= 0) return nullptr;
    return view.Objects()->Get(GameObjectId(id));
}

uint32_t LocationCamera::ObjectKind(const GameObject* object) { return object ? object->kind : 0; }

Vector3 LocationCamera::ObjectPosition(const GameObject* object) { return object ? object->GetPosition() : Vector3(); }

void LocationCamera::SetCameraChanged() { look.viewChanged = 1; }

bool LocationCamera::HasCurrentObject() { return view.CurrentObject() != nullptr; }

// While the editor is on, the look's rectangle is ignored for a default one.
CameraArea LocationCamera::GetCameraArea() { return locationEditorEnabled ? CameraArea{} : look.cameraArea; }

bool LocationCamera::EditorEnabled() { return locationEditorEnabled != 0; }

bool LocationCamera::UpdatesEnabled() { return locationUpdateEnabled != 0; }
