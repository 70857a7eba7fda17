#pragma once
// A location's saved records as text, for comparing a location with the one its saved state made again: each
// object's record captured in the list's order, its text without the lines holding ids of the location's
// objects (a new location hands them out afresh), the texts sorted; and the links a restore must map again
// (a missile's owner, target and hit list, a hologram's item, an enemy's drop item) checked on the objects.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "actors/Actors.h"
#include "actors/Missile.h"
#include "items/Items.h"
#include "location/Location.h"
#include "objects/GoList.h"
#include "objects/StateRecord.h"

namespace recordtext {

// Each object of the location captured, in the list's order.
inline std::vector<std::unique_ptr<StateRecord>> Capture(Location& location) {
    std::vector<std::unique_ptr<StateRecord>> records;
    GoList* objects = location.Objects();
    for (int i = 0; i < objects->Count3D(); ++i) {
        GameObject* object = objects->Entry3D(i);
        std::unique_ptr<StateRecord> record(object ? object->NewStateRecord() : nullptr);
        if (!record) continue;
        object->SaveState(*record);
        records.push_back(std::move(record));
    }
    return records;
}

// A record's text without the lines that hold ids of the location's objects.
inline std::string WithoutId(const StateRecord& record) {
    std::string text;
    WriteStateRecord(text, record, 0);
    for (const char* key : {"\n (id ", "\n (targetId ", "\n (owner ", "\n (except "}) {
        const size_t at = text.find(key);
        if (at != std::string::npos) text.erase(at, text.find('\n', at + 1) - at);
    }
    return text;
}

// The records' texts in the order of their texts (a restore lists the objects in an order of its own).
inline std::string Texts(const std::vector<std::unique_ptr<StateRecord>>& records) {
    std::vector<std::string> texts;
    for (const auto& record : records) texts.push_back(WithoutId(*record));
    std::sort(texts.begin(), texts.end());
    std::string all;
    for (const std::string& text : texts) all += text + "\n";
    return all;
}

// The links of a location holding one hero with one hologram made by a running hi-tech item, one enemy
// holding an item to drop, one chest and one missile of the hero's aimed at the enemy with the chest in its
// hit list: empty when each names the right object, else the names of the broken ones, each with ";". The
// hit list is tried by adding the chest again (refused when it is there already).
inline std::string LinkFaults(GoList& objects) {
    Hero* hero = nullptr;
    Enemy* enemy = nullptr;
    Missile* missile = nullptr;
    ToDestroy* chest = nullptr;
    for (int i = 0; i < objects.Count3D(); ++i) {
        GameObject* object = objects.Entry3D(i);
        if (auto* h = dynamic_cast<Hero*>(object)) hero = h;
        if (auto* e = dynamic_cast<Enemy*>(object)) enemy = e;
        if (auto* m = dynamic_cast<Missile*>(object)) missile = m;
        if (object && (object->kind & kKindChest)) chest = static_cast<ToDestroy*>(object);
    }
    if (!hero || !enemy || !missile || !chest) return "missing objects;";
    std::string faults;
    if (missile->OwnerId().Value() != hero->id.Value()) faults += "owner;";
    if (missile->TargetId().Value() != enemy->id.Value()) faults += "target;";
    if (missile->AddHit(chest->id)) faults += "hit list;";
    if (hero->holograms.size() == 1) {
        auto* hologram = dynamic_cast<Hologram*>(hero->holograms[0]);
        const bool itemBack = hologram && hologram->link.hiTech && hero->RunningHiTech().size() == 1 &&
                              hologram->link.hiTech == &hero->RunningHiTech()[0]->AsItem();
        if (!itemBack) faults += "hologram item;";
    } else {
        faults += "hologram;";
    }
    if (!enemy->DropItem()) faults += "drop item;";
    return faults;
}

}  // namespace recordtext
