#pragma once
// The actor: the moving object that walks, runs, carries and equips items, follows the commands scripts
// queue for it, gets bored and animates; the hero, the enemies and the non-player characters derive from
// it. Its definition file names its speeds, energy, fight values, grips, standard weapon and AI.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "actors/ActorCombat.h"
#include "actors/ActorEquipment.h"
#include "actors/ActorErrand.h"
#include "actors/ActorMotion.h"
#include "actors/ActorStats.h"
#include "actors/ActorTalk.h"
#include "actors/Ai.h"
#include "actors/CommandQueue.h"
#include "actors/ItemGrip.h"
#include "actors/ItemView.h"
#include "base/Math3D.h"
#include "objects/MovingObject.h"

class Actor;
class DevObjectView;
class Fx;
class GuiPanelView;
class Location;
class PointTrail;
struct AttachedModel;

// The configured game values the actors read.
struct GameSettings;

class Actor : public MovingObject, private CommandRunner {
public:
    enum State : uint32_t {
        kStateIdle = 1,
        kStateWalking = 2,
        kStateMoving = 4,
        kStateRunning = 8,
        kStateAttacking = 0x10,
        kStateAiming = 0x40,
        kStateGoing = 0x80,
        kStateDead = 0x100,
        kStateGuarding = 0x200,
        kStateHit = 0x400,
        kStateBored = 0x800,
    };
    static constexpr int kLastAnimChars = 15;

    Actor();
    ~Actor() override;
    uint32_t KindBit() const override { return kKindActor; }

    // ---- life cycle and definition ----
    bool Load(const char* file, bool skipProperties) override;
    SceneObject* Clone() const override;
    void CopyFrom(const SceneObject& prototype) override;
    // Not dead, and with hit points left (the death that follows the last hit may still be to come).
    bool IsAlive() const override { return MovingObject::IsAlive() && Vitals().Hp() > 0; }

    // ---- items (what the equipment part does with them is its own) ----
    virtual bool TakeItem(ItemView* /*item*/) { return false; }
    void SetLocation(LocationView* newLocation) override;

    // ---- command queue ----
    CommandQueue& Commands() { return commands; }
    void RunCommandQueue();

    // ---- saved properties ----
    // " (trace)" when the location's camera traces the actor; read back, the camera traces it again (from
    // its first update, once the object manager has given it its id).
    void SaveProperties(std::string& out) const override;
    bool LoadSavedProperty(ParconCursor& cursor) override;

    // ---- saved game (D_ACT) ----
    StateRecord* NewStateRecord() const override;
    void SaveState(StateRecord& record) const override;
    // The saved fields, then the items put back without replaying equipping, then life and energy.
    void RestoreState(const StateRecord& record) override;
    void RestoreLinks(const StateRecord& record, const LocationState& state) override;
    int32_t CarriedItemHandle(const GameObject* item) const override;

    // ---- update and animation (walking is the motion part's) ----
    void Update() override;
    virtual void GoIdle(float blendIn, bool clearQueue, bool unused, bool noAnim);
    virtual bool PlayActorAnim(const char* name, float blendIn, float limit, float speed, int32_t code3, int32_t code4);
    void SetAnimCodeOn(bool on, float blend);

    // ---- characteristics (the derived values the later fight rules refine; the rest is the stats part's) ----

    // ---- fighting (the fight rules on the combat part's values are that part's) ----
    // One hit's or shot's damage: the roll plus the bonus, shared among a volley's shots.
    virtual float GetAttackDamage();
    // Attack now, wait for the AI's delay, or walk into range (unless noWalk).
    virtual void AttackTarget(GameObject* target, bool noWalk);
    float Damage(float amount, const Vector3* source, GameObject* attacker, uint32_t energyTag, float attackerSkill,
                 bool indirect) override;
    void Die() override;

    // ---- life and energy ----
    void Resurrect() override;
    void SetMaxHp(float value) override;
    // What killing this actor is worth.
    virtual float GetExperienceValue() const;

    // ---- talk (ActorTalk.cpp; errands are the errand part's) ----
    // Someone to talk to: the talk flag (a non-player character adds its services).
    virtual bool CanTalk() const { return talk.SomethingToSay(); }
    // Refills the quest and dialog lists for this speaker here; answers talkFlag.
    bool RefreshTalkTopics() override;
    // Arriving in a location (teleported, loaded): its talk topics there and its panels, then a living actor
    // stands idle with its queue cleared.
    void OnEnterLocation(const char* locationName) override;
    // The panels the actor owns (the hero's, a non-player character's shop) join the GUI manager while its
    // location runs and leave it when the location stops.
    void OnLocationStart() override { RegisterPanels(); }
    void OnLocationStop() override { UnregisterPanels(); }
    // The panel of that name (the hero's "inv", "char", "hiTech", a non-player character's "shop"; names
    // compare without case); null when the actor has none.
    virtual GuiPanelView* GetPanel(const char* name) const {
        (void)name;
        return nullptr;
    }

    Ai* GetAi() const { return ai.get(); }
    void SetAi(std::unique_ptr<Ai> mind) { ai = std::move(mind); }

    // ---- the parts ----
    ActorStats& Stats() { return stats; }
    const ActorStats& Stats() const { return stats; }
    ActorEquipment& Equipment() { return equipment; }
    const ActorEquipment& Equipment() const { return equipment; }
    ActorCombat& Combat() { return combat; }
    const ActorCombat& Combat() const { return combat; }
    ActorMotion& Motion() { return motion; }
    const ActorMotion& Motion() const { return motion; }
    ActorTalk& TalkState() { return talk; }
    const ActorTalk& TalkState() const { return talk; }
    // What the actor walks to and does on arrival.
    ActorErrand& Errand() { return goTarget; }
    const ActorErrand& Errand() const { return goTarget; }
    // The last action animation played (at most kLastAnimChars characters).
    char* LastActAnim() { return lastActAnim; }
    const char* LastActAnim() const { return lastActAnim; }
    // The location the actor is in, as the location class (null outside one).
    Location* Where() const;
    // The ground type under the walker, 0 without one.
    int GroundTypeUnder() const;
    // The actor the location's camera traces.
    bool IsHero() const;
    // The last action animation again (after a change of codes); false while restoring or without one.
    bool RestartBaseAnimation(float blend);
    // The stored attack speed; the hero's follows its characteristics.
    virtual float GetAttackSpeed() { return stats.AttackSpeed(); }
    // The item bonus waits to be worked out again (equipment changed or the actor was copied).
    bool RecomputePending() const { return recomputePending != 0; }
    // Saved items are being put back: equipping replays nothing.
    bool Restoring() const { return restoring != 0; }
    // The item bonus and derived values, when pending (the actor's update, and the location's frame for the
    // actor its camera follows while the location's update is off): most frames nothing is.
    void RefreshCharacteristics() {
        if (recomputePending || refreshPending) RefreshMarkedCharacteristics();
    }
    // The current points, the maxima and the resistances from the item bonus.
    virtual void RecalcStats();

protected:
    // ---- what the parts ask of the actor (the stats and equipment parts alone call these) ----
    friend class ActorEquipment;
    friend class ActorStats;
    // The item bonus waits to be worked out again (equipment changed); the derived values wait (the bonus
    // stays); the bonus has just been worked out and the derived values from it.
    void MarkRecomputePending() { recomputePending = 1; }
    void MarkRefreshPending() { refreshPending = 1; }
    void MarkCharacteristicsComputed() {
        recomputePending = 0;
        refreshPending = 1;
    }
    // The base values the maxima start from; the hero's level rules replace them.
    virtual float GetMaxHpBase(bool /*withItems*/) const { return Vitals().MaxHp(); }
    virtual float GetMaxEnergyBase(bool /*withItems*/) const { return stats.EnergyBase(); }
    // The stats part's news: energy was set (from the value before).
    virtual void OnEnergySet(float /*before*/) {}
    // The equipment part's news: a weapon was equipped or unequipped (after), an item is about to be
    // detached (before; also for null).
    virtual void OnWeaponChanged() {}
    virtual void OnDetachingItem(ItemView* /*item*/) {}
    // After an item was taken off (found among the worn ones).
    virtual void OnItemDetached(ItemView* /*item*/) {}
    // The weapon trail and the attack's effects go (a weapon left the hand).
    void ReleaseTrailAndFx();

    // ---- the object interface, reached through the base classes ----
    const char* ClassName() const override { return "Actor"; }
    // The kind's own script methods, then the Actor table's, then the base classes'.
    ScriptMethod* FindScriptMethod(const char* methodName) override;
    bool LoadProperty(ParconCursor& cursor) override;
    void Unload() override;
    void OnAdded() override;
    void OnRemoved() override;
    void StartMoveAnim() override;
    bool OnStopMoving() override;
    bool OnAnimEvent(int kind, const AnimEventData* data) override;
    float GetAnimSpeed() const override;
    // An attack (and a dying animation) goes on off screen; an attacker never fades out. Final: the update
    // of every actor asks it off screen, without a look in the table.
    bool UpdatesWhenHidden() const final;
    bool IsFadedOut() const override { return (state & kStateAttacking) ? false : MovingObject::IsFadedOut(); }
    void TryGuard(const Vector3* source, GameObject* attacker, uint32_t energyTag, float attackerSkill) override;
    bool OnHit(float attackerSkill) override;
    // The figure, then, while the actor has something to say, its talk marker above it: the balloon
    // picture "quest" when a quest waits, else "dialog".
    void RenderObject(int pass, uint32_t tint) override;

    virtual void AiReset();
    // The killer's side of a kill (the hero's comment).
    virtual void OnKilled(Actor* victim);
    virtual void SetNextTarget(GameObject* target);
    // The panels the actor owns join the GUI manager (and leave it) with its location; a dying actor closes
    // (hides) the shown ones, which stay with the GUI manager.
    virtual void RegisterPanels() {}
    virtual void UnregisterPanels() {}
    virtual void ClosePanels() {}
    // What the actor thinks of each frame (the hero adds its own first).
    virtual void Think();
    // What follows the characteristics once the actor's file is read: the hero's fight skill, condition and
    // damage factor (other actors keep their file's).
    virtual void RecalcAfterLoad() {}
    // The second animation code: the object's own, else the aim tag.
    int32_t AnimCode2() const {
        return Animation().Code() != 0 ? Animation().Code() : static_cast<int32_t>(combat.AimTag());
    }

private:
    // The AI's answers (without an AI: nothing, 0, nothing, true).
    void AiBreakAfterAttack();
    float AiGetAttackDelay();
    bool AiNotifyAttack(GameObject* target);
    // Attack after the AI's delay, without walking.
    void EngageTarget(GameObject* target);
    void StartAttack(GameObject* target);
    void PlayHitEvents();
    // What an aiming, attacking, hit or walking actor thinks of each frame.
    void ThinkActions();
    // The think steps of aiming (0x40) and attacking (0x10, the volley and the next target).
    void ThinkAiming();
    void ThinkAttacking();
    void CreateTrail();
    void ReleaseTrail();
    void ShowMissileModel(int flags);
    void SetAnimCode(int32_t code, float blend);
    void RefreshMarkedCharacteristics();
    void PlayBoredAnim();
    // Hands a "trace" read to the location's camera (traceRequested); false when none was waiting.
    bool TakeTraceRequest();
    void ExecuteCommand(const QueuedCommand& command) override;
    void RunCommandScript(const std::string& text) override;
    bool CommandAnimRunning() override;
    bool CommandMoving() override;

    // The parts, laid out so that the fields every update reads share two places: the fight part ends with the
    // shot timer and the equipment starts with the weapons and the trail; the talk part ends with its flag,
    // then come the mind, the actor's own flags, the motion (boredom first) and the queue's positions.
    char lastActAnim[kLastAnimChars + 1] = {};
    ActorErrand goTarget;
    ActorStats stats;
    ActorCombat combat;
    ActorEquipment equipment;
    ActorTalk talk;
    std::unique_ptr<Ai> ai;
    uint8_t traceRequested = 0;
    // The errand's walk has just ended: the next think step checks the arrival once more, from the place the
    // walk's last step reached (cleared by GoIdle).
    bool errandWalkEnded = false;
    uint8_t restoring = 0;
    // The item bonus, or the values derived from it, wait to be worked out again.
    uint8_t recomputePending = 0;
    uint8_t refreshPending = 0;
    ActorMotion motion;
    CommandQueue commands;
};

// The index of an energy type name: 0, 1, 2 for "en1", "en2", "en3" (any case), 4 for others and none.
int EnergyIndexFromName(const char* name);
// Four characters packed little-endian ("+25" and its terminating zero).
constexpr uint32_t FourCC(const char (&text)[4]) {
    return static_cast<uint32_t>(static_cast<unsigned char>(text[0])) |
           static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 16;
}
