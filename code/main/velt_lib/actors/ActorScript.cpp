// Actor: the methods scripts call through "go", and the tables of the actor kinds.

#include "actors/ActorScript.h"

#include <string>

#include "actors/Actor.h"
#include "actors/WalkingPath.h"
#include "foundation/FrameClock.h"
#include "location/Location.h"

// These four stay null until RegisterActorMethods fills them, so code that adds methods to a
// kind's table must run after it.
ScriptClass* actorScriptClass = nullptr;
ScriptClass* heroScriptClass = nullptr;
ScriptClass* enemyScriptClass = nullptr;
ScriptClass* npcScriptClass = nullptr;

// Expects exactly one kind bit: a mix of bits matches no case and gives null.
ScriptClass* ActorKindScriptClass(uint32_t kindBit) {
    switch (kindBit) {
    case kKindActor: return actorScriptClass;
    case kKindHero: return heroScriptClass;
    case kKindEnemy: return enemyScriptClass;
    case kKindNpc: return npcScriptClass;
    default: return nullptr;
    }
}

// The kind's own table first; the kind bits say which, so a kind needs no lookup of its own.
ScriptMethod* Actor::FindScriptMethod(const char* methodName) {
    if (!methodName) return nullptr;
    // The chain of tables depends on the kind bits alone: one memo for each mix of them.
    static constexpr uint32_t kKindBits[] = {kKindHero, kKindEnemy, kKindNpc};
    // Three bits give 8 mixes: a hero that is also an npc sets bits 0 and 2 and uses memo 5. The
    // memos are static and shared by every actor, so the search below must not depend on anything
    // else in this actor. A fourth kind bit would need 16 memos and a longer loop.
    static ScriptMethodMemo memos[8];
    int mix = 0;
    for (int i = 0; i < 3; ++i)
        if (kind & kKindBits[i]) mix |= 1 << i;
    return memos[mix].Find(methodName, [this](const char* name) -> ScriptMethod* {
        // Tables are asked in the order hero, enemy, npc, then the common actor table, then
        // MovingObject. The first match wins, so a kind can replace an actor method by adding one
        // of the same name.
        for (uint32_t kindBit : kKindBits) {
            if (!(kind & kindBit)) continue;
            if (ScriptMethod* method = ScriptClassRegistry::FindMethod(ActorKindScriptClass(kindBit), name))
                return method;
        }
        if (ScriptMethod* method = ScriptClassRegistry::FindMethod(actorScriptClass, name)) return method;
        return MovingObject::FindScriptMethod(name);
    });
}

namespace {

// The cast is unchecked, so these methods must be called on objects that really are actors; the
// tables they stand in are reached through Actor::FindScriptMethod.
Actor* Self(void* o) { return static_cast<Actor*>(ScriptSelf(o)); }

// A target of move, qWalk and qMove: a vector, or the name of a developer point; an unknown name is no
// target at all: the queue is emptied as for any target, and nothing moves or is queued.
bool TargetArg(const ScriptValues& p, int i, Vector3* out) { return ScriptPointArg(p, i, 0, 1, out); }

// The walking point at the index, when the actor has an AI with a walking path that has it.
WalkingPoint* PointOf(Actor* actor, int index) {
    Ai* ai = actor->GetAi();
    WalkingPath* path = ai ? ai->GetWalkingPath() : nullptr;
    return path ? path->PointAt(index) : nullptr;
}

// Drops the queued commands, then sets the run mode before WalkTo, which reads it to choose the
// speed. If the actor was already walking, SetRunMode may switch that walk to a run or back at
// once. An actor without a location, given a name, stops at this point: queue and mode have
// changed, but no walk starts.
void Walk(void* o, ScriptValues& p, ScriptValues&) {
    Actor* self = Self(o);
    self->Commands().Clear(true);
    self->Motion().SetRunMode(GetArgInt(p, 1) != 0 ? 1 : 0);
    Vector3 target;
    if (const Vector3* v = GetArgVector(p, 0)) {
        target = *v;
    } else {
        // A point name of the actor's location; a name it lacks walks to the origin, as scripts expect.
        auto* where = self->Where();
        if (!where) return;
        target = where->DevObjects().PointPosition(GetArgString(p, 0));
    }
    self->Motion().WalkTo(target, 0.2f, GetArgInt(p, 2) != 0);
}
void Move(void* o, ScriptValues& p, ScriptValues&) {
    Vector3 target;
    // Cleared before the target is checked, so an unknown point name still empties the queue.
    Self(o)->Commands().Clear(true);
    if (!TargetArg(p, 0, &target)) return;
    Self(o)->Motion().MoveStraight(target, 0.2f, GetArgInt(p, 1));
}
void Pos(void* o, ScriptValues&, ScriptValues& r) { SetResultVector(r, 0, Self(o)->GetPosition()); }
void Stop(void* o, ScriptValues& p, ScriptValues&) {
    Self(o)->GoIdle(GetArgFloat(p, 0), GetArgInt(p, 1) != 0, GetArgInt(p, 2) != 0, GetArgInt(p, 3) != 0);
}
void WalkSpeed(void* o, ScriptValues& p, ScriptValues& r) {
    // Sets the speed just when a float was passed, then answers the current value, so one method
    // both reads and writes. The setter stores the number and does not touch a walk in progress.
    if (GetArgType(p, 0) == kScriptFloat) Self(o)->Motion().SetWalkSpeed(GetArgFloat(p, 0));
    SetResultFloat(r, 0, Self(o)->Motion().WalkSpeed());
}
void ResetQueue(void* o, ScriptValues&, ScriptValues&) { Self(o)->Commands().Clear(true); }
// Shared by qWalk and qMove: replaces the whole queue with one walk or move.
void QueueGo(void* o, ScriptValues& p, bool walk) {
    Vector3 target;
    CommandQueue& queue = Self(o)->Commands();
    queue.Clear(true);
    if (!TargetArg(p, 0, &target)) return;
    // The wait follows just when the command was accepted; it holds back whatever the script
    // queues next until the actor stops.
    if (walk ? queue.QueueWalk(target) : queue.QueueMove(target)) queue.QueueWait(kCommandWaitStop);
}
void QWalk(void* o, ScriptValues& p, ScriptValues&) { QueueGo(o, p, true); }
void QMove(void* o, ScriptValues& p, ScriptValues&) { QueueGo(o, p, false); }
void QAnim(void* o, ScriptValues& p, ScriptValues&) {
    CommandQueue& queue = Self(o)->Commands();
    const float limit = GetArgFloat(p, 2);
    // The wait needs an accepted animation, a limit above 0 and the last argument set. By the
    // table's defaults, a call with a name alone has limit 1 and the flag 1, so it waits; a limit
    // of 0 queues the animation without a wait. Unlike qWalk, this adds to the queue without
    // clearing it.
    if (queue.QueueAnim(GetArgString(p, 0), GetArgFloat(p, 1), limit, GetArgFloat(p, 3)) && limit > 0 &&
        GetArgInt(p, 4) != 0)
        queue.QueueWait(kCommandWaitAnim);
}
void QWaitAnim(void* o, ScriptValues&, ScriptValues&) { Self(o)->Commands().QueueWait(kCommandWaitAnim); }
void QScript(void* o, ScriptValues& p, ScriptValues&) { Self(o)->Commands().QueueScript(GetArgString(p, 0)); }
void QDelay(void* o, ScriptValues& p, ScriptValues&) { Self(o)->Commands().QueueDelay(GetArgFloat(p, 0)); }
void CanBreak(void*, ScriptValues&, ScriptValues& r) { SetResultInt(r, 0, 1); }
// An animation the actor's model lacks stops the program with the model's error.
void Anim(void* o, ScriptValues& p, ScriptValues&) {
    Self(o)->PlayAnimByName(GetArgString(p, 0), GetArgFloat(p, 1), GetArgFloat(p, 2), GetArgFloat(p, 3), true);
}
void UseMedKit(void* o, ScriptValues&, ScriptValues& r) {
    // The result is written on success alone; otherwise its slot is left as the caller prepared
    // it. Several methods below answer in the same way.
    if (Self(o)->Stats().UseMedKit()) SetResultInt(r, 0, 1);
}
void Resurrect(void* o, ScriptValues&, ScriptValues&) { Self(o)->Resurrect(); }
void Vil(void* o, ScriptValues& p, ScriptValues&) { Self(o)->SetAnimCodeOn(GetArgInt(p, 0) != 0, 0.15f); }
void IsItem(void* o, ScriptValues& p, ScriptValues& r) {
    if (Self(o)->Equipment().FindItemByName(GetArgString(p, 0))) SetResultInt(r, 0, 1);
}
void RemoveItem(void* o, ScriptValues& p, ScriptValues& r) {
    const char* arg = GetArgString(p, 0);
    // Copied: the name is told to the quests after the item (and whatever held the text) went.
    const std::string name = arg ? arg : "";
    // When no such item is found, nothing is answered and the quests are not told.
    if (!arg || !Self(o)->Equipment().RemoveItemByName(arg)) return;
    SetResultInt(r, 0, 1);
    Self(o)->Equipment().TellQuestsOfItem(name.c_str());
}
// Only a teleport device of the actor's location is used; any other id does nothing.
void Teleport(void* o, ScriptValues& p, ScriptValues&) {
    Actor* self = Self(o);
    auto* where = self->Where();
    DevObjectView* device = where ? where->DevObjects().Find(DevObjectId(GetArgInt(p, 0))) : nullptr;
    if (device && (device->kindFlags & kDevTeleport)) self->Errand().GoToTeleport(device);
}
void WalkPointWaitMin(void* o, ScriptValues& p, ScriptValues& r) {
    WalkingPoint* point = PointOf(Self(o), GetArgInt(p, 0));
    if (!point) return;
    // A float argument changes the point first, so the answer is the new value. A missing AI, path
    // or point leaves the result unset.
    if (GetArgType(p, 1) == kScriptFloat) point->waitMin = GetArgFloat(p, 1);
    SetResultFloat(r, 0, point->waitMin);
}
void WalkPointWaitMax(void* o, ScriptValues& p, ScriptValues& r) {
    WalkingPoint* point = PointOf(Self(o), GetArgInt(p, 0));
    if (!point) return;
    if (GetArgType(p, 1) == kScriptFloat) point->waitMax = GetArgFloat(p, 1);
    SetResultFloat(r, 0, point->waitMax);
}
void WalkPointSetDir(void* o, ScriptValues& p, ScriptValues& r) {
    WalkingPoint* point = PointOf(Self(o), GetArgInt(p, 0));
    if (!point) return;
    // Any non-zero number is stored as 1. Just the set flag is answered; a cleared one leaves the
    // result alone.
    if (GetArgType(p, 1) == kScriptInt) point->setDir = GetArgInt(p, 1) != 0 ? 1 : 0;
    if (point->setDir) SetResultInt(r, 0, 1);
}
void WalkPointRandom(void* o, ScriptValues& p, ScriptValues& r) {
    Ai* ai = Self(o)->GetAi();
    WalkingPath* path = ai ? ai->GetWalkingPath() : nullptr;
    if (!path) {
        // An actor without a path answers 1, the same as a path with random points switched on.
        SetResultInt(r, 0, 1);
        return;
    }
    if (GetArgType(p, 0) == kScriptInt) path->randomPoints = GetArgInt(p, 0) != 0 ? 1 : 0;
    if (path->randomPoints) SetResultInt(r, 0, 1);
}
void WalkPointAnimName(void* o, ScriptValues& p, ScriptValues& r) {
    WalkingPoint* point = PointOf(Self(o), GetArgInt(p, 0));
    if (!point) return;
    // The name is stored before it is read back, so setting an empty name gives no result.
    if (GetArgType(p, 1) == kScriptString) point->SetAnim(GetArgString(p, 1));
    if (!point->anim.empty()) SetResultString(r, 0, point->anim.c_str());
}
void IsAi(void* o, ScriptValues&, ScriptValues& r) {
    if (Self(o)->GetAi()) SetResultInt(r, 0, 1);
}
void EditWalkingPath(void* o, ScriptValues&, ScriptValues&) {
    Actor* self = Self(o);
    Ai* ai = self->GetAi();
    if (!ai) return;
    // The path is asked for even when the actor has no location, in which case the editor is not
    // opened. It is dereferenced on the next line, so EditWalkingPath must give a path.
    WalkingPath* path = ai->EditWalkingPath();
    if (auto* where = self->Where()) where->Editor().EditWalkingPath(path, path->LifeToken());
}
void ClearWalkingPath(void* o, ScriptValues&, ScriptValues&) {
    Actor* self = Self(o);
    Ai* ai = self->GetAi();
    if (!ai) return;
    ai->ClearWalkingPath();
}
// Gains a share of the maximum scaled by the frame's time, so it is meant to be called each frame.
// With argument 0.1, a frame time of 0.05 and a maximum of 200, one call gives 1. Energy already
// above the maximum is left as it is.
void ChargeEnergy(void* o, ScriptValues& p, ScriptValues&) {
    Actor* self = Self(o);
    if (self->Stats().Energy() > self->Stats().ActEnergyMax()) return;
    const float frame = static_cast<float>(frameClock.actFrameTime);
    self->Stats().GainEnergy(GetArgFloat(p, 0) * frame * self->Stats().ActEnergyMax());
}
void ChargeLife(void* o, ScriptValues& p, ScriptValues&) {
    Actor* self = Self(o);
    const float hp = self->Vitals().Hp();
    if (hp > self->Stats().ActHpMax()) return;
    const float frame = static_cast<float>(frameClock.actFrameTime);
    // SetHp takes the new total, not the gain: 50 hit points with maximum 200, argument 0.1 and
    // frame time 0.05 become 51.
    self->Stats().SetHp(hp + self->Stats().ActHpMax() * GetArgFloat(p, 0) * frame);
}
void Hp(void* o, ScriptValues&, ScriptValues& r) { SetResultFloat(r, 0, Self(o)->Vitals().Hp()); }
void ActHpMax(void* o, ScriptValues&, ScriptValues& r) { SetResultFloat(r, 0, Self(o)->Stats().ActHpMax()); }
void Energy(void* o, ScriptValues&, ScriptValues& r) { SetResultFloat(r, 0, Self(o)->Stats().Energy()); }
void ActEnergyMax(void* o, ScriptValues&, ScriptValues& r) { SetResultFloat(r, 0, Self(o)->Stats().ActEnergyMax()); }

// Each row holds the script name, the function, its arguments and its result. The positions in the
// argument text must match the indices the function passes to GetArg calls, and a default after
// "=" stands in for an omitted argument: walk with just a target turns the run mode off, because
// its second argument is 0.
const ScriptMethodRow kActorMethods[] = {
    {"walk", Walk, "v|s i=0 i=0"},
    {"move", Move, "v|s i=0"},
    {"pos", Pos, "", "v"},
    {"stop", Stop, "f=0.2 i=1 i=0 i=0"},
    {"walkSpeed", WalkSpeed, "f?", "f"},
    {"resetQueue", ResetQueue},
    {"qWalk", QWalk, "v|s"},
    {"qMove", QMove, "v|s"},
    {"qAnim", QAnim, "s f=0.2 f=1 f=1 i=1"},
    {"qWaitAnim", QWaitAnim},
    {"qScript", QScript, "s"},
    {"qDelay", QDelay, "f"},
    {"canBreak", CanBreak, "", "i"},
    {"anim", Anim, "s f=0.2 f=1 f=1"},
    {"useMedKit", UseMedKit, "", "i"},
    {"resurrect", Resurrect},
    {"vil", Vil, "i"},
    {"isItem", IsItem, "s", "i"},
    {"removeItem", RemoveItem, "s", "i"},
    {"teleport", Teleport, "i"},
    {"walkPointWaitMin", WalkPointWaitMin, "i f?", "f"},
    {"walkPointWaitMax", WalkPointWaitMax, "i f?", "f"},
    {"walkPointSetDir", WalkPointSetDir, "i i?", "i"},
    {"walkPointRandom", WalkPointRandom, "i?", "i"},
    {"walkPointAnimName", WalkPointAnimName, "i s?", "s"},
    {"isAi", IsAi, "", "i"},
    {"editWalkingPath", EditWalkingPath},
    {"clearWalkingPath", ClearWalkingPath},
    {"chargeEnergy", ChargeEnergy, "f"},
    {"chargeLife", ChargeLife, "f"},
    {"hp", Hp, "", "f"},
    {"actHpMax", ActHpMax, "", "f"},
    {"energy", Energy, "", "f"},
    {"actEnergyMax", ActEnergyMax, "", "f"},
};

}  // namespace

void RegisterActorMethods() {
    // A second call does nothing, so the tables and whatever was added to them since are kept.
    if (actorScriptClass) return;
    actorScriptClass = scriptClasses.AddClass(kActorMethods);
    // The kinds start with no methods of their own; their files add them.
    heroScriptClass = scriptClasses.AddClass({});
    enemyScriptClass = scriptClasses.AddClass({});
    npcScriptClass = scriptClasses.AddClass({});
}
