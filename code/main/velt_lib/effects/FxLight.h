#pragma once
// Moving dynamic point lights. AttachedLight is the light part other objects own (under their key
// "light"), FxLight the effect class of "fxlight" files, so any effect holder can carry a light. Both keep
// the same five settings, fill one device light record from them and register it, lit in software too, in
// the light manager of the location they are in; a location without one simply gets no light.

#include <cstdint>

#include "device_api/RenderDevice.h"
#include "effects/Fx.h"

struct ParconList;

struct PointLightSettings {
    uint32_t color = 0xFFFFEE99;
    float range = 120.0f;
    float attenuation0 = 0;
    float attenuation1 = 1.0f;
    float attenuation2 = 0.85f;

    // The record at the position: ambient 0.7 of the diffuse colour.
    void Fill(DeviceLight* record, const Vector3& position) const;
};

class AttachedLight {
public:
    AttachedLight() = default;
    ~AttachedLight() { Detach(); }
    AttachedLight(const AttachedLight&) = delete;
    AttachedLight& operator=(const AttachedLight&) = delete;

    // Every element that is a list is offered to LoadKey: (light (color 1 0.9 0.6) (range 150)).
    void Load(const ParconList* list);
    // "color" (three numbers, or one hexadecimal text with alpha), "range", "attenuation0..2"; false for
    // any other key, with nothing changed.
    bool LoadKey(const ParconList* list);
    void Attach(Location* where, const Vector3& at);
    void SetPosition(const Vector3& at);
    // Registers again without moving.
    void Refresh();
    void RemoveFrom(Location* where);
    void Detach();
    void SwitchOn();
    void SwitchOff();
    // The settings and position; the copy is attached nowhere.
    void CopyFrom(const AttachedLight& other);

    PointLightSettings settings;
    const DeviceLight& Record() const { return record; }
    Location* GetLocation() const { return pLocation; }

private:
    Location* pLocation = nullptr;
    Vector3 position;
    DeviceLight record{};
};

class FxLight : public Fx {
public:
    ~FxLight() override;
    FxLight* Clone() const override;
    // A missing file keeps the defaults.
    void Load(const char* fileName) override;
    bool IsVisible() override { return true; }
    // Blinks; a light effect ends at once unless its holder keeps autoDelete off.
    bool Advance() override;
    Vector3 GetPosition() const override { return position; }
    void SetPosition(const Vector3& at) override;
    bool Resume(const SavedEffectRecord& record, Location* where) override;
    void Start(const Vector3& at, const Vector3& direction, Location* where) override;
    using Fx::Start;
    bool IsRunning() const override { return running != 0; }
    bool Finish() override;

    PointLightSettings settings;
    uint8_t blink = 0;
    const DeviceLight& Record() const { return record; }

private:
    void Register();

    uint8_t running = 0;
    Vector3 position;
    DeviceLight record{};
};
