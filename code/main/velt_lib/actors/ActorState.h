#pragma once
// D_ACT: the record that holds an actor in a saved game. It keeps the actor's running state on top of the
// moving object's, with its items kept by file and values (re-made on restore) and the objects it aims at as
// capture handles, linked again once every object of the location exists. D_HER adds the hero's experience
// and the hi-tech items it selected and runs.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actors/Actor.h"
#include "actors/WalkingPath.h"
#include "item_types/ItemStateData.h"
#include "objects/MovingObject.h"

class ItemPictureView;
class LocationState;

// An item an actor carries, as saved: its file and values, its capture handle and the panel place its picture
// sat in.
struct InventoryEntry : SavedObjectRef {
    using SavedObjectRef::SavedObjectRef;
    // The file and values, then "id" and the "guiObj" block.
    void WriteBody(std::string& out, int indent) const override;
    bool ReadItem(ParconCursor& item) override;

    int32_t savedId = 0;
    GuiPlaceLink guiPlace;
    // The item the last restore made from the entry (held by the actor then); valid only during that restore.
    mutable ItemView* item = nullptr;
};

// The values of the built-in weapon an actor fights with when it holds none.
struct StandardWeaponState {
    float damageMin = 0, damageMax = 0;
    uint32_t energy = 0;  // energy-type tag, 0 none
};

// The actors' kinds (rows in RegisterActorRecords): the actor, the hero, and the enemy and the NPC saved with
// the actor's record.
inline constexpr uint32_t kRecordActor = 0x800;
inline constexpr uint32_t kRecordEnemy = 0x1000;
inline constexpr uint32_t kRecordNpc = 0x2000;
inline constexpr uint32_t kRecordHero = 0x4000;
inline constexpr uint32_t kSavedActor = kSavedMoving | kRecordActor;
inline constexpr uint32_t kSavedEnemy = kSavedActor | kRecordEnemy;
inline constexpr uint32_t kSavedNpc = kSavedActor | kRecordNpc;
inline constexpr uint32_t kSavedHero = kSavedActor | kRecordHero;

struct ActorRecord : MovingObjectRecord {
    static constexpr std::string_view kTag = "D_ACT";
    ActorRecord() { typeFlags |= kRecordActor; }
    std::string_view Tag() const override { return kTag; }

    // The moving object's lines, then the actor's: items, standard weapon, batteries, walk target, next
    // target, last action animation, run flags, points, energy, fight values, the wait before an attack (while
    // aiming) and the AI's state.
    void Write(std::string& out, int indent) const override;
    bool ReadItem(ParconCursor& item) override;
    // The class file and the files of the items carried.
    void CollectFiles(std::vector<std::string>& files) const override;
    // The first entry with a live item of that handle, among the attached items (attached) or the backpack's,
    // whose item shares one of the kind bits (any kind when 0).
    ItemView* FindItem(int32_t handle, uint32_t kindBits, bool attached) const;

    std::vector<InventoryEntry> attItems;
    std::vector<InventoryEntry> invItems;
    std::optional<StandardWeaponState> weapon;
    int32_t battery = 0;
    std::optional<GoTarget> goTarget;  // kept while the actor is going to its target
    int32_t nextTarget = 0;            // capture handles; 0: none
    int32_t aimTarget = 0;
    char lastActAnim[Actor::kLastAnimChars + 1] = {};
    uint8_t runMode = 0, runKey = 0;
    int32_t points[4] = {0, 0, 0, 0};
    float energy = 0, energyBase = 0;
    float fightSkill = 0;
    float condition = 0, conditionMax = 0, runCost = 0;
    uint8_t exhausted = 0;
    float boreTime = 0;
    uint8_t boreEnabled = 0;
    float boreDelay = 0;
    int32_t noGetHitLeft = 0;
    uint32_t atAng = 0;
    int32_t shotCount = 0;
    float shotTime = 0, attackFactor = 0;
    float damageFactor = 0, damageBonus = 0;
    float aimTime = 0;
    std::optional<AiState> ai;
};

// D_HER: the hero's experience and free points, its selected hi-tech item and the ones whose gadgets run
// (capture handles of attached items) on top of the actor's record.
struct HeroRecord : ActorRecord {
    static constexpr std::string_view kTag = "D_HER";
    HeroRecord() { typeFlags |= kRecordHero; }
    std::string_view Tag() const override { return kTag; }

    void Write(std::string& out, int indent) const override;
    bool ReadItem(ParconCursor& item) override;

    int32_t experience = 0;
    int32_t freePoints = 0;
    int32_t selectedHiTech = 0;  // capture handle; 0 none
    std::vector<int32_t> hiTechRun;
};

// The handle an item has in the actor's record: its place (from 1) among the items the actor saves, attached
// ones first; 0 for an item it does not save.
int32_t SavedItemHandle(const Actor& actor, const GameObject* item);

// The AI's lines under "ai" after indent blanks, and one item of them (false for a key it does not know).
void WriteAiState(std::string& out, int indent, const AiState& ai);
bool ReadAiStateItem(ParconCursor& item, AiState& ai);

// An item kept by file and values: captured from a live item (nothing without one), and made again from its
// file (by the location's object manager when there is one) with its values; null when the file makes no
// item. The caller owns what is made.
void CaptureSavedItem(SavedObjectRef& saved, const ItemView* item);
ItemView* RestoreSavedItem(const SavedObjectRef& saved, LocationView* location);
// A new item of the class its definition file's extension names, loaded from it and in no list; null when
// the file names no item class.
ItemView* LoadItemFile(const char* file);

// Where an item's picture lies: false (the link left as it was) unless the picture lies in a named place of a
// named panel. Restoring puts the picture back into that place of the owner's panel of that name (the
// item's holder when owner is null): false when a name is missing, there is no such panel or place, or the
// place refuses it.
bool CaptureGuiPlace(GuiPlaceLink& link, const ItemPictureView* picture);
bool RestoreGuiPlace(const GuiPlaceLink& link, ItemPictureView* picture, Actor* owner);

// The actors' kinds (D_MIN, D_ACT, D_ENE, D_NPC, D_HER, D_MIS), once at start-up.
void RegisterActorRecords();
