#pragma once
// The kinds of saved records. Each kind is one row: the tag written for it, the flags the tag reads back as and
// the maker of its record class (none for a kind saved with the record of the class it falls under). Each
// library that holds record classes keeps the rows of its kinds beside their classes and registers them at
// start-up (RegisterStateRecordKinds); the registered rows are the one table the saved text is read and written
// by. A new saved kind is its record class, whose header names its flags, and its row in its library's list.
//
// A record's flags name its class chain: the root bit (static: a placed object; dynamic: a game object), then
// the bit of each class down to its own, which is always the highest. Placed and game objects' kinds use the
// same bits for kinds of their own; within a part each kind's own bit is its alone.

#include <bit>
#include <cstdint>
#include <string_view>

struct StateRecord;

inline constexpr uint32_t kRecordStatic = 0x1;   // a placed object's record
inline constexpr uint32_t kRecordDynamic = 0x2;  // a game object's record

// The two roots' flags: every placed object's kind extends the first, every game object's the second.
inline constexpr uint32_t kSavedPlaced = kRecordStatic;
inline constexpr uint32_t kSavedGameObject = kRecordDynamic;

using StateRecordMaker = StateRecord* (*)();
template <class T>
StateRecord* MakeStateRecord() {
    return new T();
}

// A kind: the tag written for it, the flags the tag reads back as, and the maker of its own record class (null
// when the kind is made as the record of the nearest class it falls under). The sound point's and the
// teleport's tags stand for their own bit alone, though their classes carry the model's bit too.
struct StateRecordKind {
    std::string_view tag;
    uint32_t flags;
    StateRecordMaker make;
};

// The own bit of a kind's flags: the highest.
constexpr uint32_t StateRecordOwnBit(uint32_t flags) { return std::bit_floor(flags); }
