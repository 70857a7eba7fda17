#include "location/Location.h"

void Location::FreeBridges() {}
void Location::AddDevObject(DevObjectView* object) {
    if (!object) return;
    object->id = ++nextDevObjectId;
    object->pLocation = this;
    devObjects.emplace_back(object);
}
void Location::FreeDevObjects() {}
