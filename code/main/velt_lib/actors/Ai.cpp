/*
 * Turns gathered frame time into decisions for one actor and moves its state between idling,
 * walking, attacking and breaks. Tick saves up time and calls ThinkNow, which hands whole periods
 * to Think; Think listens for a target first, and only without one does it patrol or wander. The
 * owner answers through reports such as OnIdle, OnAttackStarted and OnTargetOutOfReach, which set
 * the state. The two sides meet in timeSinceAction and breakTime: a method that wants a rest sets
 * both, and Think starts nothing new until enough of the break has passed.
 */
#include "actors/Ai.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "actors/Actor.h"
#include "actors/HearingTest.h"
#include "actors/WalkingPath.h"
#include "foundation/AppState.h"
#include "foundation/Console.h"
#include "foundation/FrameClock.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "foundation/Random.h"
#include "location/BucketVisit.h"
#include "location/Location.h"
#include "location/LocationQueries.h"
#include "location/PathFinder.h"
#include "objects/GameObject.h"

uint8_t aiWalkingEnabled = 1;

namespace {

Location* LocationOf(const Actor& actor) { return actor.Where(); }

}  // namespace

// ---- wander ----

bool AiWander::PickPoint(const Actor& actor, const Vector3& from, Vector3* out) const {
    Location* location = LocationOf(actor);
    if (!location) return false;
    const float length = RandomFloat(location->RectSizeX(), walkDistMax);
    return location->Paths().FindRandomWalkTarget(out, from, from, areaRadius, length,
                                                  static_cast<int>(actor.KindBit()), nullptr);
}

bool AiWander::RollWander() const { return RandomFloat(0, 1) <= probability; }

// ---- life cycle ----

Ai::Ai(Actor& owner) : owner(owner) { thinkDelay = RandomFloat(1, 5) * updateTime; }

// The path is destroyed only after this body, with the other members, so its back pointer is
// cleared first and never names a mind that is being torn down.
Ai::~Ai() {
    if (walkingPath) walkingPath->owner = nullptr;
}

// This is not virtual and builds a plain Ai, so copying a derived mind yields only the base
// settings.
std::unique_ptr<Ai> Ai::CloneFor(Actor& newOwner) const {
    auto copy = std::make_unique<Ai>(newOwner);
    copy->CopyFrom(*this);
    return copy;
}

void Ai::CopyFrom(const Ai& other) {
    updateTime = other.updateTime;
    thinkDelay = RandomFloat(1, 5) * updateTime;
    breakAfterAttack = other.breakAfterAttack;
    timeStopOutOfScreen = other.timeStopOutOfScreen;
    updateOutOfScreen = other.updateOutOfScreen;
    timeLeaveTarget = other.timeLeaveTarget;
    breakAfterMiss = other.breakAfterMiss;
    hearDist = other.hearDist;
    enemyMask = other.enemyMask;
    breakTime = 0;
    alertTime = 0;
    wander = other.wander ? std::make_unique<AiWander>(*other.wander) : nullptr;
    wanderRoll = wander ? wander->RollWander() : false;
}

bool Ai::Load(const char* file) {
    Parcon parcon;
    const bool read = file && parcon.Parse(file, false);
    if (!read) {
        // The actor keeps the AI's defaults: said on the console and in the log, naming the file.
        if (console) console->Printf("AI file %s not found\n", file ? file : "");
        if (appLog) appLog->Printf("AI file \"%s\" not found: the actor keeps the AI's defaults\n", file ? file : "");
    }
    // This runs after a failed read too: LoadFrom accepts a null root and still ends in Reset, so
    // the mind starts from kIdle either way.
    LoadFrom(parcon.root);
    return read;
}

void Ai::LoadFrom(const ParconList* root) {
    if (root) {
        ParconCursor items(root);
        while (items.Next()) {
            const ParconList* list = items.GetList();
            if (!list) continue;
            ParconCursor values(list);
            LoadKey(values);
        }
    }
    Reset();
}

bool Ai::LoadKey(ParconCursor& values) {
    // Numeric settings mostly pass their present value as the fallback. The breakAfterAttack entry
    // also sets breakTime, so the setting and the break in force start out equal.
    static constexpr ParconKey<Ai> kKeys[] = {
        {"updateTime", [](Ai& o, ParconCursor& c) { o.updateTime = c.NextFloat(true, o.updateTime); }},
        {"timeStopOutOfScreen",
         [](Ai& o, ParconCursor& c) { o.timeStopOutOfScreen = c.NextFloat(true, o.timeStopOutOfScreen); }},
        {"updateOutOfScreen", [](Ai& o, ParconCursor& c) { o.updateOutOfScreen = c.NextInt(true, 0) != 0; }},
        {"timeLeaveTarget", [](Ai& o, ParconCursor& c) { o.timeLeaveTarget = c.NextFloat(true, o.timeLeaveTarget); }},
        {"breakAfterAttack",
         [](Ai& o, ParconCursor& c) { o.breakAfterAttack = o.breakTime = c.NextFloat(true, o.breakAfterAttack); }},
        {"breakAfterMiss", [](Ai& o, ParconCursor& c) { o.breakAfterMiss = c.NextFloat(true, o.breakAfterMiss); }},
        {"hearDist", [](Ai& o, ParconCursor& c) { o.hearDist = c.NextFloat(true, o.hearDist); }},
        {"enemy",
         [](Ai& o, ParconCursor& c) {
             // Clearing first makes the list replace the old mask; the bits of all the names that
             // follow are then joined with OR.
             o.enemyMask = 0;
             o.enemyMask |= static_cast<int32_t>(KindBitFromName(c.NextString(true, "")));
             while (c.HasNextValue()) o.enemyMask |= static_cast<int32_t>(KindBitFromName(c.NextString(false, "")));
         }},
        {"walkWherever",
         [](Ai& o, ParconCursor& c) {
             // The settings go back to their defaults before the fields are read, so a second list
             // does not inherit from the first: one that names only areaRadius gets walkDistMax
             // 80, breakTime 1 and probability 1.
             if (!o.wander) o.wander = std::make_unique<AiWander>();
             *o.wander = AiWander();
             ParconCursor items(c);
             while (items.Next()) {
                 const ParconList* list = items.GetList();
                 if (!list) continue;
                 ParconCursor field(list);
                 const char* name = field.ListName();
                 if (!name) continue;
                 if (std::strcmp(name, "areaRadius") == 0)
                     o.wander->areaRadius = field.NextFloat(true, 0);
                 else if (std::strcmp(name, "walkDistMax") == 0)
                     o.wander->walkDistMax = field.NextFloat(true, 0);
                 else if (std::strcmp(name, "breakTime") == 0)
                     o.wander->breakTime = field.NextFloat(true, 0);
                 else if (std::strcmp(name, "probability") == 0)
                     o.wander->probability = field.NextFloat(true, 0);
             }
         }},
    };
    static_assert(ParconKeysUnique(kKeys));
    return ReadParconKey(kKeys, *this, values.ListName(), values);
}

// ---- the frame ----

void Ai::AdvanceTimers(float dt) {
    // alertTime counts only while missT is set. When it runs out both are cleared, which makes the
    // mind calm again and ends the doubled time gathering in Tick.
    if (missT != 0) {
        alertTime -= dt;
        if (alertTime <= 0) {
            missT = 0;
            alertTime = 0;
        }
    }
    if (ignoreHologramsTime != 0) ignoreHologramsTime = std::fmax(0.0f, ignoreHologramsTime - dt);
    if (possession) {
        // Possession runs on the frame clock's time, not on the dt passed in.
        possession->time -= static_cast<float>(frameClock.actFrameTime);
        if (possession->time <= 0) EndPossession();
    }
    if (fleePoint) {
        fleePoint->delay -= dt;
        if (fleePoint->delay <= 0) {
            // The point is copied because OnIdle and Reset free fleePoint, and a reference into it
            // would dangle if the walk led to either. The distance of -1 asks for a wander walk,
            // so a mind without wander settings stays put, yet it still drops the point and takes
            // the break.
            const Vector3 point = fleePoint->point;
            WalkAwayFrom(point, -1);
            fleePoint.reset();
            timeSinceAction = 0;
            breakTime = RandomFloat(0.7f, 2.0f);
        }
    }
}

// With updateTime 0.2 and 0.7 gathered, Think gets 0.6 and 0.1 is kept. A period of zero or less
// skips fmod, which would give NaN for zero, and passes on all the time gathered.
void Ai::ThinkNow() {
    // Think in whole periods of updateTime; the rest counts toward the next think.
    const float rest = updateTime > 0 ? std::fmod(thinkTime, updateTime) : 0.0f;
    Think(thinkTime - rest);
    thinkTime = rest;
    thinkDelay = RandomFloat(1, 5) * updateTime;
}

// The members low, high and at are filled in only when the test listens, so Listens() must be
// checked before ScanBuckets(), which also uses location without a null check. A reach of 200
// gives a box 400 units wide on each axis, centred on the owner.
HearingTest::HearingTest(const Ai& ai)
    : owner(&ai.Owner()),
      location(LocationOf(ai.Owner())),
      ignoreHologramsTime(ai.IgnoreHologramsTime()),
      mask(ai.EnemyMask()),
      nearest(std::numeric_limits<float>::infinity()) {
    const float reach = ai.HearDist();
    // A hearing distance from data that is no distance hears nothing.
    listens = location && mask != 0 && reach >= 0 && std::isfinite(reach);
    if (!listens) return;
    at = owner->GetPosition();
    low = at - Vector3{reach, reach, reach};
    high = at + Vector3{reach, reach, reach};
}

void HearingTest::ScanBuckets() {
    // An object filed in several buckets comes once for each: the answer does not change.
    VisitGameObjectsInBox(location->Grid(), low, high, [this](GameObject* object) { Consider(object); });
}

GameObject* Ai::HearingScan() const {
    HearingTest test(*this);
    if (!test.Listens()) return nullptr;
    test.ScanBuckets();
    return test.Winner();
}

// The checks run from cheapest reason to stop to actual choice: switched off or dead, too long off
// screen, busy, still on a break. Time passed in while alerted was gathered at double rate, so
// pauses and breaks also run out twice as fast.
void Ai::Think(float elapsed) {
    if (cheatAiOff || !owner.location || !owner.IsAlive()) return;
    if (!updateOutOfScreen && !owner.IsOnScreen() && owner.OnScreen().TimeOff() > timeStopOutOfScreen) {
        // An idle mind off screen has nothing to undo. Any other state is reset once, and the next
        // think then stops here.
        if (state == kIdle) return;
        Reset();
        if (!(owner.state & (Actor::kStateIdle | Actor::kStateBored))) owner.GoIdle(0.2f, true, false, false);
        return;
    }
    pauseTime = std::fmax(0.0f, pauseTime - elapsed);
    // While the state is kBreak the clock is held at 0, so the break only begins to count once a
    // report such as OnIdle has left that state.
    if (state == kBreak)
        timeSinceAction = 0;
    else
        timeSinceAction += elapsed;
    const bool ownerIdle = (owner.state & (Actor::kStateIdle | Actor::kStateBored)) != 0;
    // A patrolling or wandering mind has both kIdle and kWalking set (1 | 2 = 3) and so keeps
    // listening on the way. kAttacking (8) and kWalkingAway (18) lack the idle bit, so they stop
    // here until the owner is idle.
    if (!ownerIdle && !(state & kIdle)) return;
    // Thinking resumes after 70% of the break: a breakTime of 2 blocks it up to 1.4 seconds.
    // OnAttackNotified waits for the full break.
    if (timeSinceAction <= 0.7f * breakTime) return;

    bool found = false;
    if (enemyMask != 0) {
        if (GameObject* target = HearingScan()) {
            // A target found by hearing is not a provocation, so StepAwayFrom will do nothing for
            // it, unlike one given through SetTarget.
            provoked = false;
            Engage(target);
            found = true;
        }
    }
    Vector3 point;
    // A walking path takes precedence over wandering, and wander settings are not consulted while
    // one exists. An empty path is dropped here, so wandering can start at the next think.
    if (walkingPath) {
        if (found || pauseTime > 0 || !ownerIdle) return;
        if (walkingPath->Count() == 0) {
            walkingPath.reset();
            return;
        }
        WalkingPoint* next = walkingPath->NextPoint();
        if (!next) return;
        point = next->pos;
    } else {
        if (!wander || found || pauseTime != 0 || !aiWalkingEnabled || !ownerIdle) return;
        if (!wander->PickPoint(owner, owner.GetPosition(), &point)) return;
    }
    // The bit is added, not assigned, to keep kIdle set; assigning kWalking alone would make the
    // mind deaf while it walks.
    if (owner.Motion().WalkTo(point, 0.2f, (owner.state & Actor::kStateWalking) != 0)) state |= kWalking;
}

// EndPossession comes first because it puts the saved enemy mask back. The break clock, the pause
// and the alert are left running.
void Ai::Reset() {
    if (possession) EndPossession();
    fleePoint.reset();
    thinkTime = 0;
    state = kIdle;
}

// The break is cut to a fifth first, and the countdown then includes the shortened value: with
// breakTime and breakAfterMiss both 2, breakTime becomes 0.4 and alertTime lies between 2.4 and
// 3.4. Each further alert shortens the break again.
void Ai::Alert(GameObjectId sourceId) {
    missT = static_cast<uint32_t>(sourceId.Value());
    breakTime *= 0.2f;
    alertTime = RandomFloat(0.75f * breakAfterMiss, 1.25f * breakAfterMiss) + breakTime + 0.5f;
}

// ---- the owner's reports ----

void Ai::OnIdle() {
    // The test must come before the state is overwritten below. It also holds for kWalkingAway,
    // since 18 contains the bit 2.
    if (state & kWalking) {
        if (walkingPath) {
            if (WalkingPoint* point =
                    walkingPath->current >= 0 ? walkingPath->PointAt(walkingPath->current) : nullptr) {
                // Only an owner that stopped within 3 units of the point has arrived and gets its
                // heading, animation and pause. LeavePoint is called in either case, so a walk
                // that was cut short does not pause.
                if ((owner.GetPosition() - point->pos).Length() <= 3) {
                    if (point->setDir) owner.SetHeadingToward(point->dir);
                    if (!point->anim.empty()) owner.PlayAnim(point->anim.c_str(), 0.2f, -1, 1, 0, 0, -1, -1);
                    pauseTime = RandomFloat(point->waitMin, point->waitMax);
                }
                walkingPath->LeavePoint();
            }
        } else if (wander && aiWalkingEnabled) {
            pauseTime = RandomFloat(0.5f, 1.5f) * wander->breakTime;
        }
    }
    fleePoint.reset();
    state = kIdle;
}

void Ai::OnAttackStarted() {
    state = kAttacking;
    chaseTime = 0;
}

// Each report adds one frame's time to the chase, and OnAttackStarted sets it back to 0. Past
// timeLeaveTarget the owner goes idle and rests for up to 0.4 of breakAfterAttack.
void Ai::OnTargetOutOfReach() {
    state = kIdle;
    chaseTime += static_cast<float>(frameClock.actFrameTime);
    if (chaseTime > timeLeaveTarget) {
        owner.GoIdle(0.2f, true, false, false);
        timeSinceAction = 0;
        breakTime = RandomFloat(0, 0.4f * breakAfterAttack);
    }
}

void Ai::SetTarget(GameObject* target) {
    // The alert ends even when the target is null; the rest needs a real target.
    missT = 0;
    if (!target) return;
    provoked = true;
    Engage(target);
    ignoreHologramsTime = 5;
}

void Ai::BreakAfterAttack() {
    state = kBreak;
    timeSinceAction = 0;
    breakTime = RandomFloat(0.5f * breakAfterAttack, 0.9f * breakAfterAttack);
}

// breakTime is 0 because the wait is handed to the caller instead: a breakAfterAttack of 2 returns
// between 0.16 and 0.4.
float Ai::AttackDelay() {
    state = kBreak;
    timeSinceAction = 0;
    breakTime = 0;
    return RandomFloat(0.08f * breakAfterAttack, 0.2f * breakAfterAttack);
}

void Ai::OnReset() {
    state = kIdle;
    timeSinceAction = 0;
}

void Ai::FleeFromPoint(const Vector3& point, float scale) {
    const float delay = RandomFloat(0.2f, 1.0f) * scale;
    // The owner is idled before the point is stored, because OnIdle drops any flee point.
    owner.GoIdle(0.2f, true, true, false);
    timeSinceAction = 0;
    const float r = RandomFloat(2.4f, 4.0f);
    // With breakAfterAttack 0 and scale 1 the delay is 0.2 to 1, and the break becomes 0.7 to 1.5,
    // half a second longer than the delay.
    if (r * breakAfterAttack < delay + 0.5f)
        breakTime = delay + 0.5f;
    else
        breakTime = RandomFloat(2.4f, 4.0f) * breakAfterAttack;
    if (!fleePoint) fleePoint = std::make_unique<FleePoint>();
    *fleePoint = {point, delay};
}

bool Ai::WalkAwayFrom(const Vector3& point, float distance) {
    // This check is what allows the wander settings to be read below when distance is negative.
    if (!wander && distance < 0) return false;
    Location* location = LocationOf(owner);
    if (!location || !owner.IsAlive()) return false;
    const float radius = distance >= 0 ? distance * 2.2f : wander->areaRadius;
    const float length = distance >= 0 ? distance : RandomFloat(0.85f, 1.15f) * wander->walkDistMax;
    const Vector3 from = owner.GetPosition();
    Vector3 target;
    // The target is looked for before the owner is disturbed, so a failed search leaves its
    // current action alone.
    if (!location->Paths().FindRandomWalkTarget(&target, from, from, radius, length, static_cast<int>(owner.KindBit()),
                                                &point))
        return false;
    owner.GoIdle(0, true, true, true);
    if (!owner.Motion().WalkTo(target, 0.2f)) return false;
    // The state is set last, since an idle report caused by GoIdle would put it back to kIdle.
    state = kWalkingAway;
    return true;
}

void Ai::StepAwayFrom(const GameObject* object) {
    if (!provoked || !object) return;
    const Vector3 at = owner.GetPosition();
    Vector3 toward = object->GetPosition() - at;
    const float length = toward.Length();
    // The point to avoid lies one unit from the owner toward the object: an object 50 units along
    // +x gives a point 1 unit along +x. At zero distance the owner's own position is used, which
    // avoids dividing by zero.
    const Vector3 keepAway = length > 0 ? at + toward * (1 / length) : at;
    WalkAwayFrom(keepAway, 100);
    timeSinceAction = 0;
    // The break and the pause apply even if no walk could be started.
    breakTime = pauseTime = RandomFloat(1.5f, 2.5f);
}

// ---- possession ----

void Ai::StartPossession(float time, int32_t mask) {
    // A running possession is ended first; otherwise its mask would be saved as the original one
    // and stay after the end. A mask of 0 turns the owner on its own kind.
    if (possession) EndPossession();
    possession = std::make_unique<Possession>(Possession{enemyMask, time});
    enemyMask = mask != 0 ? mask : static_cast<int32_t>(owner.KindBit());
    owner.GoIdle(0.2f, true, false, false);
    owner.Attachments().AddLayer("poss", time);
    if (owner.AddStaticFx(kPossessionFx, "poss", 0, nullptr)) {
        Vector3 low, high;
        owner.GetBounds(&low, &high);
        owner.Attachments().StartStaticFx((low + high) * 0.5f, Vector3{0, 0, 1});
    }
}

void Ai::EndPossession() {
    if (!possession) return;
    // Any enemy mask set during the possession is lost here, as the one saved at its start comes
    // back.
    enemyMask = possession->savedMask;
    owner.Attachments().EndLayer("poss");
    RemovePossessionFx();
    possession.reset();
}

void Ai::RemovePossessionFx() { owner.Attachments().StopStaticFxByName("poss"); }

// ---- walking path ----

WalkingPath* Ai::EditWalkingPath() {
    if (!walkingPath) {
        walkingPath = std::make_unique<WalkingPath>();
        walkingPath->owner = this;
    }
    walkingPath->BeginEdit();
    return walkingPath.get();
}

void Ai::ClearWalkingPath() { walkingPath.reset(); }

// ---- saving ----

void Ai::Save(std::string& out) const {
    if (!walkingPath) return;
    out += " (ai\n  (walkingPath\n";
    walkingPath->Save(out, 3);
    out += "  )\n )\n";
}

void Ai::LoadSaved(ParconCursor items) {
    while (items.Next()) {
        const ParconList* sub = items.GetList();
        if (!sub) continue;
        ParconCursor values(sub);
        const char* name = values.ListName();
        if (!name || std::strcmp(name, "walkingPath") != 0) continue;
        if (!walkingPath) {
            walkingPath = std::make_unique<WalkingPath>();
            walkingPath->owner = this;
        }
        walkingPath->Load(sub);
    }
}

// The path is copied in full, and the copy's owner is cleared so that the record does not point
// back at this mind. The flee point, the hologram timer, provoked and thinkDelay have no place in
// the record.
void Ai::SaveState(AiState& out) const {
    out.walkingPath.reset();
    if (walkingPath) {
        out.walkingPath = std::make_unique<WalkingPath>();
        out.walkingPath->CopyFrom(*walkingPath);
        out.walkingPath->owner = nullptr;
    }
    out.possessed = possession != nullptr;
    out.possessionMask = possession ? possession->savedMask : 0;
    out.possessionTime = possession ? possession->time : 0;
    out.enemyMask = enemyMask;
    out.state = state;
    out.thinkTime = thinkTime;
    out.breakTime = breakTime;
    out.chaseTime = chaseTime;
    out.timeSinceAction = timeSinceAction;
    out.missT = missT;
    out.alertTime = alertTime;
    out.pauseTime = pauseTime;
}

void Ai::RestoreState(const AiState& in) {
    walkingPath.reset();
    if (in.walkingPath) {
        walkingPath = std::make_unique<WalkingPath>();
        walkingPath->CopyFrom(*in.walkingPath);
        // The saved path has no owner, so the copy must be tied to this mind.
        walkingPath->owner = this;
    }
    possession.reset();
    // The enemy mask is saved only with a possession (the mask it put in force); otherwise the AI keeps the
    // one its file gave it.
    if (in.possessed) {
        possession = std::make_unique<Possession>(Possession{in.possessionMask, in.possessionTime});
        enemyMask = in.enemyMask;
    }
    state = in.state;
    thinkTime = in.thinkTime;
    breakTime = in.breakTime;
    chaseTime = in.chaseTime;
    timeSinceAction = in.timeSinceAction;
    missT = in.missT;
    alertTime = in.alertTime;
    pauseTime = in.pauseTime;
}

void Ai::Engage(GameObject* target) { owner.AttackTarget(target, false); }
