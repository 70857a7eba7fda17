#pragma once
// The throw an object is on: it owns the trajectory the object follows and knows whether the object is in
// flight. The flag outlives a trajectory dropped by its own end handler until the next update notices.

#include <cstdint>
#include <memory>

#include "objects/Trajectory.h"

class ObjectThrow {
public:
    // Makes the trajectory the throw (the one before goes): the object is in flight.
    void Start(std::unique_ptr<Trajectory> trajectory) {
        path = std::move(trajectory);
        inFlight = 1;
    }
    // No trajectory, not in flight.
    void Clear() {
        path.reset();
        inFlight = 0;
    }
    // The trajectory goes; the object counts as in flight until Land.
    void DropPath() { path.reset(); }
    void Land() { inFlight = 0; }

    bool InFlight() const { return inFlight != 0; }
    Trajectory* Path() const { return path.get(); }

private:
    std::unique_ptr<Trajectory> path;
    uint8_t inFlight = 0;
};
