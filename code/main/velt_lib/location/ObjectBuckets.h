#pragma once
// The coarse object grids of a location: game objects and placed objects filed by 3 x 3 squares, and the
// id-sorted lists that they and the squares keep (never an object twice, never a negative id).

#include <algorithm>
#include <cstdint>
#include <vector>

#include "location/QuadNode.h"
#include "objects/GameObject.h"
#include "objects/SceneObject.h"

inline int32_t ListId(const GameObject* object) { return object->id.Value(); }
inline int32_t ListId(const SceneObject* object) { return object->GetNumber(); }

// Inserts the object at its place by id; false for a negative id or an object already there.
template <class T>
bool InsertById(std::vector<T*>& list, T* object) {
    if (!object || ListId(object) < 0) return false;
    int32_t id = ListId(object);
    auto at = std::lower_bound(list.begin(), list.end(), id, [](const T* o, int32_t v) { return ListId(o) < v; });
    for (auto it = at; it != list.end() && ListId(*it) == id; ++it)
        if (*it == object) return false;
    list.insert(at, object);
    return true;
}

template <class T>
bool RemoveById(std::vector<T*>& list, T* object) {
    if (!object || ListId(object) < 0) return false;
    auto it = std::find(list.begin(), list.end(), object);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

class GameObjectBucket {
public:
    bool Add(GameObject* object) {
        if (!InsertById(gameObjects, object)) return false;
        if (filledWord) *filledWord |= filledBit;
        return true;
    }
    bool Remove(GameObject* object) {
        if (!RemoveById(gameObjects, object)) return false;
        if (filledWord && gameObjects.empty()) *filledWord &= ~filledBit;
        return true;
    }
    void FreeList() {
        gameObjects.clear();
        if (filledWord) *filledWord &= ~filledBit;
    }
    // Every object the filter accepts, merged into the id-sorted list.
    template <class Filter>
    void CollectGameObjects(std::vector<GameObject*>& list, Filter&& filter) const {
        for (GameObject* object : gameObjects)
            if (filter(object)) InsertById(list, object);
    }

    // The bucket's rectangle shrunk by 0.3 as two boxes (0..2 and -2..0 high), red when it holds game
    // objects (then also filled faintly), green when empty.
    void DrawDebug() const;

    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    std::vector<GameObject*> gameObjects;
    int column = 0, row = 0;
    // The grid's bit for this bucket, set while it holds objects, so that a box query passes the empty
    // buckets without reading them (none for a bucket outside a grid).
    uint64_t* filledWord = nullptr;
    uint64_t filledBit = 0;
};

class ObjectBucket : public QuadNode {
public:
    ObjectBucket() : QuadNode(kBucket) {}

    void UpdateBounds() override;
    // The bucket's objects merged into the id-sorted list, when the bucket is in view.
    void CollectVisible(std::vector<SceneObject*>& list) override;

    // Files a placed object (a walkable surface also in surfaceObjects); false for a negative id or a
    // double.
    bool Add(SceneObject* object);
    bool Remove(SceneObject* object);
    // The surface objects merged into the id-sorted list, in view or not.
    void CollectLocationObjects(std::vector<SceneObject*>& list) const;
    // The node box's edges, when in view: blue when empty, violet without surfaces, magenta with them;
    // filled faintly when it holds objects.
    void DrawDebug() const;

    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    std::vector<SceneObject*> objects;
    std::vector<SceneObject*> surfaceObjects;
    int column = 0, row = 0;
};
