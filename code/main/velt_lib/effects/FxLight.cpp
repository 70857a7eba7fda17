/*
 * Puts point lights into the light manager of a location and keeps them up to date. AttachedLight
 * serves an owner that places it, while FxLight is an effect with a file of its own; both read the
 * same keys into PointLightSettings. Settings are turned into a device record when the light is
 * attached or started, and the manager is then given that record's address. A record therefore has
 * to be removed before it is destroyed or reset. Without a location or a manager these calls leave
 * the lighting alone.
 */
#include "effects/FxLight.h"

#include <cstring>

#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "foundation/Random.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Lights.h"
#include "location/Location.h"

namespace {

LightManager* LightsOf(Location* where) { return where ? where->ObjectLighting().Manager() : nullptr; }

// Adds the record, or refreshes it when it is registered already.
void RegisterLight(Location* where, const DeviceLight* record) {
    if (LightManager* lights = LightsOf(where))
        if (!lights->Add(record, kLightFlagDynamic)) lights->Update(record);
}

// The keys the light effect and the attached light share; false for any other.
bool ReadLightKey(PointLightSettings& settings, const char* key, ParconCursor& values) {
    if (std::strcmp(key, "range") == 0)
        settings.range = values.NextFloat(true, 0);
    else if (std::strcmp(key, "attenuation0") == 0)
        settings.attenuation0 = values.NextFloat(true, 0);
    else if (std::strcmp(key, "attenuation1") == 0)
        settings.attenuation1 = values.NextFloat(true, 0);
    else if (std::strcmp(key, "attenuation2") == 0)
        settings.attenuation2 = values.NextFloat(true, 0);
    else
        return false;
    return true;
}

uint32_t ReadRgb(ParconCursor& values) {
    // Separate declarations fix the order of reading; as arguments of one call the three values
    // could be read in any order.
    const float r = values.NextFloat(true, 0), g = values.NextFloat(true, 0), b = values.NextFloat(true, 0);
    return PackColor(r, g, b, 1.0f);
}

}  // namespace

void PointLightSettings::Fill(DeviceLight* out, const Vector3& at) const {
    FillPointLight(out, at, color, range, attenuation0, attenuation1, attenuation2, 0.7f);
}

// ---- AttachedLight ----

void AttachedLight::Load(const ParconList* list) {
    if (!list) return;
    // Starts at 1 because the first element is the list's name.
    for (int i = 1; i < list->Count(); ++i)
        if ((*list)[i].type == kParconList) LoadKey((*list)[i].list);
}

bool AttachedLight::LoadKey(const ParconList* list) {
    ParconCursor values(list);
    const char* key = values.ListName();
    if (!key) return false;
    if (std::strcmp(key, "color") == 0) {
        // The count includes the name: "color" with one value is a packed colour in hexadecimal,
        // with more it is red, green and blue as numbers.
        if (list->Count() > 2)
            settings.color = ReadRgb(values);
        else
            settings.color = static_cast<uint32_t>(ParseNumberBase(values.NextString(true, ""), 16));
        return true;
    }
    return ReadLightKey(settings, key, values);
}

void AttachedLight::Attach(Location* where, const Vector3& at) {
    // Set before SetPosition, which registers the light through it. A light that changes location
    // needs Detach first, because the former location is forgotten here.
    pLocation = where;
    position = at;
    settings.Fill(&record, at);
    SetPosition(at);
}

void AttachedLight::SetPosition(const Vector3& at) {
    position = at;
    record.position = at;
    RegisterLight(pLocation, &record);
}

// Sends the record as it stands; changed settings reach it through Attach.
void AttachedLight::Refresh() { RegisterLight(pLocation, &record); }

// Leaves pLocation alone, so a later SetPosition or Refresh registers the light there again.
void AttachedLight::RemoveFrom(Location* where) {
    if (LightManager* lights = LightsOf(where)) lights->Remove(&record);
}

void AttachedLight::Detach() {
    // Must come before the pointer is cleared, since the manager is found through it.
    RemoveFrom(pLocation);
    pLocation = nullptr;
}

void AttachedLight::SwitchOn() {
    if (LightManager* lights = LightsOf(pLocation)) lights->SetEnabled(&record, true);
}

void AttachedLight::SwitchOff() {
    if (LightManager* lights = LightsOf(pLocation)) lights->SetEnabled(&record, false);
}

void AttachedLight::CopyFrom(const AttachedLight& other) {
    // The manager has to let go of this record before it is reset below. The copy takes the
    // settings but stays unattached until Attach.
    Detach();
    settings = other.settings;
    position = other.position;
    record = DeviceLight{};
}

// ---- FxLight ----

FxLight::~FxLight() {
    // The record is a member, so its address becomes invalid with this object.
    if (LightManager* lights = LightsOf(GetLocation())) lights->Remove(&record);
}

// The record and the running state are not copied; the clone registers a record of its own in
// Start.
FxLight* FxLight::Clone() const {
    auto* copy = new FxLight;
    copy->CopyFx(*this);
    copy->settings = settings;
    copy->position = position;
    copy->blink = blink;
    return copy;
}

void FxLight::Load(const char* fileName) {
    SetName(fileName);
    Parcon parcon;
    // A file that does not parse leaves the settings at their defaults.
    if (!parcon.Parse(fileName, false)) return;
    for (int i = 1; i < parcon.root->Count(); ++i) {
        ParconCursor values((*parcon.root)[i].list);
        const char* key = values.ListName();
        if (!key) continue;
        if (std::strcmp(key, "color") == 0)
            settings.color = ReadRgb(values);  // no hexadecimal form here
        else if (std::strcmp(key, "blink") == 0)
            blink = values.NextInt(true, 0) != 0;
        else
            ReadLightKey(settings, key, values);
    }
}

bool FxLight::Advance() {
    // A new draw on each call lights the lamp about half the time, so the flicker follows the rate
    // of calls. The result is false even while the light is registered.
    if (blink)
        if (LightManager* lights = LightsOf(GetLocation())) lights->SetEnabled(&record, RandomInt(0, 100) > 50);
    return false;
}

void FxLight::Register() {
    if (LightManager* lights = LightsOf(GetLocation())) {
        if (!lights->Add(&record, kLightFlagDynamic)) lights->Update(&record);
        running = 1;
    }
}

void FxLight::SetPosition(const Vector3& at) {
    position = at;
    record.position = at;
    // Before Start there may be no location, and then the position is just stored. After Finish
    // the location is still set, so a move registers the light again.
    if (LightsOf(GetLocation())) Register();
}

bool FxLight::Resume(const SavedEffectRecord& saved, Location* where) {
    Start(saved.position, saved.direction, where);
    return true;
}

void FxLight::Start(const Vector3& at, const Vector3& /*direction*/, Location* where) {
    position = at;
    SetLocation(where);
    // Filled before Register, which hands the record to the manager of the location set above.
    settings.Fill(&record, at);
    Register();
}

bool FxLight::Finish() {
    if (LightManager* lights = LightsOf(GetLocation())) {
        lights->Remove(&record);
        running = 0;
    }
    return true;
}
