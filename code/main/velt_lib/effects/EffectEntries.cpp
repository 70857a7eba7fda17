/*
 * Lets callers that know only a class file name, an ObjectFx or a LocationView make, find and
 * resume effects. Each call first works out the location's effect list and gives up without one;
 * new instances come from the class cache or the list itself, are started or resumed, and then
 * belong to the list.
 */
#include "effects/EffectEntries.h"

#include "effects/Fx.h"
#include "effects/FxClassCache.h"
#include "effects/FxList.h"
#include "location/Location.h"

EffectListView* NewEffectList() { return new FxList; }

ObjectFx* CreateObjectFx(const char* classFile) {
    FxList* list = EffectsOf(CurrentLocation());
    return list ? list->CreateFx(classFile, true) : nullptr;
}

ObjectFx* SpawnObjectFx(const char* classFile, const Vector3& position, const Vector3& direction) {
    FxList* list = EffectsOf(CurrentLocation());
    // Checked before the instance is made, since without a list nothing would take it over and
    // delete it.
    if (!list) return nullptr;
    Fx* effect = fxClassCache.Instantiate(classFile);
    if (!effect) return nullptr;
    effect->Start(position, direction, CurrentLocation());
    effect->age = 0;
    list->Add(effect);
    return effect;
}

ObjectFx* FindObjectFx(LocationView* location, uint32_t serial) {
    auto* where = dynamic_cast<Location*>(location);
    FxList* list = where ? EffectsOf(where) : nullptr;
    // An Fx is constructed with serial 0, so 0 stands for no effect and must not match one.
    if (!list || serial == 0) return nullptr;
    for (int i = 0; i < list->Count(); ++i)
        if (list->At(i)->Serial() == serial) return list->At(i);
    return nullptr;
}

int SpawnNamedFx(const std::vector<std::string>& classFiles, const Vector3& position, const Vector3& direction,
                 bool autoDelete, LocationView* location) {
    auto* where = dynamic_cast<Location*>(location);
    FxList* list = EffectsOf(where);
    return list ? list->SpawnNamed(classFiles, position, direction, autoDelete, nullptr, where) : 0;
}

ObjectFx* ResumeSavedFx(const SavedEffectRecord& record, LocationView* location) {
    auto* where = dynamic_cast<Location*>(location);
    FxList* list = EffectsOf(where);
    if (!list) return nullptr;
    Fx* effect = fxClassCache.Instantiate(record.fileName.c_str());
    if (!effect) return nullptr;
    effect->Resume(record, where);  // its answer is not looked at
    effect->age = record.time;
    list->Add(effect);
    return effect;
}

bool GetFxClass(const char* classFile, bool addReference) {
    return fxClassCache.Get(classFile, addReference) != nullptr;
}

void ReleaseFxClass(const char* classFile) { fxClassCache.Release(classFile); }

void* SpawnModelFx(const char* classFile, const Vector3& position, const Vector3& direction) {
    ObjectFx* effect = SpawnObjectFx(classFile, position, direction);
    // Fx has two bases, so its ObjectFx part can lie at another address than the Fx itself. The
    // void pointer carries the Fx address, and a receiver must cast it back to Fx, not to
    // ObjectFx.
    return effect ? static_cast<Fx*>(effect) : nullptr;
}
