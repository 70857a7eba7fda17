// A location's light, water and fog colours, its switches, its camera rectangle and its brush's texture
// group.

#include "location/LocationLook.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "graphics/DisplayMode.h"
#include "graphics/Lights.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location/PlacedObject.h"
#include "script/ScreenFunctions.h"

uint8_t locationUpdateEnabled = 1;
uint8_t locationRenderEnabled = 1;
uint8_t locationEditorEnabled = 1;

// Signs act as switches while the sizes are kept. Set(-900, -1250) stores distance 1250 and a
// ratio of 900 / 1250 = 0.72, then negates: startRatio -0.72, endFactor -1, start -900, end -1250.
// On() is then false, yet the distance can still be read.
void LocationFog::Set(int32_t newStart, int32_t newEnd) {
    // Magnitudes in 64 bits: the most negative int has none in 32.
    const int64_t e = std::min<int64_t>(std::llabs(newEnd), fogMax);
    // The start is capped by the end that is already capped, so the ratio stays within 1:
    // Set(3000, 2500) gives 2000 and 2000.
    const int64_t s = std::min<int64_t>(std::llabs(newStart), e);
    end = static_cast<int32_t>(e);
    start = static_cast<int32_t>(s);
    distance = static_cast<float>(e);
    endFactor = 1.0f;
    // An end of 0 leaves no ratio: the fog is off.
    startRatio = e > 0 ? static_cast<float>(s) / static_cast<float>(e) : 0.0f;
    if (newStart < 0) {
        startRatio = -startRatio;
        start = -start;
    }
    if (newEnd < 0) {
        endFactor = -endFactor;
        end = -end;
    }
}

// One colour drives four things in turn: the sun light, the ambient light, the water and the
// placed objects. The alpha byte is stored in lightArgb but takes no part in the light.
void Location::SetLightColor(uint32_t argb) {
    look.lightArgb = argb;
    const uint32_t rgb[3] = {argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF};
    lightColor = {static_cast<float>(rgb[0]) / 255.0f, static_cast<float>(rgb[1]) / 255.0f,
                  static_cast<float>(rgb[2]) / 255.0f};

    DeviceLight& sun = look.sunLight;
    // The light is overwritten in place, never replaced by another object, because the light
    // manager knows it by its address.
    sun = DeviceLight{};
    sun.type = kLightDirectional;
    sun.diffuse = {lightColor.x, lightColor.y, lightColor.z, 1.0f};
    sun.direction = lightDir;
    // The square root of the largest float: a range that can still be squared without overflowing.
    sun.range = std::sqrt(std::numeric_limits<float>::max());
    sun.attenuation0 = 1.0f;
    if (LightManager* lights = objectLights.Manager()) lights->Update(&sun);

    uint32_t ambient = 0xFF000000u;
    // Each channel is cut to 55 percent and truncated, then shifted to its place by 16, 8 or 0
    // bits. White (255) gives 140, so the ambient colour is 0xFF8C8C8C.
    for (int i = 0; i < 3; ++i) ambient |= static_cast<uint32_t>(static_cast<float>(rgb[i]) * 0.55f) << (16 - 8 * i);
    SetAmbientColor(ambient);
    if (renderDevice) renderDevice->SetRenderState(kRsAmbient, ambient);

    // The water follows the light.
    water.SetWaterColor(water.waterColor[0], water.waterColor[1], water.waterColor[2]);
    ApplyColoursToObjects();
}

void LocationLook::SetFog(int32_t start, int32_t end) {
    fog.Set(start, end);
    viewChanged = 1;
}

void LocationLook::SetSmokeColor(int r, int g, int b) {
    const int rgb[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) smokeColor[i] = static_cast<float>(std::clamp(rgb[i], 0, 255)) / 255.0f;
}

// The manager is attached and cleared first, and the sun is added before SetLightColor, which
// updates it through that same manager. Without a manager nothing is lit, and SetLightColor is not
// run here.
void Location::SetupLights() {
    objectLights.SetManager(locationHooks.lightManager ? locationHooks.lightManager() : nullptr);
    LightManager* pLightManager = objectLights.Manager();
    if (!pLightManager) return;
    pLightManager->Clear();
    pLightManager->Add(&look.sunLight, kLightFlagDirectional);
    SetLightColor(look.lightArgb);
    std::vector<DevObjectView*> lights;
    devObjects.Collect(kDevLightPoint, lights);
    for (const DevObjectView* point : lights)
        if (const DeviceLight* light = point->DynamicLight()) pLightManager->Add(light, 0);
    for (PlacedObject* object : placed.objects) object->UpdateLight();
}

void Location::ReleaseLights() {
    LightManager* pLightManager = objectLights.Manager();
    if (!pLightManager) return;
    // Cleared before it is let go, since it holds the address of this location's sun.
    pLightManager->Clear();
    objectLights.SetManager(nullptr);
}

void Location::ApplyColoursToObjects() {
    for (PlacedObject* object : placed.objects) object->ApplyColours();
}

void Location::Enable(bool on) {
    SetLocationUpdateEnabled(on);
    SetLocationRenderEnabled(on);
    camera.inputEnabled = on;
    look.viewChanged = 1;
}

void Location::EnableEditor(bool on) {
    locationEditorEnabled = on ? 1 : 0;
    // A walk steered by the held button does not carry into or out of the editor.
    ++editorSwitches;
    // Reads locationEditorEnabled, so it has to follow the switch above.
    UpdateCameraLimits();
    for (PlacedObject* object : placed.objects) object->SetEditorMode(on);
    for (PlacedObject* object : placed.devModels) object->SetEditorMode(on);
    if (WalkingPath* path = Editor().EditedPath(); path && editedPathHooks.reset) editedPathHooks.reset(*path);
}

void Location::UpdateCameraLimits() {
    // The default area is put back first and stays in force in the editor, or when either edge
    // point is missing or is not a point.
    look.cameraArea = CameraArea{};
    if (locationEditorEnabled) return;
    const DevObjectView* edges[2] = {devObjects.FindByName("_edge_0"), devObjects.FindByName("_edge_1")};
    for (const DevObjectView* edge : edges)
        if (!edge || !(edge->kindFlags & kDevPoint)) return;
    const Vector3 a = edges[0]->GetPosition(), b = edges[1]->GetPosition();
    // The two points may be any opposite corners: (10, 50) and (40, 20) give the rectangle 10, 20
    // to 40, 50.
    look.cameraArea = {std::min(a.x, b.x), std::min(a.z, b.z), std::max(a.x, b.x), std::max(a.z, b.z)};
}

void Location::SetActiveGroupTexture(int id) {
    if (!tileTables.textureGroups.Find(id)) return;
    look.activeTextureGroup = id;
    look.activeTextureBase = id * 10;
}

void LocationLook::SetTextureBrushGroup(int group) {
    brushGroupBase = group * 10;
    if (brushValue < 0) return;
    // Digits run from 1 to 10, so a multiple of ten is the tenth texture of the group before: 30
    // is group 2, digit 10, and moving it to group 5 gives 60, not 50.
    const int digit = brushValue % 10 == 0 ? 10 : brushValue % 10;
    brushValue = group * 10 + digit;
}

void Location::UpdateMapVisibility() {
    if (!grid.Rects().empty()) grid.TerrainTree()->CullForMap();
    for (PlacedObject* object : placed.objects) {
        const bool before = object->inView;
        // The cheap tests come first: a hidden object, or one without a shown icon, never reaches
        // the visibility test. Its effect on inView is undone on the next line, so the map leaves
        // the scene's own answer alone.
        object->mapVisible = !object->hidden && object->mapIcon.IsShown() && object->UpdateVisibility() ? 1 : 0;
        object->inView = before;
    }
}

void Location::DrawMapIcons() {
    if (renderDevice) {
        // With depth ignored and not written, the order of drawing decides what covers what:
        // terrain, then placed objects' icons, then the game objects' icons.
        renderDevice->SetRenderState(kRsZFunc, kCmpAlways);
        renderDevice->SetRenderState(kRsZWriteEnable, 0);
        renderDevice->SetRenderState(kRsCullMode, kCullNone);
    }
    if (!grid.Rects().empty()) grid.TerrainTree()->RenderSecondPass();
    for (PlacedObject* object : placed.objects)
        if (object->mapVisible) object->mapIcon.Draw();
    goList->DrawMapIcons();
}
