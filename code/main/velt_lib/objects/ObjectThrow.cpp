/*
 * Makes a trajectory for each kind of throw, steps it, and turns it into a saved record and back.
 * The makers clear the running throw first and start the new one only if its Init succeeds;
 * Advance then moves it along. Saved and Resume carry a throw over by its starting values and
 * elapsed time.
 */
#include "objects/ObjectThrow.h"

#include <algorithm>
#include <cmath>

#include "foundation/Angles.h"

// Owns the trajectory from here: one whose Init failed is destroyed, otherwise it passes on to
// Start.
bool ObjectThrow::StartMade(std::unique_ptr<Trajectory> trajectory, bool initialised) {
    if (!initialised) {
        Clear();
        return false;
    }
    Start(std::move(trajectory));
    return true;
}

bool ObjectThrow::AtAngle(const Vector3& from, const Vector3& target, float angle, float gravity) {
    Clear();
    auto arc = std::make_unique<BallisticTrajectory>();
    const bool ok = arc->Init(from, target, angle, gravity);
    return StartMade(std::move(arc), ok);
}

float ObjectThrow::AutoAngle(const Vector3& from, const Vector3& target, float minimumAngle) {
    const float dx = target.x - from.x, dz = target.z - from.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    float elevation;
    if (d < 0.0000001f)
        elevation = target.y >= from.y ? 90.0f : -90.0f;
    else if (target.y == from.y)
        elevation = 0;
    else
        elevation = std::atan((target.y - from.y) / d) * 180.0f / kPi;
    const float m = std::clamp(minimumAngle, 0.01f, 80.0f);
    // A target below gets the minimum angle. Otherwise the angle is the larger of the minimum plus
    // 5 and the line of sight raised by a fifth of what is left to 90: with a minimum of 10, a
    // level target gives max(15, 18) = 18 and one at 45 degrees gives 54.
    return elevation < 0 ? m : std::max(m + 5.0f, elevation + (90.0f - elevation) * 0.2f);
}

bool ObjectThrow::Auto(const Vector3& from, const Vector3& target, float gravity, float minimumAngle) {
    return AtAngle(from, target, AutoAngle(from, target, minimumAngle), gravity);
}

bool ObjectThrow::Up(const Vector3& from, float height, float gravity, float endOffset) {
    Clear();
    // Written as a negation so that a NaN height is turned away too.
    if (!(height > 0)) return false;
    auto jump = std::make_unique<JumpTrajectory>();
    const bool ok = jump->Init(from, height, endOffset, gravity);
    return StartMade(std::move(jump), ok);
}

bool ObjectThrow::Linear(const Vector3& from, const Vector3& target, float speed, float gravity) {
    Clear();
    auto line = std::make_unique<LinearTrajectory>();
    const bool ok = line->Init(from, target, speed, gravity);
    return StartMade(std::move(line), ok);
}

ThrowStep ObjectThrow::Advance(float dt) {
    if (!inFlight) return ThrowStep::kNone;
    // In flight without a path counts as landed, reported once because the flag is cleared.
    if (!path) {
        inFlight = 0;
        return ThrowStep::kLanded;
    }
    advancedThrow = throwsStarted;
    switch (path->Advance(dt)) {
    case kTrajectoryMoving: return ThrowStep::kMoved;
    case kTrajectoryArrived: return ThrowStep::kArrived;
    default: return ThrowStep::kNone;
    }
}

std::optional<SavedThrow> ObjectThrow::Saved() const {
    if (!path) return std::nullopt;
    SavedThrow t;
    t.type = path->type;
    t.start = path->start;
    t.target = path->target;
    t.gravity = path->gravity;
    t.elapsed = path->elapsed;
    // The arc holds its angle in radians, while Init takes degrees.
    if (const auto* arc = dynamic_cast<const BallisticTrajectory*>(path.get()))
        t.angle = arc->angle * 180.0f / 3.14159265f;
    if (const auto* jump = dynamic_cast<const JumpTrajectory*>(path.get())) {
        t.apex = jump->apex;
        // The offset Init needs is worked out again from the two end heights.
        t.endOffset = path->target.y - path->start.y;
    }
    if (const auto* line = dynamic_cast<const LinearTrajectory*>(path.get())) t.speed = line->speed;
    return t;
}

std::unique_ptr<Trajectory> ObjectThrow::Remake(const SavedThrow& t) {
    std::unique_ptr<Trajectory> made;
    bool ok = false;
    switch (t.type) {
    case kTrajectoryBallistic: {
        auto arc = std::make_unique<BallisticTrajectory>();
        ok = arc->Init(t.start, t.target, t.angle, t.gravity);
        made = std::move(arc);
        break;
    }
    case kTrajectoryJump: {
        auto jump = std::make_unique<JumpTrajectory>();
        ok = jump->Init(t.start, t.apex, t.endOffset, t.gravity);
        made = std::move(jump);
        break;
    }
    case kTrajectoryLinear: {
        auto line = std::make_unique<LinearTrajectory>();
        ok = line->Init(t.start, t.target, t.speed, t.gravity);
        made = std::move(line);
        break;
    }
    default: return nullptr;
    }
    if (!ok) return nullptr;
    // Made from the start and run on by the time it had flown.
    const float already = made->elapsed;
    // If 1.5 seconds had been flown and the new path starts at 0, it advances 1.5 in one step.
    if (t.elapsed > already) made->Advance(t.elapsed - already);
    return made;
}

// The path is remade before Start, so a record that fails leaves the current throw as it was.
bool ObjectThrow::Resume(const SavedThrow& saved) {
    std::unique_ptr<Trajectory> made = Remake(saved);
    if (!made) return false;
    Start(std::move(made));
    return true;
}
