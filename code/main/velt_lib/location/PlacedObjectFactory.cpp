/*
 * Keeps the placed-object types in a list searched by exact name, from which objects are made and
 * baked-light records told.
 */
#include "location/PlacedObjectFactory.h"

PlacedObjectFactory placedObjectFactory;

void PlacedObjectFactory::Enter(const char* name, PlacedObject* (*create)(), ColRecord colRecord) {
    if (!name) return;
    for (PlacedObjectType& type : types) {
        // Replacing in place keeps names unique, so the first match in Find is the only one.
        if (type.name != name) continue;
        type.create = create;
        type.colRecord = colRecord;
        return;
    }
    types.push_back({name, create, colRecord});
}

// The pointer leads into the vector: a later Enter or Clear can invalidate it.
const PlacedObjectType* PlacedObjectFactory::Find(const char* name) const {
    if (!name) return nullptr;
    for (const PlacedObjectType& type : types)
        if (type.name == name) return &type;
    return nullptr;
}

PlacedObject* PlacedObjectFactory::Create(const char* name) const {
    const PlacedObjectType* type = Find(name);
    return type && type->create ? type->create() : nullptr;
}

ColRecord PlacedObjectFactory::RecordOf(const char* name) const {
    const PlacedObjectType* type = Find(name);
    return type ? type->colRecord : ColRecord::kNone;
}
