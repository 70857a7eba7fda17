#pragma once
// What the lower libraries reach of the effects, as plain functions: the shell hands them to the hooks
// the models and the game objects declared (models/ModelsHooks.h, objects/ObjectsHooks.h).

#include <string>
#include <vector>

#include "base/Math3D.h"

class EffectListView;
class LocationView;
class ObjectFx;
struct SavedEffectRecord;

// A new, empty effect list for a location.
EffectListView* NewEffectList();
// A new effect of the class, added to the current location's effect list; null without one.
ObjectFx* CreateObjectFx(const char* classFile);
// An instance of the cached class started in the current location and added to its list; null when none.
ObjectFx* SpawnObjectFx(const char* classFile, const Vector3& position, const Vector3& direction);
// The effect of the serial in the location's list, while the list holds it; null otherwise.
ObjectFx* FindObjectFx(LocationView* location, uint32_t serial);
// One effect of each class started in the location's list; the number started.
int SpawnNamedFx(const std::vector<std::string>& classFiles, const Vector3& position, const Vector3& direction,
                 bool autoDelete, LocationView* location);
// The saved effect made again, resumed, given its age and added to the location's list; null when none.
ObjectFx* ResumeSavedFx(const SavedEffectRecord& record, LocationView* location);
// The class cache for the models' effect events.
bool GetFxClass(const char* classFile, bool addReference);
void ReleaseFxClass(const char* classFile);
void* SpawnModelFx(const char* classFile, const Vector3& position, const Vector3& direction);
