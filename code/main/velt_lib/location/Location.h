#pragma once
// The location: the place the game runs in, with its object manager. This is its first form: what the game
// objects reach of it (the manager, the map colour, the square size, the editor's picked object, its path);
// the grid, buckets and squares come later, and until then detaching an object only clears its location.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "objects/GoList.h"
#include "objects/LocationView.h"

class Location : public LocationView {
public:
    static constexpr float kDefaultRectSize = 40.0f;
    static constexpr uint32_t kDefaultMapColor = 0xFFFFFFFF;

    Location();
    ~Location() override;

    uint32_t MapColor() const override { return mapColor; }
    float RectSizeX() const override { return rectSizeX; }
    GoList* Objects() override { return goList.get(); }
    const SceneObject* CurrentObject() const override { return currentObject; }
    void SetCurrentObject(SceneObject* object) override { currentObject = object; }
    const char* Path() const override { return path.c_str(); }
    void DetachGameObject(GameObject* object) override;
    void RemoveFromModelRecords(GameObject* /*object*/) override {}

    // First form of the walk surface: flat ground at height 0 under every point, walkers standing on it
    // without triangles.
    bool DropPoint(const Vector3& point, WalkerView* walker) override;
    bool DropOnGround(const Vector3& point, Vector3* out) override;
    float SurfaceHeightAt(float x, float z) const override;
    WalkerView* NewWalker() override;
    void DeleteWalker(WalkerView* walker) override;
    // First form of the grids: the rectangles objects are filed under are recorded, one per object.
    void AddGameObjectToBuckets(GameObject* object, float x0, float z0, float x1, float z1) override;
    void AddGameObjectToRects(GameObject* object, float x0, float z0, float x1, float z1) override;
    void RemoveGameObjectFromBuckets(GameObject* object) override;
    void RemoveGameObjectFromRects(GameObject* object) override;
    uint8_t ModelViewFlags() const override { return modelViewFlags; }

    // The per-frame update of the location's objects; paused while the game is frozen.
    void Update(bool paused);

    std::string name;
    std::string path;
    uint32_t mapColor = kDefaultMapColor;
    float rectSizeX = kDefaultRectSize;
    float rectSizeZ = kDefaultRectSize;
    SceneObject* currentObject = nullptr;  // the editor's picked object
    std::unique_ptr<GoList> goList;
    uint8_t modelViewFlags = 1;
    struct GridRecord {
        GameObject* object;
        float x0, z0, x1, z1;
    };
    std::vector<GridRecord> bucketRecords;
    std::vector<GridRecord> rectRecords;
    std::vector<std::unique_ptr<WalkerView>> walkers;
};

// The loaded location and its object manager; null when none is loaded.
extern Location* currentLocation;
extern GoList* goList;
// Makes the location current (null: none).
void SetCurrentLocation(Location* location);
