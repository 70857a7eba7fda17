/*
 * Stands in for a map location, with no map data behind it. Methods that ask about ground answer
 * from public fields a test sets beforehand, while those that file or light an object write to
 * public containers the test reads afterwards. Walkers are owned here; the grid records and the
 * lit list hold plain object pointers and own nothing.
 */
#pragma once
// A location for the object tests: flat ground at a chosen height under every point, walkers that stand on
// one chosen triangle, and a record of what objects file in its grids.

#include <map>
#include <memory>
#include <vector>

#include "foundation/AppState.h"
#include "objects/GameObject.h"
#include "objects/GoList.h"
#include "objects/LocationView.h"
#include "objects/Object3D.h"

// Sets the frame time for a scope.
struct FrameTime {
    // The old time is saved in the initialiser, before the body overwrites it, so nested scopes
    // unwind in order.
    explicit FrameTime(double t) : saved(frameClock.actFrameTime) { frameClock.actFrameTime = t; }
    ~FrameTime() { frameClock.actFrameTime = saved; }
    FrameTime(const FrameTime&) = delete;
    FrameTime& operator=(const FrameTime&) = delete;
    double saved;
};

class TestWalker : public WalkerView {
public:
    void Reset() override { ++resets; }
    void ClearTriangle() override { onTriangle = false; }
    // Without a triangle it returns false and leaves both outputs untouched.
    bool Triangle(int32_t* reserved, Vector3 corners[3]) const override {
        if (!onTriangle) return false;
        *reserved = triangleWord;
        for (int i = 0; i < 3; ++i) corners[i] = triangle[i];
        return true;
    }
    bool onTriangle = false;
    int32_t triangleWord = -1;
    Vector3 triangle[3];
    int resets = 0;
};

class TestLocation : public LocationView {
public:
    TestLocation() { objects.location = this; }
    // Clearing in the body, while the containers and overrides still exist, keeps any call back
    // from the list valid; as the first member declared, the list would otherwise be destroyed
    // after them.
    ~TestLocation() override { objects.Clear(); }
    uint32_t MapColor() const override { return 0xFFFFFFFF; }
    float RectSizeX() const override { return 40; }
    GoList* Objects() override { return &objects; }
    const SceneObject* CurrentObject() const override { return nullptr; }
    const char* Path() const override { return "test"; }
    void DetachGameObject(GameObject* object) override { object->location = nullptr; }
    void RemoveFromModelRecords(GameObject*) override {}

    // Height comes from the ground alone: point (3, 50, 7) over ground 2 puts the walker at (3, 2,
    // 7). On failure the walker stays put.
    bool DropPoint(const Vector3& point, WalkerView* walker) override {
        if (!hasGround || !walker) return false;
        walker->position = {point.x, groundHeight, point.z};
        return true;
    }
    bool DropOnGround(const Vector3& point, Vector3* out) override {
        if (!hasGround) return false;
        *out = {point.x, groundHeight, point.z};
        return true;
    }
    // Answers even when hasGround is false, unlike the two drops.
    float SurfaceHeightAt(float, float) const override { return groundHeight; }
    WalkerView* NewWalker() override {
        walkers.push_back(std::make_unique<TestWalker>());
        walkers.back()->position = walkerStart;
        return walkers.back().get();
    }
    // Matches by address and destroys the walker; an unknown pointer removes nothing.
    void DeleteWalker(WalkerView* walker) override {
        std::erase_if(walkers, [walker](const auto& w) { return w.get() == walker; });
    }
    // Filing an object again replaces its earlier rectangle, so the map shows the latest one.
    void AddGameObjectToBuckets(GameObject* object, float x0, float z0, float x1, float z1) override {
        buckets[object] = {x0, z0, x1, z1};
    }
    void AddGameObjectToRects(GameObject* object, float x0, float z0, float x1, float z1) override {
        rects[object] = {x0, z0, x1, z1};
    }
    void RemoveGameObjectFromBuckets(GameObject* object) override { buckets.erase(object); }
    void RemoveGameObjectFromRects(GameObject* object) override { rects.erase(object); }
    void ApplyObjectLighting(const GameObject* object) override { lit.push_back(object); }

    GoList objects;
    bool hasGround = true;
    float groundHeight = 0;
    Vector3 walkerStart;
    std::vector<std::unique_ptr<TestWalker>> walkers;
    std::map<GameObject*, std::vector<float>> buckets, rects;
    std::vector<const GameObject*> lit;
};

// An Object3D whose box is given without a model: the world corners are the box itself.
class BoxObject : public Object3D {
public:
    // Position only shifts the box: boxMin.x of -1 at position.x 10 gives 9.
    void GetBounds(Vector3* min, Vector3* max) const override {
        *min = boxMin + position;
        *max = boxMax + position;
    }
    Vector3 boxMin, boxMax;
};
