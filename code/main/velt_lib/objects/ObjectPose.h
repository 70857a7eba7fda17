#pragma once
// How an object stands where it is: its heading (in degrees, and the unit direction on the ground it gives),
// the way its model faces (the heading, or a vector with its pitch), the pitch, the up vector, the scale, the
// height its model stands above its position and the turn it makes every second. Each change places the
// object's model (and its map icon) so and has the next update file the object again in its location; the
// position itself is the object's (GetPosition, Place).

#include "base/Math3D.h"

class Object3D;

class ObjectPose {
public:
    static constexpr float kMaxAngleUp = 89.0f;

    explicit ObjectPose(Object3D& owner) : object(owner) {}
    ObjectPose(const ObjectPose&) = delete;
    ObjectPose& operator=(const ObjectPose&) = delete;

    // The heading on the ground (unit, y 0), the way the model faces (the heading, or a vector with its
    // pitch), its up vector, the heading in degrees, the pitch in degrees and the scale.
    const Vector3& Direction() const { return direction; }
    const Vector3& Facing() const { return facing; }
    const Vector3& Up() const { return up; }
    float Angle() const { return angle; }
    float AngleUp() const { return angleUp; }
    float Scale() const { return scale; }

    // Heads the object this many degrees round from the x axis toward z.
    void SetAngle(float degrees);
    void RotateBy(float degrees);
    // Heads a model toward the point (an object without a model keeps its heading).
    void TurnToward(const Vector3& point);
    // Heads the object along the vector's part on the ground, keeping the pitch; a vector without one
    // names no heading and changes nothing.
    void SetDirection(const Vector3& v);
    // Faces the model along the vector as it is, and heads the object so.
    void SetFacing(const Vector3& v);
    // The same, with the pitch the vector makes.
    void SetFacingWithPitch(const Vector3& v);
    // The pitch in degrees, within +-kMaxAngleUp.
    void SetAngleUp(float degrees);
    void SetUp(const Vector3& v);
    void SetScale(float s);

    // How far the model stands above the position; the object places its model by it (UpdateTransform).
    float HeightOffset() const { return heightOffset; }
    void SetHeightOffset(float height) { heightOffset = height; }

    // Moves the object's position alone: the walker, the model and the object's links in the location stay
    // until the next update (which takes the walker's position again, when there is one); Place moves them
    // all.
    inline void SetPositionAlone(const Vector3& at);
    // Where the update before the last one left the object, and the move between that and the last one:
    // along the axis 'x', 'y' or 'z', or its length (axis 0).
    inline const Vector3& PreviousPosition() const;
    float GetFrameMove(char axis) const;

    // Turns this many degrees a second about the vertical, every update (0: none); setting it wakes the
    // object's update.
    float Spin() const { return spin; }
    void SetSpin(float degreesPerSecond);

private:
    friend class Object3D;

    // The direction with its heading in degrees.
    void SetDirectionAndAngle(const Vector3& v);
    // Places the map icon along the heading at the model's place, when the icon is drawn.
    void PlaceIcon();

    Object3D& object;
    Vector3 direction{0, 0, 1};
    Vector3 facing{0, 0, 1};
    Vector3 up{0, 1, 0};
    float angle = 0;
    float angleUp = 0;
    float scale = 1;
    float heightOffset = 0;
    float spin = 0;
};
