/*
 * Switches device lighting as a location's objects are drawn, going by each object's family flags
 * and the last ones seen, and asks the same light manager for light directions.
 */
#include "location/ObjectLights.h"

#include "device_api/RenderDevice.h"
#include "graphics/DisplayMode.h"
#include "graphics/Lights.h"
#include "objects/SceneObject.h"

void ObjectLights::Apply(SceneObject* object) {
    RenderDevice* device = renderDevice;
    if (!object || !manager) {
        if (device) device->SetRenderState(kRsLighting, 0);
        // Zero makes the next object with any family flag set the device state again.
        lastFamily = 0;
        return;
    }
    if (object->familyFlags != lastFamily) {
        lastFamily = object->familyFlags;
        bool on = (object->familyFlags & kFamilyGameObject) != 0;
        if (device) device->SetRenderState(kRsLighting, on ? 1 : 0);
        if (!on) return;
    }
    object->SelectLights(manager);
}

Vector3 ObjectLights::DirectionAt(const Vector3& point, const Vector3& sun) const {
    if (!manager) return sun;
    Vector3 out;
    manager->ComputeObjectLight(point, &out);
    return out;
}
