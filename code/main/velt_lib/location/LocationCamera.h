#pragma once
// How the location's standard camera sees the location: its game objects, its camera rectangle and its
// switches.

#include "graphics/StandardCamera.h"

class Location;

class LocationCamera : public CameraLocation {
public:
    explicit LocationCamera(Location& location) : location(location) {}

    GameObject* FindObject(int32_t id) override;
    uint32_t ObjectKind(const GameObject* object) override;
    Vector3 ObjectPosition(const GameObject* object) override;
    void SetCameraChanged() override;
    bool HasCurrentObject() override;
    CameraArea GetCameraArea() override;
    bool EditorEnabled() override;
    bool UpdatesEnabled() override;

private:
    Location& location;
};
