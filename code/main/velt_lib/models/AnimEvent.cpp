/*
 * Ties animation events to effect classes through the callbacks in modelHooks: the event data
 * holds a class by name, gives it back when it is renamed or destroyed, and SpawnEffect starts an
 * effect from that name.
 */
#include "models/AnimEvent.h"

#include "models/ModelsHooks.h"

FxClassEventData::~FxClassEventData() {
    if (!className.empty() && modelHooks.releaseFxClass) modelHooks.releaseFxClass(className.c_str());
}

bool FxClassEventData::SetClass(const char* classFile) {
    if (!classFile || !modelHooks.getFxClass || !modelHooks.getFxClass(classFile, true)) return false;
    // The new class is taken before the old one is given back, so naming the same class again does
    // not drop its last reference in between.
    if (!className.empty() && modelHooks.releaseFxClass) modelHooks.releaseFxClass(className.c_str());
    className = classFile;
    return true;
}

bool WaterEventData::Set(const char* classFile, const char* secondWord) {
    if (!SetClass(classFile)) return false;
    second = secondWord ? secondWord : "";
    return true;
}

bool FxEventData::Set(const char* classFile, const char* bone, float newHeight) {
    if (!SetClass(classFile)) return false;
    boneName = bone ? bone : "";
    height = newHeight;
    return true;
}

void* AnimEvent::SpawnEffect(const Vector3& position, const Vector3& direction) const {
    auto* fxData = dynamic_cast<const FxClassEventData*>(data.get());
    if (!fxData || !fxData->ClassName() || !modelHooks.spawnFx) return nullptr;
    return modelHooks.spawnFx(fxData->ClassName(), position, direction);
}
