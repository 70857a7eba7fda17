#pragma once
// What a location looks like beyond its geometry: the light colour with the sun light built from it, the
// fog distances, the background colour, the camera's rectangle and the texture group the editor's brush
// works with. The location reaches it through Location::Look(); the location's own operations
// (SetLightColor, SetFog, Enable, ...) fill it.

#include <cstdint>

#include "device_api/RenderDevice.h"
#include "graphics/StandardCamera.h"

// The farthest a location's fog reaches, and the scene camera's far distance outside a location.
inline constexpr int32_t fogMax = 2000;

// The force-alpha levels a location has until its text sets them: "FORCE_ALPHA_LO", "FORCE_ALPHA_HI" (the fade
// alpha of bridge roofs) and "FORCE_ALPHA_VHI".
inline constexpr uint8_t kDefaultForceAlphaLo = 102;
inline constexpr uint8_t kDefaultForceAlphaHi = 34;
inline constexpr uint8_t kDefaultForceAlphaVhi = 17;

// The location switches, on at program start: its update, its drawing and its editor.
extern uint8_t locationUpdateEnabled;
extern uint8_t locationRenderEnabled;
extern uint8_t locationEditorEnabled;
inline void SetLocationUpdateEnabled(bool on) { locationUpdateEnabled = on ? 1 : 0; }
inline void SetLocationRenderEnabled(bool on) { locationRenderEnabled = on ? 1 : 0; }

// Linear fog from distance x startRatio to distance x endFactor, drawn only while startRatio is above 0.
struct LocationFog {
    // Both distances as magnitudes, the end limited to fogMax and the start to the end; a negative value
    // keeps its sign in what is stored (a negative start switches the fog off, distances kept).
    void Set(int32_t newStart, int32_t newEnd);
    bool On() const { return startRatio > 0; }

    int32_t start = -900, end = -1250;
    float startRatio = -0.5f;
    float endFactor = 0.95f;
    float distance = static_cast<float>(fogMax);
};

struct LocationLook {
    uint32_t lightArgb = 0xFFFFFFFF;
    DeviceLight sunLight;  // registered with the light manager by address while the location is current
    LocationFog fog;
    uint32_t bkgColor = 0;
    uint8_t viewChanged = 1;  // what is in view must be worked out again
    CameraArea cameraArea;
    int32_t activeTextureGroup = -1;  // the group's id; -1 none
    int32_t activeTextureBase = 0;
    int32_t brushValue = -1;  // group x 10 + a digit 1..10; -1 none
    int32_t brushGroupBase = 0;

    // Whether the ground pass gathers the squares' layers and draws them a texture at a time (else square by
    // square), and whether the game's frame draws the opaque objects before the ground (else after it): the
    // other ways are comparisons for benchmarks and tests.
    bool groundBatching = true;
    bool objectsBeforeGround = true;
    // The smoke colour, red, green and blue from 0 to 1 (set from 0..255, clamped).
    float smokeColor[3] = {1, 1, 1};
    void SetSmokeColor(int r, int g, int b);
    // The fog's range; what is in view is worked out again.
    void SetFog(int32_t start, int32_t end);
    // The editor's texture brush group: the brush keeps its digit within the new group.
    void SetTextureBrushGroup(int group);
};
