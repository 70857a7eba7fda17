#pragma once
// This frame's lists of the location, rebuilt by each update (Location::BuildRenderLists): the placed objects
// in view drawn transparent, everything drawn (placed objects, game objects, effects), the transparent ones
// farthest first, and the game objects drawn. A part of the location (Location::Lists()).

#include <vector>

class GameObject;
class PlacedObject;
class SceneObject;

struct FrameLists {
    std::vector<PlacedObject*> fadingObjects;
    std::vector<SceneObject*> renderList;
    std::vector<SceneObject*> transparentList;
    std::vector<GameObject*> visibleGameObjects;

    void Clear() {
        fadingObjects.clear();
        renderList.clear();
        transparentList.clear();
        visibleGameObjects.clear();
    }
};
