#pragma once
// The scene's dynamic lights. The lights themselves are device light records owned by whatever creates
// them (the location's sun and light points, light effects, lights carried by moving objects) and known by
// their address. The light manager registers them with the render device under stable hardware indices,
// enables the nearest few for each drawn object, lights static geometry in software through its vertex
// colours, and carries the switch that turns dynamic lights off.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Math3D.h"
#include "device_api/RenderDevice.h"

// The engine's distance attenuation of a point light, 0..1: 0 beyond the range, else a0 + a1 f + a2 f^2
// with f = 1 - distance / range. A light without a positive range lights nothing.
float PointLightFactor(float a0, float a1, float a2, float range, float distance);

// Builds a point-light record: diffuse from the packed colour, ambient that times ambientFactor, and the
// attenuation coefficients scaled so that the device measures distance in units of range / 2.3.
void FillPointLight(DeviceLight* out, const Vector3& position, uint32_t argb, float range, float a0, float a1, float a2,
                    float ambientFactor);

enum LightFlags : int32_t {
    kLightFlagDirectional = 1,  // its distance always counts as 0
    kLightFlagDynamic = 2,      // also lights vertices in software; off while dynamic lights are off
    kLightFlagDisabled = 4,
};

struct LightRecord {
    const DeviceLight* pLight = nullptr;  // the owner's record
    int32_t index = 0;                    // hardware light index
    int32_t flags = 0;                    // LightFlags
    float distance = 1e30f;               // measured by the last selection
    Vector3 dir;                          // working values of ComputeObjectLight
    float weight = 0;
    float att0 = 0, att1 = 0, att2 = 0;  // attenuation scaled by the range at registration
    Vector3 pos;                         // position at Add or Update
    uint32_t color = 0;                  // packed diffuse colour at Add or Update
};

class LightManager {
public:
    static constexpr int kMaxActive = 8;
    static constexpr int kMaxCandidates = 24;

    LightManager() = default;
    ~LightManager() { Clear(); }
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // Forgets every light and takes the device's light count (at most 8) as every cap, then sets the
    // lighting render states and the white material the engine draws lit geometry with.
    void Reset();
    // After a change of the display mode: forgets every light and sets the lighting states again, as Reset
    // does, but keeps the caps the game set (within the device's light count).
    void FollowNewDevice();
    void SetActiveCap(int n);
    void SetMaxLights(int withDynamic, int withoutDynamic);
    void Clear();

    // Registers the light (flags: LightFlags) and hands it to the device; null when it is registered already.
    LightRecord* Add(const DeviceLight* pLight, int32_t flags);
    void Remove(const DeviceLight* pLight);
    // Takes the light's position and colour again and sends it to the device again.
    void Update(const DeviceLight* pLight);
    // Shows at the next selection.
    void SetEnabled(const DeviceLight* pLight, bool on);

    // Enables the nearest lights (at most wanted and the cap) whose range reaches the sphere; answers how many.
    int SelectNear(const Vector3& point, float radius, int wanted);
    void DisableActive();
    // The blended direction of the light falling on the point (the way it travels); (0, 0, 0) without lights.
    Vector3 ComputeObjectLight(const Vector3& point, Vector3* out);

    // Chooses the software lights for geometry near the point, nearest first; answers how many.
    int CollectSoftwareLights(const Vector3& point, float radius, int max);
    void ClearSoftwareLights();
    // The colour raised towards the chosen software lights; channels are never lowered.
    uint32_t TintColor(const Vector3& point, uint32_t argb) const;

    void EnableDynamic(bool on);

    // Read-only views for the code that draws and for tests.
    int NumLights() const { return static_cast<int>(lights.size()); }
    const LightRecord* Find(const DeviceLight* pLight) const;
    int NumActive() const { return numActive; }
    const LightRecord* Active(int i) const { return active[i]; }
    int MaxActive() const { return maxActive; }
    bool DynamicOff() const { return dynamicOff; }
    const std::vector<LightRecord*>& NearSoftLights() const { return nearSoftLights; }

private:
    int FindPosition(const DeviceLight* pLight) const;
    // The cap of the dynamic switch's setting: with dynamic lights on or off.
    void TakeDynamicCap() { SetActiveCap(dynamicOff ? maxWithoutDynamic : maxWithDynamic); }
    // Measures the record's distance and keeps it as a candidate when its range reaches the sphere; false
    // once the candidate list is full.
    bool TakeCandidate(LightRecord* record, const Vector3& point, float radius, int* count);
    void SortCandidates(int count);

    int maxWithDynamic = 0, maxWithoutDynamic = 0;
    std::vector<std::unique_ptr<LightRecord>> lights;  // sorted by index
    std::vector<LightRecord*> softLights;              // the dynamic ones, in the order added
    std::vector<LightRecord*> nearSoftLights;          // chosen by the last CollectSoftwareLights
    int maxActive = 0;
    int numActive = 0;
    LightRecord* active[kMaxActive] = {};
    LightRecord* candidates[kMaxCandidates] = {};
    bool dynamicOff = false;
};

// The game's light manager.
extern LightManager lightManager;
