/*
 * Steps the animation speed factor through a change, a hold and the way back to 1, with
 * speedTarget and speedHoldTime marking the phase.
 */
#include "objects/ObjectAnimation.h"

#include <algorithm>
#include <cmath>

#include "objects/Object.h"
#include "objects/ObjectFade.h"

void ObjectAnimation::StartSpeedFade(float factor, float changeTime, float totalTime) {
    speedChangeTime = changeTime;
    // A total of 5 with changes of 1 holds for 3 seconds.
    speedHoldTime = std::max(totalTime - 2.0f * changeTime, 0.0f);
    factor = std::clamp(factor, 0.0f, 1.0f);
    if (changeTime > 0 && std::fabs(factor - speedFactor) >= 0.001f) {
        speedTarget = factor;
    } else {
        speedFactor = factor;
        speedTarget = -1;
    }
}

void ObjectAnimation::StepSpeedFade(float t) {
    if (speedTarget >= 0) {
        // Steps of 0.1 seconds in a change of 0.5 each cover 0.2.
        if (StepToward(&speedFactor, speedTarget, speedChangeTime > 0 ? t / speedChangeTime : 1e30f)) speedTarget = -1;
    } else if (speedHoldTime != 0) {
        speedHoldTime -= t;
        if (speedHoldTime <= 0) {
            speedHoldTime = 0;
            // The next call starts the way back.
            speedTarget = 1;
        }
    }
}

void ObjectAnimation::Started(const char* animName, float animLimit, float animSpeed) {
    CopyNameField(name, kMaxName, animName);
    limit = animLimit;
    speed = animSpeed;
}
