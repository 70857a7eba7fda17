#pragma once
// The saved state of a location: a static record for each placed object that has something to keep, found by
// the object's saved id (the id it had in the location file), and the records of its game objects. The
// location applies the static records to its objects when it is built again or entered after a load.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Math3D.h"
#include "objects/StateRecord.h"

class SceneObject;

// The record class of a placed object's state.
inline constexpr uint32_t kRecordStatic = 0x1;

// The state of one placed object: which object kinds may still cross the paths it controls, and whether its
// map icon is shown.
struct S_OBJ : StateRecord {
    S_OBJ() {
        typeFlags = kRecordStatic;
        savedId = -1;
    }

    int32_t acceptOnPath = -1;  // all bits: every kind
    bool mapVis = false;
    SceneObject* pLocationObject = nullptr;  // the object the record was applied to (not saved)
};

class LocationState {
public:
    // The static record of that saved id, or null.
    S_OBJ* FindStatic(int32_t savedId) const {
        for (const std::unique_ptr<S_OBJ>& record : staticRecords)
            if (record && record->savedId == savedId) return record.get();
        return nullptr;
    }

    std::vector<std::unique_ptr<S_OBJ>> staticRecords;
    StateRecords dynamicRecords;
    Vector3 cameraPosition, cameraDirection;
    int32_t tracedSavedId = 0;           // 0: none
    std::vector<int32_t> rectsOnMapVis;  // the squares shown on the location map
};
