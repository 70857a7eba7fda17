#pragma once
// D_ACT: the record that holds an actor in a saved game. It keeps the actor's running state on top of the
// moving object's, with its items as records of their own (rebuilt from their class files on restore) and
// the objects it aims at as saved ids, linked again once every object of the location exists.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "actors/Actor.h"
#include "actors/WalkingPath.h"
#include "objects/MovingObject.h"

struct ActorRecord : MovingObjectRecord {
    ActorRecord() { typeFlags |= kRecordActor; }

    // One equipped item: its own record, and whether it was the weapon in hand.
    struct Equipped {
        std::unique_ptr<StateRecord> item;
        bool inHand = false;
    };

    std::vector<Equipped> attItems;
    std::vector<std::unique_ptr<StateRecord>> invItems;
    std::unique_ptr<StateRecord> weapon;  // the standard weapon
    bool standardInHand = false;
    int32_t battery = 0;
    std::optional<GoTarget> goTarget;  // kept while the actor is going to its target
    int32_t nextTarget = 0;            // saved ids; 0: none
    int32_t aimTarget = 0;
    char lastActAnim[Actor::kLastAnimChars + 1] = {};
    uint8_t runMode = 0, runKey = 0;
    int32_t points[4] = {0, 0, 0, 0};
    float resist[3] = {0, 0, 0};
    float energy = 0, energyBase = 0;
    float fightSkill = 0;
    float condition = 0, conditionMax = 0, runCost = 0;
    uint8_t exhausted = 0;
    float boreTime = 0;
    uint8_t boreEnabled = 1;
    float boreDelay = 0;
    int8_t noGetHitLeft = 0;
    uint32_t atAng = 0;
    int32_t shotCount = 0;
    float shotTime = 0, attackFactor = 1;
    float damageFactor = 0, damageBonus = 0;
    float aimTime = 0;
    std::optional<AiState> ai;
};

// D_HER: the hero's experience and free points on top of the actor's record.
struct HeroRecord : ActorRecord {
    HeroRecord() { typeFlags |= kRecordHero; }

    int32_t experience = 0;
    int32_t freePoints = 0;
    // "actHiTech" and "hiTechRun": indexes among the hero's hi-tech items, equipped then in the backpack, in
    // the order the record keeps them; -1 none.
    int32_t selectedHiTech = -1;
    std::vector<int32_t> hiTechRun;
};

// The record of an item as the actor saves it (its class file set); null for no item.
std::unique_ptr<StateRecord> SaveItemRecord(const ItemView* item);
// A new item of the class its definition file's extension names, loaded from it and in no list; null when
// the file names no item class.
ItemView* LoadItemFile(const char* file);
// A new item made from the record's class file and given its state; null when the class file names no
// item.
ItemView* RestoreItemRecord(const StateRecord& record);

// The actors' record classes (D_MIN, D_ACT, D_HER, D_MIS), once at start-up.
void RegisterActorRecords();
