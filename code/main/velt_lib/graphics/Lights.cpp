/*
 * Keeps the registered lights and chooses which of them affect an object or a ground point. Add
 * gives each light a device index and a record; dynamic ones also go on the softLights list. For
 * device lighting, SelectNear switches on the nearest lights, and ComputeObjectLight then blends
 * that active set into one direction. For lighting in software, CollectSoftwareLights fills
 * nearSoftLights, which TintColor reads until it is cleared. Both selections share the candidates
 * array and the distance field of the records, so each result is copied out before the next
 * selection.
 */
#include "graphics/Lights.h"

#include <algorithm>

#include "foundation/Angles.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"

LightManager lightManager;

namespace {

// The attenuation coefficients of a light record count distance in units of range / 2.3.
constexpr float kRangeUnits = 2.3f;

// At most 8, and no more than the device can switch on at once; 8 before there is a device.
int DeviceLightLimit() {
    if (!renderDevice) return LightManager::kMaxActive;
    return static_cast<int>(std::min<uint32_t>(renderDevice->maxActiveLights, LightManager::kMaxActive));
}

// Vertex colours supply diffuse and specular, the material supplies ambient and emissive. With the
// global ambient at 0, ambient light comes only from the lights themselves.
void ResetLightingStates() {
    RenderDevice* d = renderDevice;
    if (!d) return;
    d->SetRenderState(kRsColorVertex, 1);
    d->SetRenderState(kRsDiffuseMaterialSource, kMaterialSourceColor1);
    d->SetRenderState(kRsSpecularMaterialSource, kMaterialSourceColor2);
    d->SetRenderState(kRsAmbientMaterialSource, kMaterialSourceMaterial);
    d->SetRenderState(kRsEmissiveMaterialSource, kMaterialSourceMaterial);
    DeviceMaterial material;
    material.diffuse = {1, 1, 1, 1};
    material.ambient = {1, 1, 1, 1};
    material.specular = {0, 0, 0, 1};
    material.emissive = {0, 0, 0, 1};
    material.power = 0;
    d->SetMaterial(&material);
    d->SetRenderState(kRsAmbient, 0);
}

float Brightness(const DeviceLight& light) { return light.diffuse.r + light.diffuse.g + light.diffuse.b; }

}  // namespace

// Works on closeness, 1 at the light and 0 at its range, and limits the result to 0..1. With a0 0,
// a1 1, a2 1, range 100 and distance 50, closeness is 0.5 and the factor 0.5 + 0.25 = 0.75.
float PointLightFactor(float a0, float a1, float a2, float range, float distance) {
    if (distance > range) return 0;
    if (!(range > 0)) return 0;  // no reach: also keeps 0 / 0 out
    float f = 1 - distance / range;
    float v = a0 + a1 * f + a2 * f * f;
    // Written as a negated test so that a NaN also gives 0.
    if (!(v > 0)) return 0;
    return v > 1 ? 1 : v;
}

void FillPointLight(DeviceLight* out, const Vector3& position, uint32_t argb, float range, float a0, float a1, float a2,
                    float ambientFactor) {
    *out = DeviceLight{};
    out->type = kLightPoint;
    out->diffuse = {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                    static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
    out->ambient = {out->diffuse.r * ambientFactor, out->diffuse.g * ambientFactor, out->diffuse.b * ambientFactor,
                    out->diffuse.a * ambientFactor};
    out->position = position;
    out->range = range;
    // Turns the coefficients into per-world-unit ones; Add reverses this. For range 230, e is
    // 0.01, so a1 is stored times 0.01 and a2 times 0.0001. The range must not be 0.
    float e = kRangeUnits / range;
    out->attenuation0 = a0;
    out->attenuation1 = a1 * e;
    out->attenuation2 = a2 * e * e;
}

// Sets all three caps to the device limit, dropping what SetMaxLights chose; FollowNewDevice does
// not assign the two maxima itself.
void LightManager::Reset() {
    Clear();
    int n = DeviceLightLimit();
    maxActive = maxWithDynamic = maxWithoutDynamic = n;
    ResetLightingStates();
}

void LightManager::FollowNewDevice() {
    Clear();
    TakeDynamicCap();
    ResetLightingStates();
}

// With a device limit of 8, asking for 12 gives 8 and a negative number gives 0. Lights already on
// stay on until the next SelectNear.
void LightManager::SetActiveCap(int n) { maxActive = std::max(0, std::min({n, kMaxActive, DeviceLightLimit()})); }

void LightManager::SetMaxLights(int withDynamic, int withoutDynamic) {
    maxWithDynamic = withDynamic;
    maxWithoutDynamic = withoutDynamic;
    TakeDynamicCap();
}

void LightManager::Clear() {
    // Must come first: it reads the indices of active records, which clearing lights destroys.
    DisableActive();
    lights.clear();
    softLights.clear();
    nearSoftLights.clear();
}

int LightManager::FindPosition(const DeviceLight* pLight) const {
    for (size_t i = 0; i < lights.size(); ++i)
        if (lights[i]->pLight == pLight) return static_cast<int>(i);
    return -1;
}

const LightRecord* LightManager::Find(const DeviceLight* pLight) const {
    int i = FindPosition(pLight);
    return i < 0 ? nullptr : lights[i].get();
}

// A light is identified by its address, and the record keeps that pointer, so the light must stay
// alive until Remove or Clear. Null or an already added light answers null.
LightRecord* LightManager::Add(const DeviceLight* pLight, int32_t flags) {
    if (!pLight || FindPosition(pLight) >= 0) return nullptr;
    // The lowest index no record uses; the list is sorted by index, so the first gap is it.
    int32_t index = 0;
    size_t at = 0;
    // With indices 0, 1 and 3 in use, the loop stops at the third record with index 2 and position
    // 2, so inserting there keeps the order.
    while (at < lights.size() && lights[at]->index <= index) {
        index = lights[at]->index + 1;
        ++at;
    }
    auto record = std::make_unique<LightRecord>();
    record->pLight = pLight;
    record->index = index;
    record->flags = flags;
    record->distance = 1e30f;
    // Brings the coefficients back to units of range / 2.3, the form PointLightFactor is given.
    float k = pLight->range / kRangeUnits;
    record->att0 = pLight->attenuation0;
    record->att1 = pLight->attenuation1 * k;
    record->att2 = pLight->attenuation2 * k * k;
    record->pos = pLight->position;
    record->color = PackColor(pLight->diffuse.r, pLight->diffuse.g, pLight->diffuse.b, pLight->diffuse.a);
    LightRecord* result = record.get();
    // Inserting moves only the owning pointers; the records stay where they are, so the bare
    // pointers in the other lists remain valid.
    lights.insert(lights.begin() + static_cast<std::ptrdiff_t>(at), std::move(record));
    if (flags & kLightFlagDynamic) softLights.push_back(result);
    if (renderDevice) renderDevice->SetLight(static_cast<uint32_t>(index), pLight);
    return result;
}

void LightManager::Remove(const DeviceLight* pLight) {
    int i = FindPosition(pLight);
    if (i < 0) return;
    LightRecord* record = lights[i].get();
    if (renderDevice) renderDevice->LightEnable(static_cast<uint32_t>(record->index), false);
    if (record->flags & kLightFlagDynamic) {
        std::erase(softLights, record);
        std::erase(nearSoftLights, record);
    }
    // The active set may contain this record, so all of it is dropped before the record is
    // destroyed; SelectNear must run again to light anything.
    DisableActive();
    lights.erase(lights.begin() + i);
}

void LightManager::Update(const DeviceLight* pLight) {
    int i = FindPosition(pLight);
    if (i < 0) return;
    LightRecord* record = lights[i].get();
    // TintColor reads these copies, not the light itself, so a moved or recoloured light needs
    // this call.
    record->pos = pLight->position;
    record->color = PackColor(pLight->diffuse.r, pLight->diffuse.g, pLight->diffuse.b, pLight->diffuse.a);
    if (renderDevice) renderDevice->SetLight(static_cast<uint32_t>(record->index), pLight);
}

// Changes only the flag, which the next SelectNear or CollectSoftwareLights reads; a light already
// selected stays selected until then.
void LightManager::SetEnabled(const DeviceLight* pLight, bool on) {
    int i = FindPosition(pLight);
    if (i < 0) return;
    if (on)
        lights[i]->flags &= ~kLightFlagDisabled;
    else
        lights[i]->flags |= kLightFlagDisabled;
}

// Accepts a light whose sphere touches the object's: distance 120, range 100 and radius 30 give
// -10, so it is taken. Directional lights count as distance 0 and so sort to the front. Answering
// false means the array is full, and the caller must stop before the next write.
bool LightManager::TakeCandidate(LightRecord* record, const Vector3& point, float radius, int* count) {
    const DeviceLight& light = *record->pLight;
    record->distance = (record->flags & kLightFlagDirectional) ? 0.0f : (point - light.position).Length();
    if (record->distance - light.range - radius <= 0) candidates[(*count)++] = record;
    return *count < kMaxCandidates;
}

void LightManager::SortCandidates(int count) {
    std::sort(candidates, candidates + count,
              [](const LightRecord* a, const LightRecord* b) { return a->distance < b->distance; });
}

int LightManager::SelectNear(const Vector3& point, float radius, int wanted) {
    int limit = std::min(wanted, maxActive);
    // Switches off the previous choice while active still lists it; the loop below overwrites
    // those entries.
    DisableActive();
    int count = 0;
    for (const auto& record : lights) {
        if (record->flags & kLightFlagDisabled) continue;
        if ((record->flags & kLightFlagDynamic) && dynamicOff) continue;
        if (Brightness(*record->pLight) < 0.0001f) continue;
        if (!TakeCandidate(record.get(), point, radius, &count)) break;
    }
    SortCandidates(count);
    // Five candidates with wanted 3 and maxActive 8 leave the nearest 3; a negative limit leaves
    // none.
    numActive = std::max(0, std::min(count, limit));
    for (int i = 0; i < numActive; ++i) {
        active[i] = candidates[i];
        if (renderDevice) renderDevice->LightEnable(static_cast<uint32_t>(active[i]->index), true);
    }
    return numActive;
}

void LightManager::DisableActive() {
    if (renderDevice)
        for (int i = 0; i < numActive; ++i) renderDevice->LightEnable(static_cast<uint32_t>(active[i]->index), false);
    numActive = 0;
}

// Reads the set chosen by the last SelectNear, so that must run first for the same object.
// Brighter and nearer lights pull the direction more.
Vector3 LightManager::ComputeObjectLight(const Vector3& point, Vector3* out) {
    Vector3 result;
    for (int i = 0; i < numActive; ++i) {
        LightRecord* record = active[i];
        const DeviceLight& light = *record->pLight;
        record->weight = Brightness(light);
        if (light.type == kLightPoint) {
            Vector3 d = point - light.position;
            // The changed d also sets the falloff distance: a light exactly at the point counts as
            // 50 units away.
            if (d.y > -50) d.y = -50;  // a light close above (or below) the object still shines down on it
            record->dir = d;
            record->weight *= PointLightFactor(record->att0, record->att1, record->att2, light.range, d.Length());
        } else {
            record->dir = light.direction;
        }
        float length = record->dir.Length();
        record->dir = length > 0 ? record->dir * (1 / length) : Vector3{};
    }
    if (numActive > 0) {
        result = active[0]->dir;
        float total = active[0]->weight;
        for (int i = 1; i < numActive; ++i) {
            // Each light enters with its share of the running total. Weights 2, 1, 1 give shares
            // 1/3 and then 1/4, which leaves the first light with half of the blend.
            total += active[i]->weight;
            // While every weight so far is 0 the share has no value: the direction stays.
            if (total != 0) result = LerpDirection(result, active[i]->dir, active[i]->weight / total);
        }
        float length = result.Length();
        result = length > 0 ? result * (1 / length) : Vector3{};
    }
    if (out) *out = result;
    return result;
}

int LightManager::CollectSoftwareLights(const Vector3& point, float radius, int max) {
    if (dynamicOff) return 0;
    nearSoftLights.clear();
    int count = 0;
    for (LightRecord* record : softLights) {
        if (record->flags & kLightFlagDisabled) continue;
        if (!TakeCandidate(record, point, radius, &count)) break;
    }
    SortCandidates(count);
    int kept = std::max(0, std::min(count, max));
    // Copied because the next selection reuses candidates.
    nearSoftLights.assign(candidates, candidates + kept);
    return kept;
}

void LightManager::ClearSoftwareLights() {
    // Kept allocated: the ground clears it after every square it draws.
    nearSoftLights.clear();
}

// Each light can only raise a channel towards its own colour, alpha included, never lower it. A
// channel of 100 under a light of 200 with factor 0.5 becomes 150.
uint32_t LightManager::TintColor(const Vector3& point, uint32_t argb) const {
    for (const LightRecord* record : nearSoftLights) {
        float d = (point - record->pos).Length();
        float f = PointLightFactor(record->att0, record->att1, record->att2, record->pLight->range, d);
        if (f == 0) continue;
        uint32_t result = 0;
        for (int shift = 24; shift >= 0; shift -= 8) {
            uint32_t c = (argb >> shift) & 0xFF;
            uint32_t l = (record->color >> shift) & 0xFF;
            // The test keeps the unsigned subtraction from wrapping around.
            if (l > c) c = static_cast<uint32_t>(static_cast<float>(c) + static_cast<float>(l - c) * f);
            result |= (c & 0xFF) << shift;
        }
        // The next light works on this result, so the order of nearSoftLights, nearest first, can
        // affect the colour.
        argb = result;
    }
    return argb;
}

void LightManager::EnableDynamic(bool on) {
    dynamicOff = !on;
    // Empties the list so that TintColor stops using lights collected before the switch.
    ClearSoftwareLights();
    TakeDynamicCap();
}
