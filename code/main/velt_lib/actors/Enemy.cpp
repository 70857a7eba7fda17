/*
 * Loads an enemy's three factors, copies them, restores the enemy from a saved game and draws its
 * health bar. The base class runs first in copying and restoring, and the enemy's own fields
 * follow. The scaled flag tells whether the factors have been applied: copying the factors clears
 * it and restoring sets it, so that restored values are not scaled a second time.
 */
#include "actors/Enemy.h"

#include <cstring>

#include "actors/GameSettings.h"
#include "foundation/Keyboard.h"
#include "foundation/Parcon.h"
#include "location/Location.h"
#include "objects/GoList.h"
#include "platform/input/InputEvents.h"

bool Enemy::LoadProperty(ParconCursor& cursor) {
    const char* key = cursor.ListName();
    if (key && std::strcmp(key, "charFactors") == 0) {
        fightScale = cursor.NextFloat(true, 1);
        lifeScale = cursor.NextFloat(true, 1);
        damageScale = cursor.NextFloat(true, 1);
        // A fourth value of 0 turns once on; a nonzero one turns it off.
        once = cursor.NextInt(true, 0) == 0;
        return true;
    }
    return Actor::LoadProperty(cursor);
}

SceneObject* Enemy::Clone() const {
    auto* copy = new Enemy();
    copy->CopyFrom(*this);
    // A copy made from an enemy in a location joins that location's object list at once.
    if (location && location->Objects()) location->Objects()->Add(copy, -1);
    return copy;
}

void Enemy::CopyFrom(const SceneObject& prototype) {
    Actor::CopyFrom(prototype);
    // A prototype that is no Enemy leaves the factors and the scaled flag as they are.
    if (const auto* other = dynamic_cast<const Enemy*>(&prototype)) CopyCharFactors(*other);
}

void Enemy::CopyCharFactors(const Enemy& other) {
    fightScale = other.fightScale;
    lifeScale = other.lifeScale;
    damageScale = other.damageScale;
    scaled = false;
}

float Enemy::HealthBarAlpha(bool dead, bool shown, bool underCursor) {
    if (dead || !(shown || underCursor)) return 0;
    return underCursor && shown ? 1.0f : 0.47f;
}

float Enemy::DamageForDifficulty(float damage, int difficulty) {
    if (difficulty == 1) return damage * 0.8f;
    if (difficulty == 3) return damage * 1.4f;
    return damage;
}

float Enemy::GetAttackDamage() { return DamageForDifficulty(Actor::GetAttackDamage(), gameSettings.difficulty); }

void Enemy::RenderOverlay() {
    const bool shown = FrameInputOf(location).KeyDown(kKeyAlt) || platform::CapsLockOn();
    // The cast gives null for a location of another kind, and then the enemy does not count as
    // under the cursor.
    const auto* where = dynamic_cast<const Location*>(location);
    const bool underCursor = where && where->Pick().hoverGameObject == this;
    const float alpha = HealthBarAlpha((state & kStateDead) != 0, shown, underCursor);
    if (alpha > 0) DrawHealthBar(kHealthBarRgb, alpha);
}

void Enemy::RestoreState(const StateRecord& record) {
    Actor::RestoreState(record);
    scaled = true;
    // An enemy's weapon resists its own energy, so that the player who takes it does not burn.
    WeaponView* weapon = Equipment().EquippedWeapon() ? Equipment().EquippedWeapon()->AsWeapon() : nullptr;
    if (!weapon) return;
    static constexpr uint32_t kTags[] = {FourCC("en1"), FourCC("en2"), FourCC("en3")};
    for (int i = 0; i < 3; ++i) {
        // The tag's index picks the resistance: en1 sets kPropResist1, en3 sets kPropResist1 + 2.
        if (weapon->energyType != kTags[i]) continue;
        Equipment().EquippedWeapon()->SetPropertyKind(kPropResist1 + i);
        Equipment().EquippedWeapon()->SetPropertyValue(75);
    }
}
