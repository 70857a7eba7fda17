#include "location_objects/DevObject.h"

#include "location_objects/LocationObject.h"

Vector3 DevObject::GetPosition() const { return pModel ? pModel->GetPosition() : Vector3{}; }

const char* DevObject::GetName() const { return pModel ? pModel->name.c_str() : nullptr; }
