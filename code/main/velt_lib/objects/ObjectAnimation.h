#pragma once
// What an object keeps of its animation: the animation it last started (its name, limit and speed), its own
// animation code, the standard animation its definition names, and the factor on the animation's speed with
// the fade that runs it toward a target, holds it there and runs it back to 1. The model plays the
// animation; the object starts it and handles its events.

#include <cstdint>
#include <optional>
#include <string>

class ObjectAnimation {
public:
    static constexpr int kMaxName = 31;

    // ---- the speed factor and its fade ----
    // The factor on the animation's speed (and on the object's own motions), a fade's or a steady one;
    // SetSpeedFactor sets it at once and leaves a running fade as it is.
    float SpeedFactor() const { return speedFactor; }
    void SetSpeedFactor(float factor) { speedFactor = factor; }
    // Runs the factor (clamped to 0..1) toward the target over changeTime seconds, holds it until totalTime
    // less the way back, then runs it back to 1; with no time, or no change, it is set at once.
    void StartSpeedFade(float factor, float changeTime, float totalTime);
    // A steady factor (most objects) has nothing to step.
    bool SpeedFading() const { return speedTarget >= 0 || speedHoldTime != 0; }
    void StepSpeedFade(float t);
    // The fade as a saved game keeps it: the factor it runs toward (-1: none), the seconds a change takes
    // and the seconds left to hold; Resume takes them back with the factor.
    float SpeedTarget() const { return speedTarget; }
    float SpeedChangeTime() const { return speedChangeTime; }
    float SpeedHoldTime() const { return speedHoldTime; }
    void ResumeSpeedFade(float factor, float target, float changeTime, float holdTime) {
        speedFactor = factor;
        speedTarget = target;
        speedChangeTime = changeTime;
        speedHoldTime = holdTime;
    }
    // Whether the object's update advances the animation until it stops (else its shadow's pass does).
    bool AdvancedInUpdate() const { return advanceInUpdate != 0; }
    void AdvanceInUpdate() { advanceInUpdate = 1; }
    void StopAdvancingInUpdate() { advanceInUpdate = 0; }

    // ---- what was started ----
    // The animation last started (empty: none yet), with the limit and speed it was started with; a longer
    // name is cut to kMaxName characters.
    const char* Name() const { return name; }
    float Limit() const { return limit; }
    float Speed() const { return speed; }
    void Started(const char* animName, float animLimit, float animSpeed);
    // The object's own animation code (four characters, e.g. "vil"), 0 when none.
    int32_t Code() const { return code; }
    void SetCode(int32_t value) { code = value; }
    // The definition's standard animation; null when it names none.
    const char* Standard() const { return standard ? standard->c_str() : nullptr; }
    void SetStandard(const char* text) {
        if (text)
            standard = text;
        else
            standard.reset();
    }

private:
    // First what the update's passes ask of an object at rest; the rest only a start or a save reads.
    float speedFactor = 1;
    float speedTarget = -1, speedChangeTime = 1, speedHoldTime = 0;
    uint8_t advanceInUpdate = 0;
    int32_t code = 0;
    float limit = 0, speed = 0;
    char name[kMaxName + 1] = {};
    std::optional<std::string> standard;
};
