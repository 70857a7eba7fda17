/*
 * Turns a saved effect into text and back. SavedEffectText writes the serial, file, place,
 * direction and age as short keyed lists, then either a bone or a height. ReadSavedEffect looks up
 * each inner list by its key, in whatever order they come, and replaces numbers out of range
 * before they reach the record. Both sides must agree on the keys and on base 36 for the serial.
 */
#include <charconv>
#include <cmath>
#include <cstring>

#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "objects/ObjectEffects.h"

namespace {

void AppendNumber(std::string& out, float value, int decimals) {
    char buffer[64];
    // to_chars is independent of the locale: a saved game reads the same everywhere.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, decimals);
    // The largest float has 39 digits before the point, so with a sign and 4 decimals it takes 45
    // of the 64 characters. A failed conversion would append nothing.
    out.append(buffer, error == std::errc() ? end : buffer);
}

void AppendVector(std::string& out, const char* key, const Vector3& v) {
    out += '(';
    out += key;
    for (float c : {v.x, v.y, v.z}) {
        out += ' ';
        AppendNumber(out, c, 3);
    }
    out += ')';
}

// A quote inside the text gets a backslash so that it does not end the string early, and line
// breaks are dropped to keep the value on one line.
void AppendQuoted(std::string& out, const char* key, const std::string& text) {
    out += '(';
    out += key;
    out += " \"";
    for (char c : text) {
        if (c == '"') out += '\\';
        if (c != '\n' && c != '\r') out += c;
    }
    out += "\")";
}

// NaN, an infinity or a size above 100000 gives the value outside instead, so a damaged save
// cannot put an effect at an unusable place.
float SavedCoordinate(ParconCursor& values, float outside) {
    const float v = values.NextFloat(false, 0);
    return std::isfinite(v) && std::fabs(v) <= 100000.0f ? v : outside;
}

}  // namespace

std::string SavedEffectText(const SavedEffectRecord& record) {
    std::string out = "(adr ";
    uint32_t serial = record.serial;
    std::string digits;
    // Digits come out lowest first and go in at the front: 71 gives z (35), then 1, so "1z". The
    // loop tests at its end so that serial 0 still writes "0".
    do {
        const uint32_t d = serial % 36;
        digits.insert(digits.begin(), static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10));
        serial /= 36;
    } while (serial != 0);
    out += digits + ')';
    AppendQuoted(out, "fileName", record.fileName);
    AppendVector(out, "pos", record.position);
    AppendVector(out, "dir", record.direction);
    out += "(time ";
    AppendNumber(out, record.time, 4);
    out += ')';
    if (!record.boneName.empty()) {
        AppendQuoted(out, "bone", record.boneName);
    } else {
        out += "(height ";
        AppendNumber(out, record.height, 3);
        out += ')';
    }
    return out;
}

bool ReadSavedEffect(const ParconList* list, SavedEffectRecord* record) {
    if (!list || !record) return false;
    struct Reading {
        SavedEffectRecord* record;
        bool named = false;
    } reading{record};
    static constexpr ParconKey<Reading> kKeys[] = {
        {"adr",
         [](Reading& o, ParconCursor& c) {
             o.record->serial = static_cast<uint32_t>(ParseNumberBase(c.NextString(false, ""), 36));
         }},
        {"fileName",
         [](Reading& o, ParconCursor& c) {
             o.record->fileName = c.NextString(false, "");
             o.named = !o.record->fileName.empty();
         }},
        {"pos",
         [](Reading& o, ParconCursor& c) {
             for (float* field : {&o.record->position.x, &o.record->position.y, &o.record->position.z})
                 *field = SavedCoordinate(c, 0);
         }},
        {"dir",
         [](Reading& o, ParconCursor& c) {
             o.record->direction.x = SavedCoordinate(c, 0);
             o.record->direction.y = SavedCoordinate(c, 0);
             // An unusable z becomes 1, not 0, so a direction with three unusable parts still
             // points along z.
             o.record->direction.z = SavedCoordinate(c, 1);
         }},
        {"time",
         [](Reading& o, ParconCursor& c) {
             const float t = c.NextFloat(false, 0);
             o.record->time = std::isfinite(t) ? t : 0;
         }},
        {"bone", [](Reading& o, ParconCursor& c) { o.record->boneName = c.NextString(false, ""); }},
        {"height", [](Reading& o, ParconCursor& c) { o.record->height = SavedCoordinate(c, 0); }},
    };
    static_assert(ParconKeysUnique(kKeys));
    // Item 0 is passed over, and so is anything that is not a list. Keys that are absent leave the
    // record's fields as the caller set them.
    for (int i = 1; i < list->Count(); ++i) {
        if ((*list)[i].type != kParconList) continue;
        ParconCursor values((*list)[i].list);
        ReadParconKey(kKeys, reading, values.ListName(), values);
    }
    // Without a file name there is no class to make the effect from, so the read fails even though
    // other fields may already be filled.
    return reading.named;
}
