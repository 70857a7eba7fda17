#pragma once
// The destroyable object that moves by itself: it turns toward a target heading at its rotation speed,
// moves straight to a point, or walks to a point along a path the location finds on its walk area, and
// tells scripts when a movement starts, goes on and stops. The actor classes build their walking, running
// and fighting on it.

#include <cstdint>

#include "base/Math3D.h"
#include "objects/Object3DState.h"
#include "objects/ToDestroy.h"

class PathView;
struct AreaTriangle;
struct ScriptClass;

// D_MOV.
inline constexpr uint32_t kRecordMoving = 0x400;
inline constexpr uint32_t kSavedMoving = kSavedDestroyable | kRecordMoving;

struct MovingObjectRecord : ToDestroyRecord {
    static constexpr std::string_view kTag = "D_MOV";
    MovingObjectRecord() { typeFlags |= kRecordMoving; }
    std::string_view Tag() const override { return kTag; }

    // The destroyable's lines, then "movState" (base 36) and "ang" always; while moving also "movSpeed",
    // "stopOnEnd" (only when off), "movDest" and "movDir".
    void Write(std::string& out, int indent) const override;
    bool ReadItem(ParconCursor& item) override;

    int32_t moveState = 0;
    float heading = 90, targetHeading = 90;
    uint8_t stopOnEnd = 1;
    float movingSpeed = 0;
    Vector3 target;
    Vector3 moveDirection{0, 0, 1};
};

class MovingObject : public ToDestroy {
public:
    enum MoveState : int32_t { kIdle = 0, kMove = 1, kWalk = 2 };
    static constexpr int kPathPoints = 1024;

    MovingObject();
    ~MovingObject() override;

    const char* ClassName() const override { return "MovingObject"; }
    uint32_t KindBit() const override { return kKindMovingObject; }
    bool Load(const char* file, bool skipProperties) override;
    bool LoadProperty(ParconCursor& cursor) override;
    void Unload() override;
    SceneObject* Clone() const override;
    void CopyFrom(const SceneObject& prototype) override;
    // Defined here so that the classes built on this one take the whole frame of an object at rest (most of
    // them) without a call for each class.
    void Update() override {
        if (walker && moveState != kIdle && location) StepMove();
        TurnStep();
        ToDestroy::Update();
    }
    void RenderObject(int pass, uint32_t tint) override;
    bool OnTrajectoryStep() override;
    void DetachFromLocation() override;
    StateRecord* NewStateRecord() const override;
    void SaveState(StateRecord& record) const override;
    void RestoreState(const StateRecord& record) override;
    ScriptMethod* FindScriptMethod(const char* methodName) override;

    // The operations the actor classes take over.
    virtual void StartMoveAnim() {}
    // Fires the stop handler; answers stop on end.
    virtual bool OnStopMoving();
    // Fires the start handler.
    virtual bool OnStartMoving();
    virtual bool IsMoving() const { return moveState != kIdle; }
    virtual int GetMoveState() const { return moveState; }

    // Starts a straight move to the point, ignoring the walk area; 0.
    int MoveTo(const Vector3& point, float speed, float blendIn, bool keepAnimation);
    // Drops the point onto the walk area and walks there; false when there is no walk surface under it or
    // no path to it.
    bool WalkTo(const Vector3& point, float speed, float unused, bool keepAnimation);
    bool WalkAlong(const Vector3& point, AreaTriangle* triangle, float speed, float unused, bool keepAnimation);
    // The actors' straight walk command; nothing here.
    int WalkStraight(const Vector3& /*point*/, float /*speed*/, int /*flag*/) { return 0; }
    void SetHeadingToward(const Vector3& direction);
    void TurnTowards(const Vector3& point);
    void RotateBy(float degrees);
    void SetTargetHeading(float degrees) { targetHeading = degrees; }
    void TurnNow();
    // One frame's turn toward the target heading: fast when far from it, slowing to 30 % of the rotation
    // speed near it.
    void TurnStep() {
        if (heading != targetHeading) StepTurn();
    }
    // Calls the handler's function with the id and the move state's name; answers stop on end, which the
    // function may have changed.
    bool FireMoveEvent(EventHandler& handler);
    const PathView* Path() const { return path; }

    // Where the move under way goes, and the direction of its straight line.
    const Vector3& MoveTarget() const { return target; }
    void SetMoveTarget(const Vector3& point) { target = point; }
    const Vector3& MoveDirection() const { return moveDirection; }
    void SetMoveDirection(const Vector3& direction) { moveDirection = direction; }
    uint8_t KeepAnimation() const { return keepAnimation; }
    void SetKeepAnimation(uint8_t keep) { keepAnimation = keep; }
    // Degrees per second.
    float RotateSpeed() const { return rotateSpeed; }
    void SetRotateSpeed(float degreesPerSecond) { rotateSpeed = degreesPerSecond; }
    // In terrain squares: the window of this object's path searches.
    int32_t PathRadius() const { return pathRadius; }
    void SetPathRadius(int32_t squares) { pathRadius = squares; }
    EventHandler& StartHandler() { return startHandler; }
    EventHandler& StopHandler() { return stopHandler; }
    EventHandler& UpdateHandler() { return updateHandler; }
    const EventHandler& StartHandler() const { return startHandler; }
    const EventHandler& StopHandler() const { return stopHandler; }
    const EventHandler& UpdateHandler() const { return updateHandler; }
    uint8_t StopOnEnd() const { return stopOnEnd; }
    void SetStopOnEnd(uint8_t stop) { stopOnEnd = stop; }
    float MovingSpeed() const { return movingSpeed; }
    void SetMovingSpeed(float speed) { movingSpeed = speed; }
    int32_t CurrentMoveState() const { return moveState; }
    void SetMoveState(int32_t state) { moveState = state; }
    float Heading() const { return heading; }
    void SetHeading(float degrees) { heading = degrees; }
    float TargetHeading() const { return targetHeading; }

private:
    // The path lives in the location that made it; the walker on it is reset before it goes.
    void ReleasePath();
    // Restarts the movement animation when the model has stopped, unless the animation is kept.
    void KeepMoveAnimRunning();
    void StepTurn();
    // One frame of the walk or the straight move under way.
    void StepMove();

    PathView* path = nullptr;
    LocationView* pathOwner = nullptr;

    Vector3 target;
    Vector3 moveDirection{0, 0, 1};
    uint8_t keepAnimation = 0;
    float rotateSpeed = 0;    // degrees per second
    int32_t pathRadius = 12;  // in terrain squares: the window of this object's path searches
    EventHandler startHandler, stopHandler, updateHandler;
    uint8_t stopOnEnd = 1;
    // The move state and the headings, which every update reads, side by side and last: the actor's fields
    // that every update reads follow them.
    float movingSpeed = 0;
    int32_t moveState = kIdle;
    float heading = 90;
    float targetHeading = 90;
};

// The name scripts and handlers see for a move state: "IDLE", "MOVE", "WALK" or "UNKNOW".
const char* MoveStateEventName(int moveState);

void RegisterMovingObjectMethods();
extern ScriptClass* movingObjectScriptClass;
