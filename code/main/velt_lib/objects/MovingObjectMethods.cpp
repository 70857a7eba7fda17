// MovingObject: the methods scripts call through "go". Its table is searched before those of the
// destroyable objects, so its "place" stands on the walk area.

#include "foundation/Angles.h"
#include "objects/MovingObject.h"
#include "script/ScriptClasses.h"

ScriptClass* movingObjectScriptClass = nullptr;

ScriptMethod* MovingObject::FindScriptMethod(const char* methodName) {
    if (ScriptMethod* method = ScriptClassRegistry::FindMethod(movingObjectScriptClass, methodName)) return method;
    return ToDestroy::FindScriptMethod(methodName);
}

namespace {

MovingObject* Self(void* o) { return static_cast<MovingObject*>(ScriptSelf(o)); }

// A name no resolver knows fails the method: nothing moves or turns.
void Place(void* o, ScriptValues& p, ScriptValues&) {
    Vector3 at;
    // The flag in argument 1 goes to PlaceOnArea; arguments 2 and 3 only help to resolve the
    // point.
    if (ScriptPointArg(p, 0, GetArgInt(p, 2), GetArgInt(p, 3), &at)) Self(o)->PlaceOnArea(at, GetArgInt(p, 1) != 0);
}
void Rotate(void* o, ScriptValues& p, ScriptValues&) {
    Self(o)->RotateBy(GetArgFloat(p, 0));
    // With a non-zero second argument the object faces the new heading at once; otherwise it turns
    // over the following frames.
    if (GetArgInt(p, 1) != 0) Self(o)->TurnNow();
}
void RotateToPoint(void* o, ScriptValues& p, ScriptValues&) {
    Vector3 point;
    // The fixed 0 and 1 equal the defaults that the table gives "place" for the same two values.
    if (!ScriptPointArg(p, 0, 0, 1, &point)) return;
    Self(o)->TurnTowards(point);
    if (GetArgInt(p, 1) != 0) Self(o)->TurnNow();
}
void Angle(void* o, ScriptValues&, ScriptValues& r) { SetResultFloat(r, 0, Self(o)->Heading()); }
void IsMoving(void* o, ScriptValues&, ScriptValues& r) {
    // The result is set only while moving; at rest it is left untouched.
    if (Self(o)->IsMoving()) SetResultInt(r, 0, 1);
}
// These names are lower case, while the handlers get upper-case ones from MoveStateEventName, so a
// script cannot compare the two directly.
void MovingState(void* o, ScriptValues&, ScriptValues& r) {
    switch (Self(o)->CurrentMoveState()) {
    case MovingObject::kIdle: SetResultString(r, 0, "idle"); break;
    case MovingObject::kMove: SetResultString(r, 0, "move"); break;
    case MovingObject::kWalk: SetResultString(r, 0, "walk"); break;
    default: SetResultString(r, 0, "unknow"); break;
    }
}
void IsRotating(void* o, ScriptValues&, ScriptValues& r) {
    // An exact comparison works because StepTurn ends on the target's own value.
    if (Self(o)->Heading() != Self(o)->TargetHeading()) SetResultInt(r, 0, 1);
}
void StopMoving(void* o, ScriptValues&, ScriptValues&) {
    // Fires the stop event just as a movement that reached its end does, so a stop function with
    // stopOnEnd off keeps the movement going.
    if (Self(o)->OnStopMoving()) Self(o)->SetMoveState(MovingObject::kIdle);
}
void EvOnStartMoving(void* o, ScriptValues& p, ScriptValues&) { SetHandlerFromArgs(Self(o)->StartHandler(), p); }
void EvOnStopMoving(void* o, ScriptValues& p, ScriptValues&) { SetHandlerFromArgs(Self(o)->StopHandler(), p); }
void EvOnUpdateMoving(void* o, ScriptValues& p, ScriptValues&) { SetHandlerFromArgs(Self(o)->UpdateHandler(), p); }
void MovingSpeed(void* o, ScriptValues& p, ScriptValues& r) {
    // Set before the answer is written, so the script gets the new speed back; a movement under
    // way uses it from its next step.
    if (GetArgType(p, 0) == kScriptFloat) Self(o)->SetMovingSpeed(GetArgFloat(p, 0));
    SetResultFloat(r, 0, Self(o)->MovingSpeed());
}
void StopMovingOnEnd(void* o, ScriptValues& p, ScriptValues& r) {
    // Each new movement sets this back to 1, so a script has to switch it off after giving the
    // order, for instance in the start function.
    if (GetArgType(p, 0) == kScriptInt) Self(o)->SetStopOnEnd(GetArgInt(p, 0) != 0);
    SetResultInt(r, 0, Self(o)->StopOnEnd());
}

// A default such as "i=0" lets a method read the argument directly; "f?" and "i?" have none, so
// those methods test the type first.
const ScriptMethodRow kMovingObjectMethods[] = {
    {"place", Place, "v|s i=0 i=0 i=1"},
    {"rotate", Rotate, "f i=0"},
    {"rotateToPoint", RotateToPoint, "v|s i=0"},
    {"angle", Angle, "", "f"},
    {"isMoving", IsMoving, "", "i"},
    {"movingState", MovingState, "", "s"},
    {"isRotating", IsRotating, "", "i"},
    {"stopMoving", StopMoving},
    {"evOnStartMoving", EvOnStartMoving, "s? i=0"},
    {"evOnStopMoving", EvOnStopMoving, "s? i=0"},
    {"evOnUpdateMoving", EvOnUpdateMoving, "s? i=0"},
    {"movingSpeed", MovingSpeed, "f?", "f"},
    {"stopMovingOnEnd", StopMovingOnEnd, "i?", "i"},
};

}  // namespace

void RegisterMovingObjectMethods() {
    // The test keeps a second call from adding the table again.
    if (!movingObjectScriptClass) movingObjectScriptClass = scriptClasses.AddClass(kMovingObjectMethods);
}
