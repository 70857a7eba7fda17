#pragma once
// The light point (LIGHT_POINT): a point light of the location. While its location is current it is a
// light of the light manager (unless dynamicDisable), and the static lighting and the models' baked light
// add it to vertex colours.

#include <string>

#include "device_api/RenderDevice.h"
#include "location_objects/DevObject.h"
#include "models/BakedLight.h"

class DevLightPoint : public DevObject {
public:
    static constexpr uint32_t kDefaultColor = 0x00FFEE99;
    static constexpr float kDefaultRange = 250.0f;
    static constexpr float kAmbientFactor = 0.4f;

    DevLightPoint() : DevObject(kDevLightPoint) { light = {kDefaultColor, kDefaultRange, 0.0f, 1.0f, 0.75f, {}}; }
    // Out of the light manager.
    ~DevLightPoint() override;

    const DevKindInfo& Kind() const override;
    void Write(std::string& text) const override;
    bool ReadProperty(ParconCursor& cursor) override;
    // A loaded light is built and registered at once.
    void ReadProperties(ParconCursor& cursor) override;
    void CopyFrom(const DevObject& other) override;
    // Takes the model's position and applies the light.
    void OnMoved() override;
    // Draws the model in the light's colour when no tint is given.
    bool RenderInsteadOfModel(int pass, uint32_t tint) override;
    const DeviceLight* DynamicLight() const override { return dynamicDisable ? nullptr : &record; }
    const PointLight* StaticLight() const override { return &light; }

    // Rebuilds the record and registers or refreshes it with the location's light manager.
    void ApplyLight();
    void SetColor(uint32_t argb);
    void SetRange(float range);
    void SetDynamicDisable(bool on);
    float FactorAt(float distance) const { return light.FactorAt(distance); }

    PointLight light;    // colour, range, coefficients and position: what the bakers read
    DeviceLight record;  // the render device's record
    bool dynamicDisable = false;

protected:
    DevObject* NewSameKind() const override { return new DevLightPoint; }

private:
    LightManager* Manager() const;
};
