#pragma once
// The kinds of saved records, in one table: each kind's tag, its flags and the record class the factory makes
// for it. A new saved kind is its record class (its lines written and read) and one row here; the library that
// holds the class registers its maker by the kind's constant (RegisterStateRecordMaker).
//
// A record's flags name its class chain: the root bit (static: a placed object; dynamic: a game object), then
// the bit of each class down to its own, which is always the highest. Placed and game objects' kinds use the
// same bits for kinds of their own.

#include <bit>
#include <cstdint>
#include <string_view>

enum StateRecordFlags : uint32_t {
    kRecordStatic = 0x1,   // a placed object's record
    kRecordDynamic = 0x2,  // a game object's record
    // placed objects' kinds
    kRecordModel = 0x4,
    kRecordTerrainMover = 0x8,
    kRecordSoundPoint = 0x10,
    kRecordTeleport = 0x40,
    // game objects' kinds
    kRecordObject3D = 0x4,
    kRecordItem = 0x8,
    kRecordWeapon = 0x10,
    kRecordArmour = 0x20,
    kRecordHiTech = 0x40,
    kRecordDestroyable = 0x80,
    kRecordChest = 0x100,
    kRecordMine = 0x200,
    kRecordMoving = 0x400,
    kRecordActor = 0x800,
    kRecordEnemy = 0x1000,
    kRecordNpc = 0x2000,
    kRecordHero = 0x4000,
    kRecordMissile = 0x8000,
    kRecordHole = 0x10000,
};

// Each kind's flags: its own bit over the flags of the kind it extends.
inline constexpr uint32_t kSavedPlaced = kRecordStatic;
inline constexpr uint32_t kSavedModel = kSavedPlaced | kRecordModel;
inline constexpr uint32_t kSavedTerrainMover = kSavedPlaced | kRecordTerrainMover;
inline constexpr uint32_t kSavedSoundPoint = kSavedModel | kRecordSoundPoint;
inline constexpr uint32_t kSavedTeleport = kSavedModel | kRecordTeleport;
inline constexpr uint32_t kSavedGameObject = kRecordDynamic;
inline constexpr uint32_t kSavedObject3D = kSavedGameObject | kRecordObject3D;
inline constexpr uint32_t kSavedItem = kSavedObject3D | kRecordItem;
inline constexpr uint32_t kSavedWeapon = kSavedItem | kRecordWeapon;
inline constexpr uint32_t kSavedArmour = kSavedItem | kRecordArmour;
inline constexpr uint32_t kSavedHiTech = kSavedItem | kRecordHiTech;
inline constexpr uint32_t kSavedDestroyable = kSavedObject3D | kRecordDestroyable;
inline constexpr uint32_t kSavedChest = kSavedDestroyable | kRecordChest;
inline constexpr uint32_t kSavedMine = kSavedDestroyable | kRecordMine;
inline constexpr uint32_t kSavedMoving = kSavedDestroyable | kRecordMoving;
inline constexpr uint32_t kSavedActor = kSavedMoving | kRecordActor;
inline constexpr uint32_t kSavedEnemy = kSavedActor | kRecordEnemy;
inline constexpr uint32_t kSavedNpc = kSavedActor | kRecordNpc;
inline constexpr uint32_t kSavedHero = kSavedActor | kRecordHero;
inline constexpr uint32_t kSavedMissile = kSavedObject3D | kRecordMissile;
inline constexpr uint32_t kSavedHole = kSavedDestroyable | kRecordHole;

// A kind: the tag written for it, the flags the tag reads back as, and the flags of the record class made for
// it (its own, or the nearest class it falls under). The sound point's and the teleport's tags stand for their
// own bit alone, though their classes carry the model's bit too.
struct StateRecordKind {
    std::string_view tag;
    uint32_t flags;
    uint32_t classFlags;
};

// The own bit of a kind's flags: the highest.
constexpr uint32_t StateRecordOwnBit(uint32_t flags) { return std::bit_floor(flags); }

// Whether the kind has a record class of its own (else it is made as the record of a class below it).
constexpr bool HasOwnRecordClass(const StateRecordKind& kind) {
    return StateRecordOwnBit(kind.classFlags) == StateRecordOwnBit(kind.flags);
}

// Placed objects' kinds, then game objects', each in the order their flags are tested when a tag or a class is
// chosen: the first whose own bit is set wins; each part ends with its root.
inline constexpr StateRecordKind kStateRecordKinds[] = {
    {"S_TE_MOV", kSavedTerrainMover, kSavedTerrainMover},
    {"S_DEV_SOUND", kSavedPlaced | kRecordSoundPoint, kSavedSoundPoint},
    {"S_DEV_TEL", kSavedPlaced | kRecordTeleport, kSavedTeleport},
    {"S_MODEL", kSavedModel, kSavedModel},
    {"S_OBJ", kSavedPlaced, kSavedPlaced},
    {"D_HOL", kSavedHole, kSavedDestroyable},
    {"D_MIS", kSavedMissile, kSavedMissile},
    {"D_HER", kSavedHero, kSavedHero},
    {"D_NPC", kSavedNpc, kSavedActor},
    {"D_ENE", kSavedEnemy, kSavedActor},
    {"D_ACT", kSavedActor, kSavedActor},
    {"D_MOV", kSavedMoving, kSavedMoving},
    {"D_MIN", kSavedMine, kSavedMine},
    {"D_CHE", kSavedChest, kSavedDestroyable},
    {"D_TO_D", kSavedDestroyable, kSavedDestroyable},
    {"D_HI", kSavedHiTech, kSavedItem},
    {"D_ARM", kSavedArmour, kSavedItem},
    {"D_WEAP", kSavedWeapon, kSavedItem},
    {"D_IT", kSavedItem, kSavedItem},
    {"D_OB3D", kSavedObject3D, kSavedObject3D},
    {"D_OBJ", kSavedGameObject, kSavedGameObject},
};
