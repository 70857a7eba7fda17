/*
 * Moves and turns an object a little per frame. An order (MoveTo or WalkAlong) stores target,
 * speed and move state. After that StepMove advances the walker and StepTurn brings heading toward
 * targetHeading, independently of each other. Script handlers fire through FireMoveEvent, and the
 * answer of the stop event decides whether the state falls back to idle. The walk path is borrowed
 * from the location that made it and has to go back to that same location.
 */
#include "objects/MovingObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/Angles.h"
#include "foundation/AppState.h"
#include "foundation/Console.h"
#include "foundation/Keyboard.h"
#include "foundation/Parcon.h"
#include "lua4/Lua4.h"
#include "models/ModelInstance.h"
#include "objects/GoList.h"
#include "objects/LocationView.h"
#include "objects/Trajectory.h"
#include "script/ScriptHost.h"

namespace {

float FrameSeconds() { return static_cast<float>(frameClock.actFrameTime); }

}  // namespace

const char* MoveStateEventName(int moveState) {
    switch (moveState) {
    case MovingObject::kIdle: return "IDLE";
    case MovingObject::kMove: return "MOVE";
    case MovingObject::kWalk: return "WALK";
    default: return "UNKNOW";
    }
}

MovingObject::MovingObject() { kind |= kKindMovingObject; }

MovingObject::~MovingObject() { MovingObject::Unload(); }

bool MovingObject::Load(const char* file, bool skipProperties) {
    Unload();
    // The base is told to skip the properties, so they are read once, below, and AfterLoad runs
    // when they are in place. With a null file there is nothing to read, but AfterLoad still runs.
    ToDestroy::Load(file, true);
    if (!skipProperties) {
        if (file) LoadProperties(file);
        ToDestroy::AfterLoad();
    }
    return loaded != 0;
}

bool MovingObject::LoadProperty(ParconCursor& cursor) {
    const char* key = cursor.ListName();
    if (key && std::strcmp(key, "rotateSpeed") == 0) {
        rotateSpeed = cursor.NextFloat(true, 0);
        return true;
    }
    return ToDestroy::LoadProperty(cursor);
}

// The walker is reset first, so it no longer follows the path when that is deleted. Clearing both
// pointers makes a second call do nothing, which matters because Unload and DetachFromLocation
// both come here.
void MovingObject::ReleasePath() {
    if (!path) return;
    if (walker) walker->Reset();
    if (pathOwner) pathOwner->DeletePath(path);
    path = nullptr;
    pathOwner = nullptr;
}

void MovingObject::Unload() {
    ReleasePath();
    ToDestroy::Unload();
}

// A copy of an object that has a location is entered in that location's manager at once; otherwise
// the caller gets an object that is in no list.
SceneObject* MovingObject::Clone() const {
    auto* copy = new MovingObject();
    copy->CopyFrom(*this);
    if (location && location->Objects()) location->Objects()->Add(copy, -1);
    return copy;
}

// The copy starts at rest: speed, headings and path radius are taken over, while state, target and
// direction are cleared. The path is not shared, since it belongs to the prototype's walk.
void MovingObject::CopyFrom(const SceneObject& prototype) {
    ToDestroy::CopyFrom(prototype);
    const auto* other = dynamic_cast<const MovingObject*>(&prototype);
    if (!other) return;
    movingSpeed = other->movingSpeed;
    keepAnimation = other->keepAnimation;
    moveState = kIdle;
    target = Vector3();
    moveDirection = Vector3();
    rotateSpeed = other->rotateSpeed;
    heading = other->heading;
    targetHeading = other->targetHeading;
    pathRadius = other->pathRadius;
    UpdateTransform();
}

bool MovingObject::OnStopMoving() { return FireMoveEvent(stopHandler); }

bool MovingObject::OnStartMoving() { return FireMoveEvent(startHandler); }

// Without a handler, a Lua state or an existing function the answer is true whatever stopOnEnd
// holds, so turning stopOnEnd off has an effect only while a function is there to be called. A
// handler whose function is missing is forgotten at the first try.
bool MovingObject::FireMoveEvent(EventHandler& handler) {
    if (!handler.name || !luaState) return true;
    lua4::GetGlobal(luaState, handler.name->c_str());
    const bool missing = lua4::IsNil(luaState, -1);
    // Pops the looked-up value again; the lookup just tests that the function exists, and
    // CallGlobal finds it by name.
    lua4::SetTop(luaState, -2);
    if (missing) {
        handler.Forget();
        return true;
    }
    // A copy, because the name goes away with the handler when it is forgotten or replaced during
    // the call.
    const std::string function = *handler.name;
    // Forgotten before the call, so a handler the function sets in its place stays.
    if (handler.oneShot) handler.Forget();
    lua4::PushNumber(luaState, id.Value());
    // The stop event fires before the state changes to idle, so its function still hears "MOVE" or
    // "WALK"; the start event fires after the new state is set.
    lua4::PushString(luaState, MoveStateEventName(moveState));
    // A failing function has been reported; the game's scripts stop as after any script error.
    if (lua4::CallGlobal(luaState, function.c_str(), 2, 0) != lua4::kOk && console) console->SetScriptError();
    return stopOnEnd != 0;
}

int MovingObject::MoveTo(const Vector3& point, float speed, float blendIn, bool keep) {
    target = point;
    const Vector3 from = walker ? walker->position : position;
    const Vector3 offset = point - from;
    const float length = offset.Length();
    // A move to where the object stands keeps the direction it had: it ends in the next update.
    if (length > 0 && std::isfinite(length)) {
        // From (0,0,0) to (3,0,4) the length is 5 and the direction (0.6, 0, 0.8).
        moveDirection = offset * (1.0f / length);
        SetHeadingToward(moveDirection);
    }
    movingSpeed = speed;
    // IsMoving has to be asked before moveState is set below, or the walk animation would never
    // start. An order given during a movement leaves the running animation alone.
    if (!keep && !IsMoving()) PlayAnimByName("walk", blendIn, -1.0f, 1.0f);
    keepAnimation = keep ? 1 : 0;
    moveState = kMove;
    // Set before the start event, so its function can switch it off for this movement.
    stopOnEnd = 1;
    OnStartMoving();
    return 0;
}

bool MovingObject::WalkTo(const Vector3& point, float speed, float unused, bool keep) {
    if (!location) return false;
    Vector3 dropped;
    AreaTriangle* triangle = nullptr;
    if (!location->DropPointOnArea(point, &dropped, &triangle)) return false;
    return WalkAlong(dropped, triangle, speed, unused, keep);
}

bool MovingObject::WalkAlong(const Vector3& point, AreaTriangle* triangle, float speed, float /*unused*/, bool keep) {
    if (!location || !location->WalkAreaLinked()) return false;
    // A path made by another location cannot serve here and goes back to its owner; one made by
    // this location is reused for later walks.
    if (path && pathOwner != location) ReleasePath();
    if (!path) {
        path = location->NewPath(kPathPoints);
        pathOwner = path ? location : nullptr;
    }
    if (path) path->Clear();
    int32_t reserved = 0;
    Vector3 corners[3];
    if (!path || !walker) return false;
    // A walker off the walk area cannot walk; the developer hears of it.
    if (!walker->Triangle(&reserved, corners)) {
        if (devMode && console) console->Printf("%s (%d): pPathPos->pTri == NULL", name, id.Value());
        return false;
    }
    // Every path searched while the frame has "shift" held shows the search's edge middles unsmoothed.
    const bool smooth = !location->FrameInput().KeyDown(kKeyShift);
    if (!location->FindPath(walker, point, triangle, path, pathRadius, smooth)) return false;
    // Target, speed and state change only once a path is found.
    target = point;
    movingSpeed = speed;
    if (!keep && !IsMoving()) StartMoveAnim();
    keepAnimation = keep ? 1 : 0;
    moveState = kWalk;
    stopOnEnd = 1;
    OnStartMoving();
    return true;
}

void MovingObject::SetHeadingToward(const Vector3& direction) { targetHeading = HeadingDeg(direction); }

void MovingObject::TurnTowards(const Vector3& point) {
    targetHeading = HeadingBetween(walker ? walker->position : position, point);
}

// Adds to the target heading, not the current one, so orders given during a turn add up: with a
// target of 90, two calls with 30 give 150.
void MovingObject::RotateBy(float degrees) { targetHeading = FmodDegrees(targetHeading + degrees); }

void MovingObject::TurnNow() {
    heading = targetHeading;
    Pose().SetAngle(heading);
}

void MovingObject::StepTurn() {
    const float g = rotateSpeed * FrameSeconds() * Animation().SpeedFactor();
    const float f = AngleDifference(heading, targetHeading);
    // The step shrinks with the remaining angle but stays between 30 % and 100 % of g. At 180
    // degrees per second and a 0.05 s frame with factor 1, g is 9: 45 degrees left give a step of
    // 4.5, and 10 degrees left give 1, raised to 2.7.
    const float s = std::min(std::max(g * std::fabs(f) / 90.0f, 0.3f * g), g);
    // When less than a step is left, the heading takes the target's exact value. TurnStep compares
    // the two for equality, so a near miss would keep the turn going.
    if (f > 0)
        heading = f >= s ? FmodDegrees(heading + s) : targetHeading;
    else
        heading = f <= -s ? FmodDegrees(heading - s) : targetHeading;
    Pose().SetAngle(heading);
}

void MovingObject::KeepMoveAnimRunning() {
    if (!keepAnimation && !(model && model->IsAnimating(0))) StartMoveAnim();
}

void MovingObject::StepMove() {
    {
        RequestRelink();
        const float step = movingSpeed * FrameSeconds() * Animation().SpeedFactor();
        if (moveState == kWalk) {
            FireMoveEvent(updateHandler);
            // The handler may have taken the object off its location.
            if (walker && location) {
                if (!location->RequestPath(walker, step, pathRadius)) {
                    // MoveTo and WalkAlong set stopOnEnd to 1, so a stop function that starts the
                    // next movement must switch it off afterwards, or the new state is overwritten
                    // with idle here.
                    if (OnStopMoving()) moveState = kIdle;
                } else {
                    SetHeadingToward(walker->direction);
                }
                KeepMoveAnimRunning();
            }
        } else if (moveState == kMove) {
            FireMoveEvent(updateHandler);
            if (walker) {
                Vector3 next;
                // With 0.25 left and a step of 0.1 the walker goes to 0.15, then 0.05, then
                // exactly onto the target, never past it.
                if ((target - walker->position).Length() > step) {
                    next = walker->position + moveDirection * step;
                } else {
                    // Taken before the stop event, whose function may set another target.
                    next = target;
                    if (OnStopMoving()) moveState = kIdle;
                }
                // Tested again because the stop function may have taken the walker away.
                if (walker) {
                    walker->Reset();
                    walker->position = next;
                    // A straight move ignores the walk area, so the old triangle no longer belongs
                    // to the new position.
                    walker->ClearTriangle();
                }
                KeepMoveAnimRunning();
            }
        }
    }
}

void MovingObject::RenderObject(int pass, uint32_t tint) {
    ToDestroy::RenderObject(pass, tint);
    if (location && path && location->PathDisplayOn()) location->DrawPath(path);
}

bool MovingObject::OnTrajectoryStep() {
    Object3D::OnTrajectoryStep();
    // During a throw the walker follows the trajectory's current point, with its path and triangle
    // dropped as in a straight move.
    if (walker && Throw().Path()) {
        walker->Reset();
        walker->position = Throw().Path()->current;
        walker->ClearTriangle();
    }
    return true;
}

void MovingObject::DetachFromLocation() {
    Object3D::DetachFromLocation();
    // ReleasePath works through pathOwner, so it does not depend on what the base call left in
    // location.
    ReleasePath();
}

// ---- saved state ----

StateRecord* MovingObject::NewStateRecord() const { return new MovingObjectRecord(); }

void MovingObject::SaveState(StateRecord& base) const {
    ToDestroy::SaveState(base);
    auto* record = dynamic_cast<MovingObjectRecord*>(&base);
    // A record without the moving flag gets just the base's part. The path itself is not saved;
    // RestoreState searches it anew from the target.
    if (!record || !(record->typeFlags & kRecordMoving)) return;
    record->moveState = moveState;
    record->heading = heading;
    record->targetHeading = targetHeading;
    record->stopOnEnd = stopOnEnd;
    record->movingSpeed = movingSpeed;
    record->target = target;
    record->moveDirection = moveDirection;
}

void MovingObject::RestoreState(const StateRecord& base) {
    ToDestroy::RestoreState(base);
    const auto* record = dynamic_cast<const MovingObjectRecord*>(&base);
    if (!record || !(record->typeFlags & kRecordMoving)) return;
    moveState = record->moveState;
    heading = record->heading;
    targetHeading = record->targetHeading;
    stopOnEnd = record->stopOnEnd;
    movingSpeed = record->movingSpeed;
    target = record->target;
    moveDirection = record->moveDirection;
    // A saved walk starts again toward its target, leaving the restored animation as it is.
    if (moveState == kWalk) {
        // Idle first, so the object simply stands when no path is found again. A straight move
        // needs no such restart: it goes on with the restored direction and speed.
        moveState = kIdle;
        WalkTo(target, movingSpeed, 0, true);
    }
}
