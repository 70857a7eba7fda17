/*
 * Keeps the object's heading, facing, pitch, up vector and scale, and copies each change to the
 * model, when there is one, marking its world matrix stale. Turning by degrees and changing the
 * pitch both go through SetDirection, which levels the facing, while SetFacing writes the vector
 * whole. These changes also request a relink of the object.
 */
#include "objects/ObjectPose.h"

#include <algorithm>
#include <cmath>

#include "foundation/Angles.h"
#include "models/ModelInstance.h"
#include "objects/Object3D.h"

namespace {

// The pitch's vertical part of the model's facing: tan(angle up), 0 for a level pitch.
float PitchRise(float angleUpDegrees) {
    // The root of 1/cos^2 - 1 is the size of the tangent, and the sign is put back from the angle:
    // 45 gives 1, -45 gives -1. The limit in SetAngleUp keeps the cosine away from 0.
    if (std::fabs(angleUpDegrees) <= 0.001f) return 0.0f;
    const float c = std::cos(angleUpDegrees * kPi / 180.0f);
    const float h = std::sqrt(1.0f / (c * c) - 1.0f);
    return angleUpDegrees < 0 ? -h : h;
}

}  // namespace

// Reads the object's model without a test, so call it only where the model is known to exist.
void ObjectPose::PlaceIcon() {
    if (object.mapIcon.pTexture)
        object.mapIcon.Place(object.model->position, HeadingDeg(direction) - 180.0f, 1.0f, object.location);
}

void ObjectPose::SetAngle(float degrees) {
    angle = degrees;
    const float a = degrees * kPi / 180.0f;
    SetDirection({std::cos(a), 0, std::sin(a)});
}

// Starts from the heading of the direction vector, not from the stored angle, which a plain
// SetDirection leaves unchanged.
void ObjectPose::RotateBy(float degrees) { SetAngle(HeadingDeg(direction) + degrees); }

void ObjectPose::TurnToward(const Vector3& point) {
    if (object.model) SetAngle(HeadingBetween(object.GetPosition(), point));
}

void ObjectPose::SetDirection(const Vector3& v) {
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    // A vector without a horizontal part names no heading: the object keeps the one it has.
    if (!(length > 0) || !std::isfinite(length)) return;
    // v may be direction itself, as it is from SetAngleUp; the new vector is complete before it is
    // assigned.
    direction = {v.x / length, 0, v.z / length};
    facing = direction;
    if (ModelInstance* model = object.model) {
        model->direction = {direction.x, PitchRise(angleUp), direction.z};
        model->worldMatrixValid = false;
        PlaceIcon();
    }
    object.RequestRelink();
}

void ObjectPose::SetDirectionAndAngle(const Vector3& v) {
    SetDirection(v);
    angle = HeadingDeg(v);
}

void ObjectPose::SetFacing(const Vector3& v) {
    facing = v;
    direction = v;
    if (ModelInstance* model = object.model) {
        model->direction = v;
        model->worldMatrixValid = false;
        PlaceIcon();
    }
    angle = HeadingDeg(direction);
    object.RequestRelink();
}

void ObjectPose::SetAngleUp(float degrees) {
    angleUp = std::clamp(degrees, -kMaxAngleUp, kMaxAngleUp);
    SetDirection(direction);
}

void ObjectPose::SetFacingWithPitch(const Vector3& v) {
    const float d = std::sqrt(v.x * v.x + v.z * v.z);
    float pitch;
    if (d < 0.0000001f)
        pitch = v.y >= 0 ? 90.0f : -90.0f;
    else if (v.y == 0)
        pitch = 0;
    else
        pitch = std::atan(v.y / d) * 180.0f / kPi;
    // The pitch goes first because SetAngleUp ends in SetDirection, which levels the facing;
    // SetFacing then puts the full vector back. A vector of (1, 1, 0) gives 45, and straight up
    // gives 90, clamped to 89.
    SetAngleUp(pitch);
    SetFacing(v);
}

void ObjectPose::SetUp(const Vector3& v) {
    up = v;
    if (ModelInstance* model = object.model) {
        model->up = v;
        model->worldMatrixValid = false;
    }
    object.RequestRelink();
}

void ObjectPose::SetScale(float s) {
    object.RequestRelink();
    scale = s;
    if (ModelInstance* model = object.model) {
        model->scale[0] = model->scale[1] = model->scale[2] = s;
        model->worldMatrixValid = false;
    }
}

void ObjectPose::SetSpin(float degreesPerSecond) {
    spin = degreesPerSecond;
    object.WakePasses();
}

float ObjectPose::GetFrameMove(char axis) const {
    const Vector3 d = object.framePosition - object.previousPosition;
    switch (axis) {
    case 0: return d.Length();
    case 'x': return d.x;
    case 'y': return d.y;
    case 'z': return d.z;
    default: return 0;
    }
}
