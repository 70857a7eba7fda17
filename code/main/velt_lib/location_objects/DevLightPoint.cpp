/*
 * Keeps a point light in two forms: the light's own values, which are edited, saved and copied,
 * and a record built from them for the light manager. Setters and moves store a value first, then
 * ApplyLight rebuilds the record and registers or refreshes it. The manager is reached through
 * pLocation, so without a location only the record is filled.
 */
#include "location_objects/DevLightPoint.h"

#include <cstring>

#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "graphics/Lights.h"
#include "location_objects/LocationModel.h"

DevLightPoint::~DevLightPoint() {
    if (LightManager* lights = Manager()) lights->Remove(&record);
}

LightManager* DevLightPoint::Manager() const { return pLocation ? pLocation->ObjectLighting().Manager() : nullptr; }

void DevLightPoint::Write(std::string& text) const {
    DevObject::Write(text);
    text += FormatText("  (color %d %d %d)\n", static_cast<int>((light.colour >> 16) & 255),
                       static_cast<int>((light.colour >> 8) & 255), static_cast<int>(light.colour & 255));
    text += FormatText("  (range %.3f)\n", static_cast<double>(light.range));
    text += FormatText("  (dynamicDisable %d)\n", dynamicDisable ? 1 : 0);
}

bool DevLightPoint::ReadProperty(ParconCursor& cursor) {
    // Values are only stored here; ReadProperties applies them once the whole section is read.
    const char* key = cursor.ListName();
    if (key && std::strcmp(key, "color") == 0) {
        const uint32_t r = static_cast<uint32_t>(cursor.NextInt(true, 0)) & 255;
        const uint32_t g = static_cast<uint32_t>(cursor.NextInt(true, 0)) & 255;
        const uint32_t b = static_cast<uint32_t>(cursor.NextInt(true, 0)) & 255;
        // Each channel is cut to its low byte, so 256 reads as 0, and alpha is set to full: 255
        // 238 153 gives 0xFFFFEE99.
        light.colour = 0xFF000000u + r * 65536u + g * 256u + b;
        return true;
    }
    if (key && std::strcmp(key, "range") == 0) {
        light.range = cursor.NextFloat(true, kDefaultRange);
        return true;
    }
    if (key && std::strcmp(key, "dynamicDisable") == 0) {
        dynamicDisable = cursor.NextInt(true, 0) != 0;
        return true;
    }
    return DevObject::ReadProperty(cursor);
}

void DevLightPoint::ReadProperties(ParconCursor& cursor) {
    DevObject::ReadProperties(cursor);
    OnMoved();
}

void DevLightPoint::CopyFrom(const DevObject& other) {
    DevObject::CopyFrom(other);
    const auto* point = dynamic_cast<const DevLightPoint*>(&other);
    if (!point) return;
    // The copy keeps its own position, since the light sits where its own model stands. The record
    // is not rebuilt here.
    const Vector3 position = light.position;
    light = point->light;
    light.position = position;
    dynamicDisable = point->dynamicDisable;
}

void DevLightPoint::OnMoved() {
    light.position = GetPosition();
    ApplyLight();
}

void DevLightPoint::ApplyLight() {
    // Filled even while disabled, so SetDynamicDisable can register the record later without
    // rebuilding it.
    FillPointLight(&record, light.position, light.colour, light.range, light.a0, light.a1, light.a2, kAmbientFactor);
    LightManager* lights = Manager();
    if (dynamicDisable || !lights) return;
    if (!lights->Add(&record, 0)) lights->Update(&record);
}

void DevLightPoint::SetColor(uint32_t argb) {
    light.colour = argb;
    ApplyLight();
}

void DevLightPoint::SetRange(float range) {
    light.range = range;
    ApplyLight();
}

void DevLightPoint::SetDynamicDisable(bool on) {
    dynamicDisable = on;
    LightManager* lights = Manager();
    if (!lights) return;
    if (on)
        lights->Remove(&record);
    else if (!lights->Add(&record, 0))
        lights->Update(&record);
}

bool DevLightPoint::RenderInsteadOfModel(int pass, uint32_t tint) {
    auto* model = dynamic_cast<LocationModel*>(pModel);
    // The qualified call matters: a virtual Render would enter DevModel::Render, which calls this
    // method again without end.
    if (model) model->LocationModel::Render(pass, tint ? tint : light.colour);
    return true;
}
