/*
 * Reads and writes the records a saved game keeps of its objects, and holds the table that links
 * each record's tag, type flags and maker. Writing puts the tag first and nests the record's own
 * items after it. Reading turns the tag into flags, the flags into a new record through the
 * factory, and then lets that record take the items it knows. Lookups stop at the first match, so
 * they depend on the table staying sorted by own bit from the highest. Kinds must be registered
 * before a save that uses them is read.
 */
#include "objects/StateRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "base/CaseFold.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"
#include "foundation/Paths.h"
#include "objects/LocationState.h"
#include "objects/MovingObject.h"
#include "objects/Object3DState.h"

namespace {

// A kind is of the part of the table its flags' root names.
bool InPart(const StateRecordKind& kind, uint32_t root) {
    return (kind.flags & kRecordStatic) == (root & kRecordStatic);
}

// The registered kinds, by own bit from the highest (parts mixed: each lookup keeps to its part); the roots
// from the start.
std::vector<StateRecordKind>& Kinds() {
    // Built on first use, so registration may run before this file's other statics exist. The two
    // roots are there from the start as the last resort of each part.
    static std::vector<StateRecordKind> kinds = {{StateRecord::kTag, kSavedGameObject, MakeStateRecord<StateRecord>},
                                                 {S_OBJ::kTag, kSavedPlaced, MakeStateRecord<S_OBJ>}};
    return kinds;
}

// The static bit wins when both are set; 0 means the flags belong to neither part.
uint32_t RootOf(uint32_t flags) { return flags & kRecordStatic ? kRecordStatic : flags & kRecordDynamic; }

}  // namespace

// Tests the text as it would be written, not the float: 0.004 at 2 decimals becomes 0.00 and
// counts as zero, while at 3 decimals it shows 0.004 and does not.
bool RecordShowsNonZero(float value, int decimals) {
    std::string text;
    AppendParconFixed(text, value, decimals);
    return text.find_first_of("123456789") != std::string::npos;
}

bool RecordShowsPositive(float value, int decimals) { return value > 0 && RecordShowsNonZero(value, decimals); }

// A negative id goes out as its unsigned 32-bit value, so -1 is written as 4294967295 in base 36,
// and ParseSavedId wraps it back to -1.
void AppendSavedId(std::string& out, int32_t id) { AppendParconBase36(out, static_cast<uint32_t>(id)); }

int32_t ParseSavedId(const char* text) {
    // Every character counts: 0-9, then letters of either case for 10..35, anything else 0; the sum wraps at
    // 32 bits, so every value written reads back.
    uint32_t sum = 0;
    // Null or empty text gives 0. "1z" gives 1, then 1 * 36 + 35 = 71.
    for (const char* c = text ? text : ""; *c; ++c) {
        uint32_t digit = 0;
        if (*c >= '0' && *c <= '9')
            digit = static_cast<uint32_t>(*c - '0');
        else if (*c >= 'a' && *c <= 'z')
            digit = static_cast<uint32_t>(*c - 'a' + 10);
        else if (*c >= 'A' && *c <= 'Z')
            digit = static_cast<uint32_t>(*c - 'A' + 10);
        sum = sum * 36 + digit;
    }
    return static_cast<int32_t>(sum);
}

void StateRecord::Write(std::string& out, int indent) const {
    ParconWriter writer(out, indent);
    writer.Begin("id");
    writer.Base36(static_cast<uint32_t>(savedId));
    writer.End();
    // A static record stores no class file, and ReadItem likewise ignores the key for one.
    if (typeFlags & kRecordStatic) return;
    writer.Begin("file");
    writer.Text(classFile ? classFile->c_str() : "");
    writer.End();
}

// Takes the rest of the cursor, passing over loose values. ReadItem's answer is not used, so an
// item with an unknown key is skipped and the others still load.
void StateRecord::Read(ParconCursor& cursor) {
    while (cursor.Next()) {
        if (!cursor.IsList()) continue;
        ParconCursor item(cursor.GetList());
        ReadItem(item);
    }
}

// True means the key was taken; false leaves it open for an override to try its own keys.
bool StateRecord::ReadItem(ParconCursor& item) {
    const char* key = item.ListName();
    if (!key) return false;
    if (IsRecordKey(key, "id")) {
        savedId = ParseSavedId(item.NextString(true, ""));
        return true;
    }
    if (!(typeFlags & kRecordStatic) && IsRecordKey(key, "file")) {
        classFile = item.NextString(true, "");
        return true;
    }
    return false;
}

namespace {

constexpr float kMaxSavedNumber = 100000.0f;

// Finite and at most 100000 in size, either sign; NaN fails the first test.
bool Usable(float value) { return std::isfinite(value) && std::fabs(value) <= kMaxSavedNumber; }

void LogUnusable(const char* key) {
    if (appLog) appLog->Printf("A saved \"%s\" holds no number the game can use: its default stands\n", key);
}

// The next number of a saved record when it passes the test, else the fallback with a log line naming its key.
template <typename Test>
float ReadSavedChecked(ParconCursor& item, const char* key, float fallback, Test usable) {
    const float value = item.NextFloat(true, fallback);
    if (usable(value)) return value;
    LogUnusable(key);
    return fallback;
}

}  // namespace

// Refuses NaN and infinities but sets no limit on size, unlike ReadSavedNumber.
float ReadSavedFinite(ParconCursor& item, const char* key, float fallback) {
    return ReadSavedChecked(item, key, fallback, [](float value) { return std::isfinite(value); });
}

int32_t ReadSavedWhole(ParconCursor& item, const char* key, int32_t low, int32_t high, bool required) {
    // The low end is handed over as the default. Within 0..10 a saved 12 becomes 10 and a saved -3
    // becomes 0, each with a log line.
    const int32_t value = item.NextInt(required, low);
    if (value >= low && value <= high) return value;
    if (appLog)
        appLog->Printf("A saved \"%s\" of %d lies outside %d..%d: it is taken as the nearest\n", key, value, low, high);
    return std::clamp(value, low, high);
}

float ReadSavedNumber(ParconCursor& item, const char* key, float fallback) {
    return ReadSavedChecked(item, key, fallback, Usable);
}

// One unusable component rejects the whole vector, so saved and fallback parts are never mixed.
Vector3 ReadSavedVector(ParconCursor& item, const char* key, const Vector3& fallback) {
    const Vector3 value = ReadParconVector(item);
    if (Usable(value.x) && Usable(value.y) && Usable(value.z)) return value;
    LogUnusable(key);
    return fallback;
}

Vector3 ReadSavedDirection(ParconCursor& item, const char* key, const Vector3& fallback) {
    const Vector3 value = ReadSavedVector(item, key, fallback);
    // The squared length is compared, so a vector of about 0.000001 or shorter has no usable
    // direction. The fallback is returned untested and should have a length itself.
    if (value.x * value.x + value.y * value.y + value.z * value.z > 1e-12f) return value;
    LogUnusable(key);
    return fallback;
}

void StateRecord::CollectFiles(std::vector<std::string>& files) const {
    if (classFile) files.push_back(*classFile);
}

std::string StateTypeName(uint32_t flags) {
    const uint32_t root = RootOf(flags);
    if (!root) return {};
    // With the table sorted from the highest bit, the first match is the most specific kind the
    // flags hold. Flags without a root give an empty name.
    for (const StateRecordKind& kind : Kinds())
        if (InPart(kind, root) && (flags & StateRecordOwnBit(kind.flags))) return std::string(kind.tag);
    return {};
}

// The prefix picks the part and must be in capitals; the rest matches in any case. Registered tags
// need at least two characters, because substr throws past the end.
uint32_t StateTypeFromName(const char* tag) {
    if (!tag) return 0;
    const bool isStatic = std::strncmp(tag, "S_", 2) == 0;
    if (!isStatic && std::strncmp(tag, "D_", 2) != 0) return 0;
    const uint32_t root = isStatic ? kRecordStatic : kRecordDynamic;
    const std::string_view suffix(tag + 2);
    for (const StateRecordKind& kind : Kinds())
        if (InPart(kind, root) && EqualNoCase(suffix, kind.tag.substr(2))) return kind.flags;
    // An unknown name after a good prefix still gives the root, so the object can come back as a
    // plain record instead of being lost.
    return root;
}

std::unique_ptr<StateRecord> StateRecordFactory(uint32_t flags) {
    const uint32_t root = RootOf(flags);
    if (!root) return nullptr;
    // The first class whose own bit the flags hold: the kind's own, else the nearest it falls under; the root's
    // at the latest.
    for (const StateRecordKind& kind : Kinds())
        if (kind.make && InPart(kind, root) && (flags & StateRecordOwnBit(kind.flags)))
            return std::unique_ptr<StateRecord>(kind.make());
    return nullptr;
}

void RegisterStateRecordKinds(std::span<const StateRecordKind> kinds) {
    std::vector<StateRecordKind>& registered = Kinds();
    for (const StateRecordKind& kind : kinds) {
        // A kind with the same tag is replaced, which lets a later registration supply a maker or
        // new flags without leaving a duplicate.
        std::erase_if(registered, [&](const StateRecordKind& known) { return known.tag == kind.tag; });
        // Finds the first kind with a lower own bit and inserts before it: with bits 8 and 2
        // present, 4 goes between them. Equal bits keep their order of registration.
        const auto at = std::find_if(registered.begin(), registered.end(), [&](const StateRecordKind& known) {
            return StateRecordOwnBit(known.flags) < StateRecordOwnBit(kind.flags);
        });
        registered.insert(at, kind);
    }
}

// The span looks straight into the table, so a later registration can invalidate it; take it again
// afterwards.
std::span<const StateRecordKind> RegisteredStateRecordKinds() { return Kinds(); }

void RegisterObjectRecords() {
    // The entries with a null maker make their names and flags known; the factory passes over them
    // and takes a lower kind the flags also hold, until the same tag is registered with a maker.
    static constexpr StateRecordKind kKinds[] = {
        {"D_HOL", kSavedHole, nullptr},
        {MovingObjectRecord::kTag, kSavedMoving, MakeStateRecord<MovingObjectRecord>},
        {"D_CHE", kSavedChest, nullptr},
        {ToDestroyRecord::kTag, kSavedDestroyable, MakeStateRecord<ToDestroyRecord>},
        {Object3DRecord::kTag, kSavedObject3D, MakeStateRecord<Object3DRecord>},
    };
    RegisterStateRecordKinds(kKinds);
}

void WriteStateRecord(std::string& out, const StateRecord& record, int indent) {
    ParconWriter writer(out, indent);
    writer.Begin("obj");
    writer.Word(record.Tag());
    writer.Nested([&record](std::string& text, int depth) { record.Write(text, depth); });
    writer.End();
}

std::unique_ptr<StateRecord> ReadStateRecord(ParconCursor& list) {
    // The tag must be taken first: it chooses the class, and Read then goes on from the same
    // cursor position.
    const char* tag = list.NextString(true, "");
    std::unique_ptr<StateRecord> record = StateRecordFactory(StateTypeFromName(tag));
    const bool known = std::any_of(Kinds().begin(), Kinds().end(),
                                   [tag](const StateRecordKind& kind) { return EqualNoCase(kind.tag, tag); });
    if (!known && appLog)
        appLog->Printf(record ? "A saved object of the unknown kind \"%s\" comes back as a plain one\n"
                              : "A saved object of the unknown kind \"%s\" is left out\n",
                       tag);
    // A null record means the tag named neither part; the caller gets null and the items stay
    // unread.
    if (record) record->Read(list);
    return record;
}
