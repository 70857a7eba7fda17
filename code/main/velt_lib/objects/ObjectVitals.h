#pragma once
// What a destroyable object keeps of its life and death: its hit points and their maximum, whether plain
// damage reaches it, the delayed damage running on it, and what its death plays and calls, how long the body
// stays, and the chance and class file of the item it drops. The drop item itself is a game object the
// object owns until it falls, so it stays with the object.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "objects/DelayedDamage.h"

class ObjectVitals {
public:
    float Hp() const { return hp; }
    void SetHp(float value) { hp = value; }
    float MaxHp() const { return maxHp; }
    void SetMaxHp(float value) { maxHp = value; }
    bool CanGetDamage() const { return canGetDamage != 0; }
    void SetCanGetDamage(bool value) { canGetDamage = value ? 1 : 0; }

    // The delayed damage running on the object; null when none is.
    DelayedDamage* Delayed() { return delayedDamage.get(); }
    const DelayedDamage* Delayed() const { return delayedDamage.get(); }
    // Starts a delayed damage, or restarts the running one, with these settings.
    void StartDelayed(float duration, float minInterval, float maxInterval, float minDamage, float maxDamage,
                      uint32_t energyType) {
        if (!delayedDamage) delayedDamage = std::make_unique<DelayedDamage>();
        delayedDamage->Init(duration, minInterval, maxInterval, minDamage, maxDamage, energyType);
    }
    // A copy of a saved one runs in place of any other.
    void RestoreDelayed(const DelayedDamage& saved) { delayedDamage = std::make_unique<DelayedDamage>(saved); }
    void ClearDelayed() { delayedDamage.reset(); }

    const std::vector<std::string>& DieSounds() const { return dieSounds; }
    void AddDieSound(std::string file) { dieSounds.push_back(std::move(file)); }
    void ClearDieSounds() { dieSounds.clear(); }
    // The script function called when the object dies, by name.
    const std::optional<std::string>& DieHandler() const { return dieHandler; }
    void SetDieHandler(std::optional<std::string> name) { dieHandler = std::move(name); }
    float TimeRemoveAfterDie() const { return timeRemoveAfterDie; }
    void SetTimeRemoveAfterDie(float seconds) { timeRemoveAfterDie = seconds; }

    // The chance (0..1, or a count read as one) that a generated item drops.
    float DropChance() const { return dropChance; }
    void SetDropChance(float value) { dropChance = value; }
    // Scales the level of the dropped item; 0 counts as 1.
    float DropLevelFactor() const { return dropLevelFactor; }
    void SetDropLevelFactor(float value) { dropLevelFactor = value; }
    // The class file of the item the object always drops.
    const std::optional<std::string>& DropItemFile() const { return dropItemFile; }
    void SetDropItemFile(std::optional<std::string> file) { dropItemFile = std::move(file); }

    // What a clone takes of its prototype: the hit points but not their maximum, the damage flag, the death
    // sounds, the removal time and the drop data; neither the die handler nor a delayed damage.
    void CopyDefinition(const ObjectVitals& other) {
        dieSounds = other.dieSounds;
        dropChance = other.dropChance;
        dropLevelFactor = other.dropLevelFactor;
        dropItemFile = other.dropItemFile;
        timeRemoveAfterDie = other.timeRemoveAfterDie;
        hp = other.hp;
        canGetDamage = other.canGetDamage;
    }

private:
    float hp = 0, maxHp = 0;
    uint8_t canGetDamage = 1;
    std::unique_ptr<DelayedDamage> delayedDamage;
    std::vector<std::string> dieSounds;
    std::optional<std::string> dieHandler;
    float timeRemoveAfterDie = 0;
    float dropChance = 0;
    float dropLevelFactor = 0;
    std::optional<std::string> dropItemFile;
};
