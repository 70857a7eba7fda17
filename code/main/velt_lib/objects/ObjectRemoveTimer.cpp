/*
 * Sets the limit and the count and wakes the object's update: Start counts anew, SetLimit keeps
 * the count, Resume restores both.
 */
#include "objects/ObjectRemoveTimer.h"

#include "objects/Object3D.h"

void ObjectRemoveTimer::Start(float seconds) {
    limit = seconds;
    elapsed = 0;
    object.WakePasses();
}

void ObjectRemoveTimer::SetLimit(float seconds) {
    if (seconds > 0) object.persistent = 0;
    limit = seconds;
    object.WakePasses();
}

void ObjectRemoveTimer::Resume(float savedLimit, float savedElapsed) {
    limit = savedLimit;
    elapsed = savedElapsed;
    object.WakePasses();
}
