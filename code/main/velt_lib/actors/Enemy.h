#pragma once
// The hostile actor: three scaling factors the game's enemy scaling applies once when the enemy enters play,
// an experience value scaled by its fight factor, a damage scaled by the difficulty, a health bar over it
// on demand, and its weapon's resistance to its own energy after a saved game is restored.

#include <cstdint>

#include "actors/Actor.h"

class Enemy : public Actor {
public:
    // The health bar's colour.
    static constexpr uint32_t kHealthBarRgb = 0xEEDD99;

    Enemy() { kind |= kKindEnemy; }
    const char* ClassName() const override { return "Enemy"; }
    uint32_t KindBit() const override { return kKindEnemy; }

    bool LoadProperty(ParconCursor& cursor) override;
    SceneObject* Clone() const override;
    void CopyFrom(const SceneObject& prototype) override;
    // The three factors; the copy is not scaled (once keeps its own value).
    void CopyCharFactors(const Enemy& other);
    void RenderOverlay() override;
    void RestoreState(const StateRecord& record) override;
    int GetHoverText(char* /*buffer*/) override { return 0; }
    float GetExperienceValue() const override { return Actor::GetExperienceValue() * fightScale; }
    float GetAttackDamage() override;

    // The opacity of the health bar (0: none): a dead enemy has none; with "alt" held or Caps Lock on every
    // enemy shows it, the one under the cursor fully; otherwise only the one under the cursor, faintly.
    static float HealthBarAlpha(bool dead, bool shown, bool underCursor);
    // The damage of the actor's attack at the game's difficulty: 1 easy (x 0.8), 3 hard (x 1.4).
    static float DamageForDifficulty(float damage, int difficulty);

    bool scaled = false;
    float fightScale = 1.0f;
    float lifeScale = 1.0f;
    float damageScale = 1.0f;
    bool once = true;
};
