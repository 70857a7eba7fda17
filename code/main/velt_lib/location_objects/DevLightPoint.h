#pragma once
// The developer's light point (LIGHT_POINT): a point light the light baker adds to the static models.

#include "location_objects/LocationObject.h"
#include "models/BakedLight.h"

class DevLightPoint : public LocationObject {
public:
    void SetPosition(const Vector3& point) override {
        LocationObject::SetPosition(point);
        light.position = point;
    }
    // 0 beyond the range, else a0 + a1 f + a2 f^2 with f = 1 - distance / range, limited to 0..1.
    float FactorAt(float distance) const { return light.FactorAt(distance); }

    PointLight light;
};
