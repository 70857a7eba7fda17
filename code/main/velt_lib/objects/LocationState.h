#pragma once
// The saved state of a location: a static record for each placed object that has something to keep, found by
// the object's saved id (the id it had in the location file), and the records of its game objects, found by
// their capture handles. Both lists are kept sorted by id. The location applies the static records to its
// objects when it is built again or entered after a load; the world state writes the whole as one "trn" list
// of the saved game and reads it back.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Math3D.h"
#include "objects/StateRecord.h"

class ParconCursor;
class SceneObject;

// The state of one placed object: which object kinds may still cross the paths it controls, and whether its
// map icon is shown.
struct S_OBJ : StateRecord {
    static constexpr std::string_view kTag = "S_OBJ";
    S_OBJ() { typeFlags = kRecordStatic; }
    std::string_view Tag() const override { return kTag; }

    // The id line, then "acceptOnPath" when not -1 and "mapVis" when set.
    void Write(std::string& out, int indent) const override;
    bool ReadItem(ParconCursor& item) override;

    int32_t acceptOnPath = -1;  // all bits: every kind
    bool mapVis = false;
    // During a restore (not saved): the object the record was applied to, and its id in the location.
    SceneObject* pLocationObject = nullptr;
    int32_t restoredId = 0;
};

class LocationState {
public:
    // Files the record by its flags (0x1: static) at its sorted place; a record of the same id goes first.
    // A static-flagged record of no static class is dropped.
    void AddRecord(std::unique_ptr<StateRecord> record);
    // The record of that id, or null.
    S_OBJ* FindStatic(int32_t savedId) const;
    StateRecord* FindDynamic(int32_t savedId) const;
    // During a restore: the object id now of the game object made from the record of that capture handle, or
    // fallback when there is no such record or no object was made from it.
    int32_t MapSavedId(int32_t savedId, int32_t fallback) const;
    // During a restore: the id of the placed object the static record of that id was applied to, or fallback.
    int32_t MapSavedStatic(int32_t savedId, int32_t fallback) const;
    // Once per state: the records of dead destroyable objects go.
    void RemoveCorpses();
    void Clear();

    // The state's lines (each after indent blanks): traceObj, corpsesRemoved, cam, static, dynamic,
    // rectsOnMapVis.
    void Write(std::string& out, int indent) const;
    // A "trn" list, the cursor on its key: the name (required), then the items by key; unknown ones skipped.
    void Read(ParconCursor& list);

    std::string name;                                   // the path the location was loaded by
    std::vector<std::unique_ptr<S_OBJ>> staticRecords;  // sorted by id
    StateRecords dynamicRecords;                        // sorted by id
    Vector3 cameraPosition, cameraDirection{0, 0, 1};
    int32_t tracedSavedId = 0;           // the capture handle of the object the camera traces; 0: none
    std::vector<int32_t> rectsOnMapVis;  // the squares shown on the location map
    bool corpsesRemoved = false;
};
