#pragma once
// The camera model (CAMERA_MODEL): a placed model scripts put into a location to stand for a camera
// position. It is drawn highlighted while active, and a click on it in the editor calls the script function
// the scripts chose. The location files do not keep it: scripts make it again.

#include <string>

#include "location_objects/LocationModel.h"
#include "objects/Object.h"

class CameraModel : public LocationModel {
public:
    static constexpr float kDefaultSize = 12.0f;
    static constexpr uint32_t kActiveTint = 0xFF00FF00;

    CameraModel() { classFlags |= kLocationClassCamera; }

    const char* GetClassName() const override { return "CAMERA_MODEL"; }
    // Highlighted while active: the tint's alpha and green at full.
    void Render(int pass, uint32_t tint) override;
    // Never scaled by the editor's keys.
    void EditScale(int /*flags*/) override {}

    void SetClickEvent(const char* functionName) { clickFunction.SetName(functionName); }
    // Calls the click function with the model's id; false without one or when the scripts do not define it.
    bool FireClickEvent();

    GuiHandler clickFunction;
    bool active = false;
};

// A new camera model of the model file in the location, its part scaled by size (a uniform scale).
CameraModel* LoadCameraModel(Location* location, const char* modelFile, float size);
