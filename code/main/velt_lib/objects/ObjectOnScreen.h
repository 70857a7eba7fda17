#pragma once
// Whether an object shows on the screen and where: the visibility test of each update (the object's box
// against the render device's view, which also takes the box's corners and the object's screen rectangle),
// the point at 0.85 of the box's height it found on the screen, and the seconds the object has been out of
// sight.

#include <cstdint>

#include "base/Math3D.h"

class Object3D;

class ObjectOnScreen {
public:
    explicit ObjectOnScreen(Object3D& owner) : object(owner) {}
    ObjectOnScreen(const ObjectOnScreen&) = delete;
    ObjectOnScreen& operator=(const ObjectOnScreen&) = delete;

    // Shown or not, as the visibility test finds it; a test may set it by hand.
    bool Shown() const { return shown != 0; }
    void SetShown(bool on) { shown = on ? 1 : 0; }
    // Seconds the object has been out of sight (0 while on screen).
    float TimeOff() const { return timeOff; }
    void SetTimeOff(float seconds) { timeOff = seconds; }
    // Where the point at 0.85 of the box's height showed on screen (y up, z 0) when the test last saw the
    // object; a test may put it there by hand.
    const Vector3& Point() const { return point; }
    void SetPoint(const Vector3& at) { point = at; }

    // The visibility test: the object's model takes its frame, its box is tested against the view and, when
    // it shows, its corners, screen rectangle and point are taken.
    void Update();
    // Tests the box (in model space, under the world matrix the device holds): true when it shows, with
    // the object's screen rectangle; otherwise the object is off screen.
    bool TestBox(const Vector3& min, const Vector3& max);
    // Not on screen, with the screen rectangle of an unseen object.
    void SetOff();

private:
    friend class Object3D;

    // The test against the render device, when there is one.
    void UpdateOnDevice();

    // The update reads these for every object: they come first.
    float timeOff = 0;
    uint8_t shown = 0;
    int32_t screenX = 0, screenY = 0;
    Vector3 point;
    Object3D& object;
};
