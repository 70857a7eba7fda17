#pragma once
// The object's transparency as it changes: the alpha set, and the fades of the alpha and of the factor the
// current model layer puts on it, each giving the object's model its colour as the alpha it shows changes.
// What the alpha and its fades are is kept by the object's visibility (ObjectVisibility); a fade started
// here wakes the object's update, which steps it.

class Object3D;

class ObjectAlpha {
public:
    explicit ObjectAlpha(Object3D& owner) : object(owner) {}
    ObjectAlpha(const ObjectAlpha&) = delete;
    ObjectAlpha& operator=(const ObjectAlpha&) = delete;

    // Sets the alpha and gives the model its colour.
    void Set(float a);
    // Fades the alpha, or the layer's factor on it, toward the target, a full step taking time seconds:
    // the seconds the fade takes (0: set at once).
    float Fade(float target, float time);
    float FadeFactor(float target, float time);
    // One step of t seconds of the alpha's fade.
    void StepFade(float t);

private:
    friend class Object3D;

    // One step of the factor's fade, the model coloured again.
    void StepFactorFade(float t);

    Object3D& object;
};
