/*
 * Holds a location's saved records in two vectors sorted by saved id and converts them to and from
 * the text of a saved game. Read clears the state, takes the name, then handles the items by key;
 * object records go through AddRecord, which picks the vector by the record's static flag. The
 * lookups are binary searches, so a record's savedId must not change once it is filed. Write
 * leaves out the name, which Read expects first, so the caller has to put it there. The MapSaved
 * methods depend on object pointers that a restore has filled in.
 */
#include "objects/LocationState.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"
#include "objects/GameObject.h"
#include "objects/Object3DState.h"
#include "objects/ToDestroy.h"

namespace {

// Gives the first record whose id is not below savedId, or the end. The records must be sorted.
template <class Records>
auto LowerBound(Records& records, int32_t savedId) {
    return std::lower_bound(records.begin(), records.end(), savedId,
                            [](const auto& record, int32_t id) { return record->savedId < id; });
}

template <class Record>
Record* FindIn(const std::vector<std::unique_ptr<Record>>& records, int32_t savedId) {
    auto at = LowerBound(records, savedId);
    // The search stops at the next higher id when the one asked for is missing: among 3 and 7,
    // looking for 5 lands on 7, hence the comparison. The pointer returned is still owned by the
    // vector.
    return at != records.end() && (*at)->savedId == savedId ? at->get() : nullptr;
}

template <class Record>
void InsertSorted(std::vector<std::unique_ptr<Record>>& records, std::unique_ptr<Record> record) {
    // A saved game lists its records in order: each one read goes last, with no search among the others.
    if (records.empty() || records.back()->savedId < record->savedId) {
        records.push_back(std::move(record));
        return;
    }
    // With ids 2, 5 and 9, a new 5 replaces and destroys the old one, while a 6 goes in before the
    // 9.
    auto at = LowerBound(records, record->savedId);
    if (at != records.end() && (*at)->savedId == record->savedId)
        *at = std::move(record);
    else
        records.insert(at, std::move(record));
}

template <class Record>
void WriteList(ParconWriter& writer, const char* key, const std::vector<std::unique_ptr<Record>>& records) {
    // The heading is written even when there are no records.
    writer.Begin(key, true);
    writer.Nested([&records](std::string& out, int depth) {
        for (const auto& record : records) WriteStateRecord(out, *record, depth);
    });
    writer.End();
}

}  // namespace

// Values at their default are left out; a new S_OBJ starts with the same defaults, so reading the
// text back restores them.
void S_OBJ::Write(std::string& out, int indent) const {
    StateRecord::Write(out, indent);
    ParconWriter writer(out, indent);
    if (acceptOnPath != -1) {
        writer.Begin("acceptOnPath");
        writer.Int(acceptOnPath);
        writer.End();
    }
    if (mapVis) {
        writer.Begin("mapVis");
        writer.Word("1");
        writer.End();
    }
}

bool S_OBJ::ReadItem(ParconCursor& item) {
    const char* key = item.ListName();
    if (key && std::strcmp(key, "acceptOnPath") == 0) {
        acceptOnPath = item.NextInt(true, -1);
        return true;
    }
    if (key && std::strcmp(key, "mapVis") == 0) {
        mapVis = item.NextInt(true, 0) != 0;
        return true;
    }
    // Keys that are not this type's own go to the base class, whose answer is passed on.
    return StateRecord::ReadItem(item);
}

void LocationState::AddRecord(std::unique_ptr<StateRecord> record) {
    if (!record) return;
    if (record->typeFlags & kRecordStatic) {
        // The cast is checked before ownership is released, so a record of the wrong type is still
        // freed on return.
        auto* placed = dynamic_cast<S_OBJ*>(record.get());
        if (!placed) return;
        record.release();
        InsertSorted(staticRecords, std::unique_ptr<S_OBJ>(placed));
        return;
    }
    InsertSorted(dynamicRecords, std::move(record));
}

S_OBJ* LocationState::FindStatic(int32_t savedId) const { return FindIn(staticRecords, savedId); }

StateRecord* LocationState::FindDynamic(int32_t savedId) const { return FindIn(dynamicRecords, savedId); }

int32_t LocationState::MapSavedId(int32_t savedId, int32_t fallback) const {
    const StateRecord* record = FindDynamic(savedId);
    // A record with saved id 12 whose object now has id 4097 maps 12 to 4097.
    return record && record->pObject ? record->pObject->id.Value() : fallback;
}

int32_t LocationState::MapSavedStatic(int32_t savedId, int32_t fallback) const {
    const S_OBJ* record = FindStatic(savedId);
    // Takes the id stored with the record, not one asked of the object; pLocationObject only shows
    // that the record was applied.
    return record && record->pLocationObject ? record->restoredId : fallback;
}

// corpsesRemoved is saved with the state, so a reloaded state is not swept again. Erasing keeps
// the remaining records in order.
void LocationState::RemoveCorpses() {
    if (corpsesRemoved) return;
    std::erase_if(dynamicRecords, [](const std::unique_ptr<StateRecord>& record) {
        // The flag rules out other records before the cast; a record goes only if flag, type and
        // dead state all agree.
        if (!(record->typeFlags & kRecordDestroyable)) return false;
        const auto* destroyable = dynamic_cast<const ToDestroyRecord*>(record.get());
        return destroyable && (destroyable->state & ToDestroy::kStateDead) != 0;
    });
    corpsesRemoved = true;
}

// Puts back the values of a new state. Read relies on this for items the text does not contain.
void LocationState::Clear() {
    name.clear();
    staticRecords.clear();
    dynamicRecords.clear();
    cameraPosition = Vector3();
    cameraDirection = Vector3{0, 0, 1};
    tracedSavedId = 0;
    rectsOnMapVis.clear();
    corpsesRemoved = false;
}

void LocationState::Write(std::string& out, int indent) const {
    ParconWriter writer(out, indent);
    if (tracedSavedId > 0) {
        writer.Begin("traceObj");
        writer.Base36(static_cast<uint32_t>(tracedSavedId));
        writer.End();
    }
    if (corpsesRemoved) {
        writer.Begin("corpsesRemoved");
        writer.Word("1");
        writer.End();
    }
    writer.Begin("cam");
    const float camera[6] = {cameraPosition.x,  cameraPosition.y,  cameraPosition.z,
                             cameraDirection.x, cameraDirection.y, cameraDirection.z};
    // The first three numbers are the position, written with 3 places; the direction gets 5.
    for (int i = 0; i < 6; ++i) writer.Fixed(camera[i], i < 3 ? 3 : 5);
    writer.End();
    WriteList(writer, "static", staticRecords);
    WriteList(writer, "dynamic", dynamicRecords);
    if (!rectsOnMapVis.empty()) {
        writer.Begin("rectsOnMapVis", true);
        for (int32_t index : rectsOnMapVis) writer.IntLine(index);
        writer.End();
    }
}

void LocationState::Read(ParconCursor& list) {
    // Each object record is filed by its own flags, whichever heading it stands under.
    constexpr auto readRecords = [](LocationState& state, ParconCursor& item) {
        while (item.Next()) {
            // Anything that is not a list headed "obj" is passed over.
            if (!item.IsList()) continue;
            ParconCursor record(item.GetList());
            const char* recordKey = record.ListName();
            if (recordKey && std::strcmp(recordKey, "obj") == 0) state.AddRecord(ReadStateRecord(record));
        }
    };
    static constexpr ParconKey<LocationState> kKeys[] = {
        {"traceObj", [](LocationState& state,
                        ParconCursor& item) { state.tracedSavedId = ParseSavedId(item.NextString(true, "")); }},
        {"corpsesRemoved",
         [](LocationState& state, ParconCursor& item) { state.corpsesRemoved = item.NextInt(true, 0) != 0; }},
        {"cam",
         [](LocationState& state, ParconCursor& item) {
             // Both reads advance the same cursor, so the position must be read first, in the
             // order Write puts the numbers out.
             state.cameraPosition = ReadSavedVector(item, "cam", Vector3());
             state.cameraDirection = ReadSavedDirection(item, "cam", Vector3{0, 0, 1});
         }},
        {"static", readRecords},
        {"dynamic", readRecords},
        {"rectsOnMapVis",
         [](LocationState& state, ParconCursor& item) {
             while (item.Next()) {
                 // A nested list or an element without text adds a 0, so the vector gets one entry
                 // for each element.
                 const char* text = item.IsList() ? nullptr : item.list->elements[item.index].text;
                 state.rectsOnMapVis.push_back(text ? static_cast<int32_t>(std::strtol(text, nullptr, 10)) : 0);
             }
         }},
    };
    // A key entered twice in the table stops the build.
    static_assert(ParconKeysUnique(kKeys));
    // Must come before the name is set, since Clear empties it.
    Clear();
    // Kept in the form the written name reads back as, so that the sorted list keeps its order over saves.
    name = ParconTextAsReadBack(list.NextString(true, ""));
    while (list.Next()) {
        if (!list.IsList()) continue;
        ParconCursor item(list.GetList());
        const char* key = item.ListName();
        if (key) ReadParconKey(kKeys, *this, key, item);
    }
}
