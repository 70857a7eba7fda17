#pragma once
// An actor's mind: it listens for objects of the kinds it hates within a hearing box and attacks the
// nearest, patrols a walking path or wanders about, takes breaks between actions, steps away from targets it
// cannot reach, walks away from points where something pushed it, reacts faster when alerted, and can be
// possessed so that it turns on other targets. Read from an AI file named by the actor key "ai".

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "actors/WalkingPath.h"
#include "base/Math3D.h"
#include "objects/Object.h"

class Actor;
class GameObject;
class ParconCursor;
struct ParconList;

// The script switch AiWalking: while off, no AI patrols or wanders.
extern uint8_t aiWalkingEnabled;

// The wander settings (the AI file's "walkWherever" list).
struct AiWander {
    float areaRadius = 100;
    float walkDistMax = 80;
    float breakTime = 1;
    float probability = 1;

    // A walk target around from within areaRadius, at most walkDistMax away; false when none is found or
    // the actor stands in no location.
    bool PickPoint(const Actor& actor, const Vector3& from, Vector3* out) const;
    // True with the wander probability.
    bool RollWander() const;
};

// What a saved game keeps of an AI (the actor record's "ai" entry).
struct AiState {
    std::unique_ptr<WalkingPath> walkingPath;
    bool possessed = false;
    int32_t possessionMask = 0;  // the enemy mask to restore at the possession's end
    float possessionTime = 0;
    int32_t enemyMask = 0;  // the mask in force during a possession (carried with it)
    int32_t state = 1;
    float thinkTime = 0;
    float breakTime = 0;
    float chaseTime = 0;
    float timeSinceAction = 1000;
    uint32_t missT = 0;   // the alert: the value the AI's alert stored, 0 when calm
    float alertTime = 0;  // the alert's countdown: kept in memory, never written (0 after a load)
    float pauseTime = 0;
};

class Ai {
public:
    enum State : int32_t { kIdle = 1, kWalking = 2, kBreak = 4, kAttacking = 8, kWalkingAway = 18 };
    static constexpr const char* kPossessionFx = "data\\fx_class\\hiTech\\poss\\poss_tech.fxstech";

    explicit Ai(Actor& owner);
    virtual ~Ai();
    Ai(const Ai&) = delete;
    Ai& operator=(const Ai&) = delete;

    // A copy of this mind for another actor (its settings, not its run-time state).
    std::unique_ptr<Ai> CloneFor(Actor& owner) const;
    void CopyFrom(const Ai& other);

    // Reads the AI file (a missing value is the parser's fatal error; a missing file leaves the defaults),
    // then resets.
    virtual bool Load(const char* file);
    void LoadFrom(const ParconList* root);
    virtual bool LoadKey(ParconCursor& values);

    // Timers, every frame while the actor animates. A calm mind with nothing pending (most of them, most
    // frames) has none running: it is not even entered then.
    void Advance(float dt) {
        if (missT != 0 || ignoreHologramsTime != 0 || possession || fleePoint) AdvanceTimers(dt);
    }
    // Gathers time and thinks once enough has gathered.
    void Tick(float dt) {
        thinkTime += missT != 0 ? 2 * dt : dt;
        if (thinkTime >= thinkDelay) ThinkNow();
    }
    // Hearing, patrol and wander.
    virtual void Think(float elapsed);
    virtual void Reset();
    // Alerted by the object of the id (a missile's target that it missed, an attack's).
    virtual void Alert(GameObjectId sourceId);

    // What the owner reports.
    void OnIdle();
    void OnAttackStarted();
    void OnTargetOutOfReach();
    bool IsCalm() const { return missT == 0; }
    // The object kinds it attacks (its missiles may hit them too).
    uint32_t EnemyMask() const { return static_cast<uint32_t>(enemyMask); }
    void SetTarget(GameObject* target);
    void BreakAfterAttack();
    float AttackDelay();
    void OnNextTarget() { state = kIdle; }
    void OnReset();
    bool OnAttackNotified() const { return timeSinceAction > breakTime; }
    // After the delay (random, scaled), the owner walks away from the point.
    void FleeFromPoint(const Vector3& point, float scale);
    // The owner walks to a point on its far side from the point: distance long (or a wander walk when
    // distance is negative); false when it cannot.
    bool WalkAwayFrom(const Vector3& point, float distance);
    void StepAwayFrom(const GameObject* object);

    void StartPossession(float time, int32_t mask);
    void EndPossession();
    void RemovePossessionFx();

    WalkingPath* EditWalkingPath();
    void ClearWalkingPath();
    WalkingPath* GetWalkingPath() const { return walkingPath.get(); }

    // The actor's save text: the walking path, when there is one.
    void Save(std::string& out) const;
    // Reads the "ai" list of the save text: every "walkingPath" list (a later one replaces an earlier).
    void LoadSaved(ParconCursor items);
    void SaveState(AiState& out) const;
    void RestoreState(const AiState& in);

    // The object the hearing scan picks (the nearest of the kinds in enemyMask), or null: the hearing test over
    // the location's buckets under the hearing box.
    GameObject* HearingScan() const;

    Actor& Owner() const { return owner; }

    struct Possession {
        int32_t savedMask;
        float time;
    };
    struct FleePoint {
        Vector3 point;
        float delay;
    };

    // The think cadence: time gathered toward the next think, the wait before it, and the think period (the
    // AI file's "updateTime").
    float ThinkTime() const { return thinkTime; }
    void SetThinkTime(float time) { thinkTime = time; }
    float ThinkDelay() const { return thinkDelay; }
    void SetThinkDelay(float delay) { thinkDelay = delay; }
    float UpdateTime() const { return updateTime; }
    // The alert: the id value of the object it was alerted by (0 when calm), and its countdown.
    uint32_t MissT() const { return missT; }
    float AlertTime() const { return alertTime; }
    void SetAlertTime(float time) { alertTime = time; }
    float IgnoreHologramsTime() const { return ignoreHologramsTime; }
    void SetIgnoreHologramsTime(float time) { ignoreHologramsTime = time; }
    // The running possession, or null.
    const Possession* GetPossession() const { return possession.get(); }
    // The point it is about to walk away from, or null.
    const FleePoint* GetFleePoint() const { return fleePoint.get(); }
    void ForgetFleePoint() { fleePoint.reset(); }

    int32_t GetState() const { return state; }
    void SetState(int32_t value) { state = value; }
    // The AI file's "breakAfterAttack" (BreakAfterAttack() starts such a break).
    float BreakAfterAttackTime() const { return breakAfterAttack; }
    void SetBreakAfterAttackTime(float time) { breakAfterAttack = time; }
    float BreakTime() const { return breakTime; }
    void SetBreakTime(float time) { breakTime = time; }
    float TimeStopOutOfScreen() const { return timeStopOutOfScreen; }
    void SetTimeStopOutOfScreen(float time) { timeStopOutOfScreen = time; }
    float TimeLeaveTarget() const { return timeLeaveTarget; }
    float ChaseTime() const { return chaseTime; }
    void SetChaseTime(float time) { chaseTime = time; }
    float TimeSinceAction() const { return timeSinceAction; }
    void SetTimeSinceAction(float time) { timeSinceAction = time; }
    bool UpdateOutOfScreen() const { return updateOutOfScreen; }
    void SetUpdateOutOfScreen(bool on) { updateOutOfScreen = on; }
    float HearDist() const { return hearDist; }
    void SetHearDist(float distance) { hearDist = distance; }
    void SetEnemyMask(uint32_t mask) { enemyMask = static_cast<int32_t>(mask); }
    float BreakAfterMiss() const { return breakAfterMiss; }
    void SetBreakAfterMiss(float time) { breakAfterMiss = time; }
    float PauseTime() const { return pauseTime; }
    void SetPauseTime(float time) { pauseTime = time; }
    // The wander settings, or null when it does not wander.
    const AiWander* Wander() const { return wander.get(); }
    void SetWander(const AiWander& settings) { wander = std::make_unique<AiWander>(settings); }
    bool Provoked() const { return provoked; }
    void SetProvoked(bool on) { provoked = on; }

private:
    void AdvanceTimers(float dt);
    // Thinks for the whole periods gathered; the rest counts toward the next think.
    void ThinkNow();

    // Read by every frame's Advance and Tick: kept together at the front.
    float thinkTime = 0;
    float thinkDelay = 0;
    float updateTime = 0.2f;
    // The alert: the id value of the object it was alerted by, 0 when calm; while set it thinks twice as fast.
    uint32_t missT = 0;
    float alertTime = 0;
    float ignoreHologramsTime = 0;
    std::unique_ptr<Possession> possession;
    std::unique_ptr<FleePoint> fleePoint;

    int32_t state = kIdle;
    float breakAfterAttack = 0;
    float breakTime = 0;
    float timeStopOutOfScreen = 3;
    float timeLeaveTarget = 6;
    float chaseTime = 0;
    float timeSinceAction = 1000;
    bool updateOutOfScreen = false;
    float hearDist = 200;
    int32_t enemyMask = 0;
    float breakAfterMiss = 2;
    float pauseTime = 0;
    std::unique_ptr<AiWander> wander;
    bool wanderRoll = false;
    bool provoked = false;

    // The owner takes on the target: its fight entry point.
    void Engage(GameObject* target);

    Actor& owner;
    std::unique_ptr<WalkingPath> walkingPath;
};
