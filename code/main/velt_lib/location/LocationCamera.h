#pragma once
// How the location's standard camera sees the location: its game objects and the editor's current object
// (through the location's view), its camera rectangle (its look) and its switches.

#include "graphics/StandardCamera.h"

class LocationView;
struct LocationLook;

class LocationCamera : public CameraLocation {
public:
    LocationCamera(LocationView& view, LocationLook& look) : view(view), look(look) {}

    GameObject* FindObject(int32_t id) override;
    uint32_t ObjectKind(const GameObject* object) override;
    Vector3 ObjectPosition(const GameObject* object) override;
    void SetCameraChanged() override;
    bool HasCurrentObject() override;
    CameraArea GetCameraArea() override;
    bool EditorEnabled() override;
    bool UpdatesEnabled() override;

private:
    LocationView& view;
    LocationLook& look;
};
