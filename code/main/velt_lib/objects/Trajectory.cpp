/*
 * Computes where a thrown object is after each frame, for an arc, a jump and a straight line. A
 * successful Init sets the curve's constants and must come before Advance, whose base version
 * checks dt, adds it to elapsed and saves the old point; each curve then works out its new current
 * point.
 */
#include "objects/Trajectory.h"

#include <cmath>

#include "foundation/Angles.h"

int Trajectory::Advance(float dt) {
    // Written as a negation so that a NaN dt is idle too.
    if (!(dt > 0)) return kTrajectoryIdle;
    elapsed += dt;
    previous = current;
    return kTrajectoryMoving;
}

bool Trajectory::Init(const Vector3& from, const Vector3& to, float newGravity) {
    start = previous = current = from;
    target = to;
    gravity = newGravity;
    elapsed = 0;
    return true;
}

bool BallisticTrajectory::Init(const Vector3& from, const Vector3& to, float angleDegrees, float newGravity) {
    Trajectory::Init(from, to, newGravity);
    angle = angleDegrees * kPi / 180.0f;
    sinAngle = std::sin(angle);
    cosAngle = std::cos(angle);
    dx = to.x - from.x;
    dy = to.y - from.y;
    dz = to.z - from.z;
    distance = std::sqrt(dx * dx + dz * dz);
    // Straight up or down, a vertical launch or no pull would divide by zero: no arc reaches the target.
    if (!(newGravity > 0) || !(distance > 0) || std::fabs(cosAngle) < 1e-6f) return false;
    const float rise = distance * sinAngle / cosAngle - dy;
    // Solves the arc's height equation for the squared speed. At 45 degrees, gravity 300, distance
    // 300 and dy 0, rise is 300 and v2 is 90000, so speed is 300. A target above the launch line
    // makes rise negative, which the next check refuses.
    const float v2 = newGravity * distance * distance / rise / (2.0f * cosAngle * cosAngle);
    if (!(v2 >= 0) || !std::isfinite(v2)) return false;
    speed = std::sqrt(v2);
    // A tiny first advance gives step a direction before the first frame.
    Advance(0.000001f);
    return true;
}

int BallisticTrajectory::Advance(float dt) {
    if (Trajectory::Advance(dt) == kTrajectoryIdle) return kTrajectoryIdle;
    const float t = elapsed;
    const float y = speed * t * sinAngle - gravity * t * t * 0.5f + start.y;
    // The share of the horizontal way covered: 1 is above or at the target. It grows past 1, as
    // this curve never reports arrival.
    const float s = speed * t * cosAngle / distance;
    current = {start.x + s * dx, y, start.z + s * dz};
    step = current - previous;
    return kTrajectoryMoving;
}

bool JumpTrajectory::Init(const Vector3& point, float apexHeight, float endOffset, float newGravity) {
    Trajectory::Init(point, point, newGravity);
    target.y += endOffset;
    endHeight = apexHeight < endOffset ? apexHeight : endOffset;
    apex = apexHeight;
    falling = 0;
    height = 0;
    if (!(newGravity > 0) || !(apexHeight >= 0)) return false;
    // Height is t * (initialSpeed - gravity * t), with no half. Gravity 300 and apex 75 give speed
    // 300, and the top at 0.5 s is 0.5 * (300 - 150) = 75.
    initialSpeed = 2.0f * newGravity * std::sqrt(apexHeight / newGravity);
    step = apexHeight > 0 ? Vector3{0, 1, 0} : Vector3{0, -1, 0};
    return true;
}

int JumpTrajectory::Advance(float dt) {
    if (Trajectory::Advance(dt) == kTrajectoryIdle) return kTrajectoryIdle;
    const float t = elapsed;
    const float y = t * (initialSpeed - gravity * t);
    if (!falling && !(y > height)) falling = 1;
    height = y;
    current.y = start.y + y;
    step = current - previous;
    // Arrival needs the descent, so passing endHeight on the way up does not count. The point is
    // not pulled back to endHeight.
    return (!falling || y > endHeight) ? kTrajectoryMoving : kTrajectoryArrived;
}

bool LinearTrajectory::Init(const Vector3& from, const Vector3& to, float newSpeed, float newGravity) {
    start = previous = current = from;
    target = to;
    speed = newSpeed;
    gravity = newGravity;
    elapsed = 0;
    if (!(newSpeed > 0)) return false;
    Vector3 d = to - from;
    const float length = d.Length();
    // A line of no length has no direction: it stands still and arrives at once.
    step = length > 0 ? d * (newSpeed / length) : Vector3{};
    duration = length / newSpeed;
    return true;
}

int LinearTrajectory::Advance(float dt) {
    if (Trajectory::Advance(dt) == kTrajectoryIdle) return kTrajectoryIdle;
    current += step * dt;
    return elapsed >= duration ? kTrajectoryArrived : kTrajectoryMoving;
}
