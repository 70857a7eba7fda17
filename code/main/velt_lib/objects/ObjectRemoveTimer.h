#pragma once
// The timer after which an object asks its owner to remove it: the limit in seconds (0 or less: never) and
// the seconds counted toward it. Each update counts while the limit is set; starting or setting it wakes the
// object's update.

class Object3D;

class ObjectRemoveTimer {
public:
    explicit ObjectRemoveTimer(Object3D& owner) : object(owner) {}
    ObjectRemoveTimer(const ObjectRemoveTimer&) = delete;
    ObjectRemoveTimer& operator=(const ObjectRemoveTimer&) = delete;

    // Seconds after which the update asks for the object's removal (0 or less: never), and those counted.
    float Limit() const { return limit; }
    float Elapsed() const { return elapsed; }
    // Counts from 0 toward the limit.
    void Start(float seconds);
    // Sets the limit, the seconds counted kept; a limit above 0 also makes the object one its location
    // does not keep.
    void SetLimit(float seconds);
    // The timer taken back as it was saved: its limit and the seconds already counted.
    void Resume(float savedLimit, float savedElapsed);

private:
    friend class Object3D;

    float elapsed = 0;
    float limit = 0;
    Object3D& object;
};
