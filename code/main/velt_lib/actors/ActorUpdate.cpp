// An actor's frame: the update order, thinking, going idle and boredom, the animation start with the
// actor's codes, aiming, walking and running, step sounds, splashes, the weapon trail, animation events
// and the command queue's actions.

#include <cmath>
#include <cstring>

#include "actors/Actor.h"
#include "collision/Area.h"
#include "collision/PathPos.h"
#include "effects/FxList.h"
#include "effects/PointTrail.h"
#include "foundation/Console.h"
#include "foundation/FrameClock.h"
#include "foundation/Random.h"
#include "location/Location.h"
#include "location/LocationWalker.h"
#include "lua4/Lua4.h"
#include "models/AnimEvent.h"
#include "objects/ObjectAttachments.h"
#include "objects/ObjectsHooks.h"
#include "script/ScriptHost.h"

namespace {

constexpr uint32_t kTrailLeft = 0x00aaaa99u;
constexpr uint32_t kTrailRight = 0x77bbbbccu;
constexpr float kTrailPointLife = 0.17f;
constexpr int kWaterGround = 9;

bool ModelAnimating(const ModelInstance* model) { return model && model->IsAnimating(0); }

}  // namespace

// ---- the frame ----

bool Actor::UpdatesWhenHidden() const {
    if (state & kStateAttacking) return true;
    if ((state & kStateDead) && ModelAnimating(model)) return true;
    return MovingObject::UpdatesWhenHidden();
}

void Actor::Think() {
    if (state & kStateIdle) {
        if (motion.IdleFor(static_cast<float>(frameClock.actFrameTime))) PlayBoredAnim();
    }
    // An idle actor (most of them) has nothing more to think of.
    if ((state & (kStateAiming | kStateAttacking | kStateHit | kStateGoing)) || errandWalkEnded) ThinkActions();
}

void Actor::ThinkActions() {
    // Arriving comes first, so an aim or an attack begun on arrival runs in the same think; an errand that went
    // idle leaves neither bit set.
    if (state & kStateGoing) {
        goTarget.Think();
    } else if (errandWalkEnded) {
        errandWalkEnded = false;
        goTarget.Think(true);
    }
    if (state & kStateAiming) ThinkAiming();
    if (state & (kStateAttacking | kStateHit)) ThinkAttacking();
}

void Actor::Update() {
    if (traceRequested) TakeTraceRequest();
    const float frame = static_cast<float>(frameClock.actFrameTime);
    if (ai && Animation().SpeedFactor() > 0.05f) ai->Advance(frame);
    RefreshCharacteristics();
    if (!(state & kStateDead)) {
        combat.AdvanceShotTime(Animation().SpeedFactor() * frame);
        if (ai && location && !talk.SomethingToSay() && !location->EditorEnabled()) ai->Tick(frame);
        if (!Equipment().EquippedWeapon() && Equipment().StandardWeapon()) Equipment().EquipStandardWeapon();
        RunCommandQueue();
        if (Equipment().Trail() && !Equipment().TraceBlades(model)) ReleaseTrail();
        if (Animation().SpeedFactor() != 0) Think();
        // An animation that ended leaves the actor idle; one without a model has none to end, and keeps
        // walking where it was sent.
        if (model && !ModelAnimating(model) && !removeRequested) GoIdle(0.2f, true, false, false);
    }
    MovingObject::Update();
}

void Actor::GoIdle(float blendIn, bool clearQueue, bool /*unused*/, bool noAnim) {
    if (restoring) return;
    state = kStateIdle;
    errandWalkEnded = false;
    ReleaseTrail();
    motion.RestartBoredom();
    if (clearQueue) commands.Clear(true);
    if (IsMoving()) SetMoveState(kIdle);
    if (!noAnim) PlayActorAnim("idle", blendIn, -1.0f, 1.0f, -1, -1);
    state = kStateIdle;
    if (ai) ai->OnIdle();
}

void Actor::PlayBoredAnim() {
    if (!(state & kStateIdle)) return;
    const bool played = PlayActorAnim("bore", 0.2f, 1.0f, 1.0f, -1, -1);
    motion.EnableBoredom(played);
    if (played) state = kStateBored;
}

bool Actor::PlayActorAnim(const char* name, float blendIn, float limit, float speed, int32_t code3, int32_t code4) {
    ReleaseTrailAndFx();
    ShowMissileModel(2);
    motion.RestartBoredom();
    if (!name || !PlayAnim(name, blendIn, limit, speed, static_cast<int32_t>(Equipment().WeaponAnimCode()), AnimCode2(),
                           code3, code4))
        return false;
    std::strncpy(lastActAnim, name, kLastAnimChars);
    lastActAnim[kLastAnimChars] = 0;
    return true;
}

bool Actor::RestartBaseAnimation(float blend) {
    if (restoring) return false;
    motion.RestartBoredom();
    if (!lastActAnim[0]) return false;
    if (state & kStateBored) GoIdle(0.2f, true, false, false);
    char name[kLastAnimChars + 1];
    std::memcpy(name, lastActAnim, sizeof name);
    return PlayAnim(name, blend, Animation().Limit(), Animation().Speed(),
                    static_cast<int32_t>(Equipment().WeaponAnimCode()), AnimCode2(), -1, -1);
}

void Actor::SetAnimCode(int32_t code, float blend) {
    SetObjectAnimCode(code);
    RestartBaseAnimation(blend);
    ReplayAttachedAnims(blend);
}

void Actor::SetAnimCodeOn(bool on, float blend) { SetAnimCode(on ? static_cast<int32_t>(FourCC("vil")) : 0, blend); }

// ---- walking ----

void Actor::StartMoveAnim() {
    Motion().PlayStepSound(-1);
    PlayActorAnim((state & kStateRunning) ? "run" : "walk", 0.15f, -1.0f, 1.0f, -1, -1);
}

bool Actor::OnStopMoving() {
    if (!MovingObject::OnStopMoving()) return false;
    const bool onErrand = (state & kStateGoing) != 0;
    GoIdle(0.12f, false, false, false);
    // The think step runs before the walk's step, so it never sees the step that ends the walk on the
    // errand's target: an item, reached only when the walker stands on it, would stay where it lies and the
    // actor idle beside it. The next think checks the arrival once more.
    errandWalkEnded = onErrand;
    return true;
}

int Actor::GroundTypeUnder() const {
    auto* locationWalker = AsLocationWalker(walker);
    const PathPos* pos = locationWalker ? locationWalker->Sync() : nullptr;
    return pos && pos->pTri ? pos->pTri->type : 0;
}

// ---- trail and missile models ----

void Actor::CreateTrail() {
    ReleaseTrail();
    auto* where = Where();
    FxList* effects = where ? EffectsOf(where) : nullptr;
    if (!effects) return;
    auto* trail = new PointTrail();
    trail->SetAutoDelete(false);
    trail->SetColors(kTrailLeft, kTrailRight, kTrailPointLife);
    Equipment().HoldTrail(trail);
    effects->Add(trail);
}

void Actor::ReleaseTrail() {
    if (PointTrail* trail = Equipment().ReleaseTrail()) trail->SetAutoDelete(true);
}

void Actor::ReleaseTrailAndFx() {
    ReleaseTrail();
    combat.ReleaseAttackFx();
}

void Actor::ShowMissileModel(int flags) {
    if (Equipment().EquippedWeapon()) {
        if (flags & 2) {
            Equipment().EquippedWeapon()->Attachments().SetHidden("missile", false);
        } else {
            Equipment().EquippedWeapon()->Attachments().SetHidden("missile", true);
        }
    }
    if (flags & 1) {
        Attachments().SetHidden("missile", false);
    } else {
        Attachments().SetHidden("missile", true);
    }
}

bool Actor::OnAnimEvent(int kind, const AnimEventData* data) {
    switch (kind) {
    case kEventStep: {
        const auto* step = dynamic_cast<const StepEventData*>(data);
        Motion().PlayStepSound(step ? step->value : -1);
        return true;
    }
    case kEventWater: {
        const auto* water = dynamic_cast<const WaterEventData*>(data);
        auto* where = Where();
        if (!water || !where || !model || GroundTypeUnder() != kWaterGround) return true;
        ModelBone bone = water->second.empty() ? nullptr : model->FindBone(water->second.c_str());
        if (!bone || !water->ClassName() || !objectEffectHooks.spawnFx) return true;
        Vector3 at, dir;
        model->GetBonePosition(bone, &at, &dir);
        const TerrainGrid& grid = where->Grid();
        const float h = 0.3f * (grid.RectSizeX() + grid.RectSizeZ()) * 0.5f * grid.HeightStep();
        at.y = GetPosition().y + h;
        if (ObjectFx* splash = objectEffectHooks.spawnFx(water->ClassName(), at, dir))
            Attachments().AddEffect(splash, bone, h);
        return true;
    }
    case kEventAttack: {
        ShowMissileModel(0);
        const auto* attack = dynamic_cast<const AttackEventData*>(data);
        Combat().ExecuteAttack(attack ? attack->value : 1.0f);
        return true;
    }
    case 5: return true;
    case kEventShaftBegin: CreateTrail(); return true;
    case kEventShaftEnd: ReleaseTrail(); return true;
    case kEventMissileWeapon: ShowMissileModel(2); return true;
    case kEventMissileHand: ShowMissileModel(1); return true;
    default: return MovingObject::OnAnimEvent(kind, data);
    }
}

float Actor::GetAnimSpeed() const {
    if ((state & kStateAttacking) && frameClock.timeScale < 1.0 && frameClock.timeScale > 0)
        return Animation().SpeedFactor() / static_cast<float>(frameClock.timeScale);
    return Animation().SpeedFactor();
}

// ---- the command queue ----

void Actor::RunCommandQueue() {
    // Most actors have nothing queued most of the time.
    if ((state & kStateDead) || commands.IsEmpty()) return;
    commands.Run(*this);
}

void Actor::ExecuteCommand(const QueuedCommand& command) {
    switch (command.type) {
    case kCommandAnim:
        // A queued animation plays, so the wait queued behind it waits for it to end.
        PlayActorAnim(command.animName, command.blendIn, command.limit, command.speed, -1, -1);
        if (ModelAnimating(model)) state = kStateIdle;
        break;
    case kCommandWalk:
        // A queued walk goes straight to its point, at the walking pace.
        Motion().WalkStraight(command.point, 0.2f, 0);
        break;
    case kCommandMove: Motion().MoveStraight(command.point, 0.2f, 0); break;
    default: break;
    }
}

void Actor::RunCommandScript(const std::string& text) {
    if (!luaState) return;
    const int top = lua4::GetTop(luaState);
    if (lua4::DoString(luaState, text.c_str()) != lua4::kOk && console) console->SetScriptError();
    lua4::SetTop(luaState, top);
}

bool Actor::CommandAnimRunning() { return ModelAnimating(model); }

bool Actor::CommandMoving() { return IsMoving(); }
