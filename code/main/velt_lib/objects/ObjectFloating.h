#pragma once
// The floating motion of an object: while on, it bobs the model up and down on a sine around a height
// above its position. It owns the motion's settings and phase and the offset the last step left, which
// the model's placement adds to the object's height.

#include <cmath>
#include <optional>

#include "foundation/Angles.h"

struct FloatingMotion {
    float speed = 0;  // cycles per 30 updates
    float amplitude = 0;
    float height = 0;
    float phase = 0;
};

class ObjectFloating {
public:
    // The offset stays where it is until the first step.
    void Start(float speed, float amplitude, float height, float phase) {
        motion = FloatingMotion{speed, amplitude, height, phase};
    }
    // Back on the object's own height.
    void Stop() {
        motion.reset();
        offset = 0;
    }
    // One update's step of the phase and the offset; false when not floating.
    bool Step() {
        if (!motion) return false;
        motion->phase = std::fmod(motion->phase + motion->speed / 30.0f, 1.0f);
        offset = motion->height + motion->amplitude * std::sin(2.0f * kPi * motion->phase);
        return true;
    }

    // The motion while floating; null otherwise.
    const FloatingMotion* Motion() const { return motion ? &*motion : nullptr; }
    // The height the motion adds to the object's position.
    float Offset() const { return offset; }

private:
    std::optional<FloatingMotion> motion;
    float offset = 0;
};
