#pragma once
// The location: the place the game runs in, with its object manager. This is its first form: what the game
// objects reach of it (the manager, the map colour, the square size, the editor's picked object, its path);
// the grid, buckets and squares come later, and until then detaching an object only clears its location.

#include <cstdint>
#include <memory>
#include <string>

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
    const char* Path() const override { return path.c_str(); }
    void DetachGameObject(GameObject* object) override;
    void RemoveFromModelRecords(GameObject* /*object*/) override {}

    // The per-frame update of the location's objects; paused while the game is frozen.
    void Update(bool paused);

    std::string name;
    std::string path;
    uint32_t mapColor = kDefaultMapColor;
    float rectSizeX = kDefaultRectSize;
    float rectSizeZ = kDefaultRectSize;
    SceneObject* currentObject = nullptr;  // the editor's picked object
    std::unique_ptr<GoList> goList;
};

// The loaded location and its object manager; null when none is loaded.
extern Location* currentLocation;
extern GoList* goList;
// Makes the location current (null: none).
void SetCurrentLocation(Location* location);
