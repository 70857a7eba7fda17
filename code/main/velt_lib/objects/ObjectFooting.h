#pragma once
// Where the object stands on its location's walk area: the walker that stands for it there (the location
// owns it; none off the area), the radius the walker takes, and the triangle of the area under it with its
// slope. The walker's position is the object's while it has one (the update takes it).

#include <cstdint>

class Object3D;
class WalkerView;

class ObjectFooting {
public:
    explicit ObjectFooting(Object3D& owner) : object(owner) {}
    ObjectFooting(const ObjectFooting&) = delete;
    ObjectFooting& operator=(const ObjectFooting&) = delete;

    // Has the location make the object's walker, when it has none, with the radius below.
    void CreateWalker();
    inline WalkerView* Walker() const;
    // The radius the walker takes when it is made (0: its own).
    float WalkerRadius() const { return walkerRadius; }
    void SetWalkerRadius(float r) { walkerRadius = r; }
    // The walk area's triangle under the walker (-1: none), and its slope in degrees (0: none).
    int32_t GetAreaTriangle() const;
    float GetAreaSlope() const;

private:
    friend class Object3D;

    float walkerRadius = 0;
    Object3D& object;
};
