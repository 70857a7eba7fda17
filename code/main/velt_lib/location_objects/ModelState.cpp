/*
 * Turns a model's saved animation and texture set into lists of the saved text and back, and
 * registers the record kinds of the placed objects. Write and ReadItem mirror each other: both
 * handle the model's own two lists and leave the rest to S_OBJ.
 */
#include "location_objects/ModelState.h"

#include <cstring>

#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"
#include "location_objects/DevSoundPoint.h"
#include "location_objects/DevTeleport.h"
#include "location_objects/terrain_effects/TeMovingObject.h"

void S_MODEL::Write(std::string& out, int indent) const {
    S_OBJ::Write(out, indent);
    ParconWriter writer(out, indent);
    // An unset optional writes no line, so it stays unset in a fresh record read back, which is
    // not the same as an empty name.
    if (anim) {
        writer.Begin("anim");
        writer.Text(anim->name);
        writer.Fixed(anim->elapsed, 3);
        writer.Fixed(anim->repeats, 2);
        writer.Fixed(anim->speed, 2);
        writer.End();
    }
    if (texture) {
        writer.Begin("txr");
        writer.Text(*texture);
        writer.End();
    }
}

bool S_MODEL::ReadItem(ParconCursor& cursor) {
    const char* key = cursor.ListName();
    if (!key) return false;
    if (std::strcmp(key, "anim") == 0) {
        Anim entry;
        // The values carry no keys and are told apart by position alone, so this order must match
        // the one in Write.
        entry.name = cursor.NextString(true, "");
        entry.elapsed = cursor.NextFloat(true, 0);
        entry.repeats = cursor.NextFloat(true, 0);
        entry.speed = cursor.NextFloat(true, 1);
        anim = std::move(entry);
        return true;
    }
    if (std::strcmp(key, "txr") == 0) {
        texture = cursor.NextString(true, "");
        return true;
    }
    return S_OBJ::ReadItem(cursor);
}

void RegisterLocationObjectRecords() {
    static constexpr StateRecordKind kKinds[] = {
        {S_DEV_TEL::kTag, kSavedPlaced | kRecordTeleport, MakeStateRecord<S_DEV_TEL>},
        {S_DEV_SOUND::kTag, kSavedPlaced | kRecordSoundPoint, MakeStateRecord<S_DEV_SOUND>},
        {S_TE_MOV::kTag, kSavedTerrainMover, MakeStateRecord<S_TE_MOV>},
        {S_MODEL::kTag, kSavedModel, MakeStateRecord<S_MODEL>},
    };
    RegisterStateRecordKinds(kKinds);
}
