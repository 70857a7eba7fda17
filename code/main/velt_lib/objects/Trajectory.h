#pragma once
// The motion curves of thrown objects: a ballistic arc that reaches a target at a launch angle, a jump at one
// spot, and a straight line at constant speed. The owner advances its curve by the frame time and stands at
// its current point.

#include <cstdint>

#include "base/Math3D.h"

enum TrajectoryType : int32_t {
    kTrajectoryBase = 0,
    kTrajectoryBallistic = 1,
    kTrajectoryJump = 2,
    kTrajectoryLinear = 3,
};

// What Advance answers.
enum TrajectoryStep : int {
    kTrajectoryIdle = 0,     // not advanced
    kTrajectoryMoving = 1,   // moving
    kTrajectoryArrived = 2,  // arrived
};

class Trajectory {
public:
    static constexpr float kDefaultGravity = 300.0f;

    virtual ~Trajectory() = default;
    // Idle for dt <= 0 (nothing changes); else the time grows and the current point becomes the previous.
    virtual int Advance(float dt);
    bool Init(const Vector3& start, const Vector3& target, float newGravity);

    int32_t type = kTrajectoryBase;
    Vector3 current;
    Vector3 previous;
    Vector3 start;
    Vector3 target;
    Vector3 step;  // ballistic and jump: the last advance's movement; linear: the velocity
    int32_t faceAlong = 1;
    float gravity = kDefaultGravity;
    float elapsed = 0;
};

class BallisticTrajectory : public Trajectory {
public:
    BallisticTrajectory() { type = kTrajectoryBallistic; }
    // False when no finite launch speed reaches the target at the angle (degrees) with the gravity: a target
    // straight above or below, a vertical launch, a gravity of 0 or less, or a target out of reach.
    bool Init(const Vector3& from, const Vector3& to, float angleDegrees, float newGravity);
    int Advance(float dt) override;

    float angle = 0;  // radians
    float sinAngle = 0, cosAngle = 0;
    float speed = 0;
    float dx = 0, dy = 0, dz = 0;
    float distance = 0;  // horizontal
};

class JumpTrajectory : public Trajectory {
public:
    JumpTrajectory() { type = kTrajectoryJump; }
    // A jump at the point up to the apex height, ending endOffset from the start. False (nothing moves) for a
    // gravity of 0 or less.
    bool Init(const Vector3& point, float apexHeight, float endOffset, float newGravity);
    int Advance(float dt) override;

    float apex = 0;
    float endHeight = 0;
    float height = 0;
    float initialSpeed = 0;
    uint8_t falling = 0;
};

class LinearTrajectory : public Trajectory {
public:
    LinearTrajectory() { type = kTrajectoryLinear; }
    // False for a speed of 0 or less; a zero-length line arrives at its first advance.
    bool Init(const Vector3& from, const Vector3& to, float newSpeed, float newGravity);
    int Advance(float dt) override;

    float speed = 0;
    float duration = 0;
};
