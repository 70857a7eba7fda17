#pragma once
// A fade of an object's transparency, or of the factor a model layer puts on it: the value it runs toward
// and the time a full step of 1 takes. A time of 0 means no fade is running; the update steps the value and
// stops the fade when it arrives.

// Moves the value by the step toward the target; true (the value is the target) once the step reaches it.
bool StepToward(float* value, float target, float stepSize);

class ObjectFade {
public:
    void Start(float fadeTarget, float fadeTime) {
        target = fadeTarget;
        time = fadeTime;
    }
    void Stop() { time = 0; }

    bool Running() const { return time != 0; }
    float Target() const { return target; }
    float Time() const { return time; }

private:
    float target = 0;
    float time = 0;
};
