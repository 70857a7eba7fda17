#pragma once
// The record that holds one object in a saved game. Each class that saves itself makes its own record
// type from this one; the game flow keeps a location's records and asks the object manager to rebuild
// the objects from them.
//
// A record's type flags name its class chain (objects/StateRecordKinds.h tells how). In the saved text a record
// is one list, "(obj TAG" and its lines; the tag is its class's (Tag), and reading it back asks the factory for an
// empty record of the class the tag's kind names (StateRecordFactory). Each library registers the kinds of its
// record classes at start-up; a tag whose kind is not registered is read as its root's record.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Math3D.h"
#include "objects/StateRecordKinds.h"

class GameObject;
class ParconCursor;

struct StateRecord {
    static constexpr std::string_view kTag = "D_OBJ";
    virtual ~StateRecord() = default;

    // The tag the record is written under: its class's kind (the row its library registers names it too).
    virtual std::string_view Tag() const { return kTag; }

    // The record's lines, each after indent blanks: the id ("(id %s)", base 36); a game object's record then
    // its class file. A derived class writes its base's lines first, each class through a ParconWriter begun
    // at indent.
    virtual void Write(std::string& out, int indent) const;
    // Reads the items of the list the cursor stands in, from after its position: each element that is a list
    // goes to ReadItem; atoms are skipped.
    void Read(ParconCursor& cursor);
    // One item list, the cursor on its key (compared exactly): true when the class knows the key (its values
    // read), else the base's answer. The base knows "id" and, for a game object's record, "file". A known key
    // without its value is the parser's fatal error.
    virtual bool ReadItem(ParconCursor& item);
    // The definition files a restore of the record loads (its class file, the items it makes again), added
    // to files.
    virtual void CollectFiles(std::vector<std::string>& files) const;

    void SetClassFile(const char* text) {
        if (text)
            classFile = text;
        else
            classFile.reset();
    }

    uint32_t typeFlags = kRecordDynamic;
    std::optional<std::string> classFile;
    // The key of the record in its location's state: a placed object's saved id, or a game object's capture
    // handle (unique among the objects captured together; the other records of the capture refer to the
    // object by it). -1 until set.
    int32_t savedId = -1;
    GameObject* pObject = nullptr;  // during a restore: the object made for the record
};

using StateRecords = std::vector<std::unique_ptr<StateRecord>>;

// The tag of the flags among the registered kinds: "S_..." for a placed object's record, "D_..." for a game
// object's, empty when neither root bit is set. Finer kinds than the record classes have tags of their own
// (D_ENE, D_CHE...).
std::string StateTypeName(uint32_t flags);
// The flags of a tag: "S_" or "D_" (exactly) and a known suffix in any case; an unknown suffix gives the bare
// root, a tag with neither prefix 0.
uint32_t StateTypeFromName(const char* tag);
// A new empty record of the class the flags name; null for flags with neither root bit.
std::unique_ptr<StateRecord> StateRecordFactory(uint32_t flags);

// Registers kinds: the rows of a library's record classes, once at start-up (a tag registered again takes
// the new row). The two roots, S_OBJ and D_OBJ, are always there; a kind not registered is read and written as
// the nearest registered kind its flags fall under.
void RegisterStateRecordKinds(std::span<const StateRecordKind> kinds);
// The registered kinds, those of each part by their own bits from the highest: the order in which a tag or a
// class is chosen, the first whose own bit the flags hold.
std::span<const StateRecordKind> RegisteredStateRecordKinds();
// The kinds of this library (D_OB3D, D_TO_D, D_CHE, D_HOL, D_MOV), once at start-up.
void RegisterObjectRecords();

// The record's list in the saved text at nesting depth indent: "(obj TAG", its lines one deeper, ")".
void WriteStateRecord(std::string& out, const StateRecord& record, int indent);
// A record list (the cursor on its "obj" key): the tag, then the record of its class with its items; null
// when the tag names no record class.
std::unique_ptr<StateRecord> ReadStateRecord(ParconCursor& list);

// Saved ids are written in base 36, lower case, as unsigned 32-bit numbers; read back from any letter case,
// other characters counting 0.
void AppendSavedId(std::string& out, int32_t id);
int32_t ParseSavedId(const char* text);
// A key of a record's text is name (null: none). Inline, for the dozens of keys every record's reading tries.
[[gnu::always_inline]] inline bool IsRecordKey(const char* key, const char* name) {
    if (!key || *key != *name) return false;
    while (*key && *key == *name) ++key, ++name;
    return *key == *name;
}
// A saved game's numbers of places, directions, sizes and angles: a value that is no finite number or lies
// beyond 100000 (no place of a location) cannot be drawn or moved, and stands for the fallback, the key logged.
float ReadSavedNumber(ParconCursor& item, const char* key, float fallback);
// Any other number of a record (a time, a speed, a life): one that is no finite number stands for the fallback,
// the key logged.
float ReadSavedFinite(ParconCursor& item, const char* key, float fallback);
// A whole number of a range (characteristic points): one outside it is taken as the nearest end, logged.
int32_t ReadSavedWhole(ParconCursor& item, const char* key, int32_t low, int32_t high, bool required);
// The largest number a record's place or count may hold.
constexpr int32_t kMaxSavedWhole = 100000;
Vector3 ReadSavedVector(ParconCursor& item, const char* key, const Vector3& fallback);
// The same for a direction, which has no way to point without a length either.
Vector3 ReadSavedDirection(ParconCursor& item, const char* key, const Vector3& fallback);
// A line that stands only for a value other than its default stands only when the text shows that value: a
// value the text rounds to 0 (or cannot hold, written as 0) reads back as the default, and the next save would
// leave the line out. Whether the value written with that many decimals shows a digit other than 0; and that
// and above 0.
bool RecordShowsNonZero(float value, int decimals);
bool RecordShowsPositive(float value, int decimals);
