#include "location_objects/ModelState.h"

#include <cstring>

#include "foundation/Parcon.h"
#include "foundation/Paths.h"

void S_MODEL::Write(std::string& out, const char* prefix) const {
    if (anim)
        out += FormatText("%s(anim \"%s\" %.3f %.2f %.2f)\n", prefix, anim->name.c_str(), anim->elapsed, anim->repeats,
                          anim->speed);
    if (texture) out += FormatText("%s(txr \"%s\")\n", prefix, texture->c_str());
}

bool S_MODEL::ReadProperty(ParconCursor& cursor) {
    const char* key = cursor.ListName();
    if (!key) return false;
    if (std::strcmp(key, "anim") == 0) {
        Anim entry;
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
    return false;
}
