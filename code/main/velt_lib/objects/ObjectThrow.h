#pragma once
// The throw an object is on: it makes the trajectory of each kind of throw from where the object stands, owns
// the trajectory the object follows, knows whether the object is in flight, and advances it frame by frame,
// telling the object what the step did. The flag outlives a trajectory dropped by its own end handler until the
// next advance notices. It also keeps what a saved game holds of a throw and makes the throw again from it.

#include <cstdint>
#include <memory>
#include <optional>

#include "base/Math3D.h"
#include "objects/Trajectory.h"

// What a saved game keeps of a throw: enough to make the trajectory again from its start and run it on.
struct SavedThrow {
    int32_t type = 0;
    Vector3 start, target;
    float angle = 0;  // ballistic, degrees
    float apex = 0;   // jump
    float endOffset = 0;
    float speed = 0;  // linear
    float gravity = 0;
    float elapsed = 0;
};

// What one advance of the throw did; the object answers with its handlers.
enum class ThrowStep : uint8_t {
    kNone,     // not in flight, or the trajectory did not move
    kMoved,    // the trajectory moved on: the object steps along it
    kArrived,  // the trajectory reached its end
    kLanded,   // in flight without a trajectory (its end dropped it): the object is down
};

class ObjectThrow {
public:
    // Each throw goes from the point from; the one before goes first, and a throw that cannot be made leaves
    // the object unthrown (false). At the launch angle (degrees) onto the target; at the angle AutoAngle
    // chooses; a jump up to the height (more than 0), ending endOffset above the start; a straight line at the
    // speed.
    bool AtAngle(const Vector3& from, const Vector3& target, float angle, float gravity);
    bool Auto(const Vector3& from, const Vector3& target, float gravity, float minimumAngle);
    bool Up(const Vector3& from, float height, float gravity, float endOffset);
    bool Linear(const Vector3& from, const Vector3& target, float speed, float gravity);
    // The launch angle (degrees) of an automatic throw: the minimum (within 0.01..80) when the target lies
    // below, else a fifth of the way from the target's elevation to the vertical, and at least 5 above the
    // minimum.
    static float AutoAngle(const Vector3& from, const Vector3& target, float minimumAngle);

    // Makes the trajectory the throw (the one before goes): the object is in flight.
    void Start(std::unique_ptr<Trajectory> trajectory) {
        path = std::move(trajectory);
        inFlight = 1;
        ++throwsStarted;
    }
    // No trajectory, not in flight.
    void Clear() {
        path.reset();
        inFlight = 0;
    }
    // Advances the trajectory by dt seconds; a throw without a trajectory lands (its flag drops).
    ThrowStep Advance(float dt);
    // The trajectory the last Advance moved is over and goes, unless a handler has started another throw
    // since: that one stays. The object counts as in flight until the next Advance lands it.
    void EndAdvanced() {
        if (throwsStarted == advancedThrow) path.reset();
    }

    bool InFlight() const { return inFlight != 0; }
    Trajectory* Path() const { return path.get(); }

    // What a saved game keeps of the trajectory (none without one).
    std::optional<SavedThrow> Saved() const;
    // The saved throw made again and run on by its saved time; null for an unknown kind or one that cannot be
    // made.
    static std::unique_ptr<Trajectory> Remake(const SavedThrow& saved);
    // Starts the saved throw made again; false (the throw as it was) when it cannot be made.
    bool Resume(const SavedThrow& saved);

private:
    // Starts a trajectory whose Init succeeded; else clears the throw.
    bool StartMade(std::unique_ptr<Trajectory> trajectory, bool initialised);

    std::unique_ptr<Trajectory> path;
    uint32_t throwsStarted = 0;  // counts Start, so that a throw a handler starts is told from the one it ends
    uint32_t advancedThrow = 0;  // throwsStarted when Advance last moved the trajectory
    uint8_t inFlight = 0;
};
