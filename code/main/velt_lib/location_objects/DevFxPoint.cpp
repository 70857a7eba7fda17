#include "location_objects/DevFxPoint.h"

#include <cstring>

#include "effects/EffectEntries.h"
#include "effects/FxClassCache.h"
#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "objects/ObjectEffects.h"

void DevFxPoint::Write(std::string& text) const {
    DevObject::Write(text);
    if (!fxFileName.empty()) text += FormatText("  (fxFileName \"%s\")\n", fxFileName.c_str());
    text += FormatText("  (enabled %d)\n", enabled ? 1 : 0);
}

bool DevFxPoint::ReadProperty(ParconCursor& cursor) {
    const char* key = cursor.ListName();
    if (key && std::strcmp(key, "fxFileName") == 0) {
        SetFxFile(cursor.NextString(true, ""));
        return true;
    }
    if (key && std::strcmp(key, "enabled") == 0) {
        SetEnabled(cursor.NextInt(true, 0) != 0);
        return true;
    }
    return DevObject::ReadProperty(cursor);
}

void DevFxPoint::CopyFrom(const DevObject& other) {
    DevObject::CopyFrom(other);
    const auto* point = dynamic_cast<const DevFxPoint*>(&other);
    if (!point) return;
    enabled = point->enabled;
    if (!point->fxFileName.empty()) SetFxFile(point->fxFileName.c_str());
}

void DevFxPoint::Create(const char* modelFile, const char* fxFile) {
    CreateModel(modelFile);
    SetFxFile(fxFile);
}

bool DevFxPoint::SetFxFile(const char* name) {
    if (!name || !*name) return false;
    // The point holds the effect's class in the cache while it names the file: its effects are clones, the
    // file read once.
    if (!fxClassCache.Get(name, true)) return false;
    ReleaseFx();
    fxFileName = name;
    return true;
}

void DevFxPoint::ReleaseFx() {
    StopFx();
    if (!fxFileName.empty()) fxClassCache.Release(fxFileName.c_str());
    fxFileName.clear();
}

void DevFxPoint::CreateFx(const Vector3& position, const Vector3& direction) {
    if (fxFileName.empty()) return;
    ObjectFx* fx = SpawnObjectFx(fxFileName.c_str(), position, direction);
    if (!fx) return;  // tried again next frame
    // It stays until this point lets it go.
    fx->SetAutoDelete(false);
    pFx = fx;
}

void DevFxPoint::StartFx() {
    if (!pFx) CreateFx(GetPosition(), GetDirection());
}

void DevFxPoint::StopFx() {
    if (!pFx) return;
    // One that winds down by itself goes back to the list's care: kept alive for this point, it would stay
    // in the list for as long as the location does once the point lets go of it.
    if (pFx->Finish())
        pFx->SetAutoDelete(true);
    else
        pFx->SetKill(true);
    pFx = nullptr;
}

void DevFxPoint::SetEnabled(bool on) {
    enabled = on;
    if (on)
        StartFx();
    else
        StopFx();
}

void DevFxPoint::OnModelUpdate() {
    if (enabled && !pFx) CreateFx(GetPosition(), GetDirection());
    if (pFx && !pFx->IsRunning()) {
        pFx->SetKill(true);
        pFx = nullptr;
    }
}

void DevFxPoint::OnMoved() {
    if (pFx) pFx->MoveTo(GetPosition());
}

void DevFxPoint::Unlink() {
    // The location's effect list goes with the location.
    pFx = nullptr;
    DevObject::Unlink();
}
