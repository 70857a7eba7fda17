#pragma once
// The filing of objects in the location's grid: placed objects in the object buckets under their box,
// path-controlling objects in the squares under their rectangle (their walk zones then recomputed), placed
// objects in the half-cells, and game objects in the game-object buckets and squares. It owns the links of
// the placed objects filed through it (the placed objects keep their own); game objects keep theirs. Each
// filing first takes the object out of where it was (a game object filed where it is already stays). It
// observes the grid it files into.

#include <unordered_map>
#include <vector>

#include "base/Math3D.h"

class GameObject;
class GameObjectBucket;
class ObjectBucket;
class SceneObject;
class TerrainGrid;
class TerrainRect;

class ObjectFiling {
public:
    explicit ObjectFiling(TerrainGrid& grid) : pGrid(&grid) {}
    ObjectFiling(const ObjectFiling&) = delete;
    ObjectFiling& operator=(const ObjectFiling&) = delete;

    // The filing itself, into links the caller keeps.
    void FileInObjectBuckets(SceneObject* object, const Vector3& minimum, const Vector3& maximum,
                             std::vector<ObjectBucket*>& links);
    static void UnfileFromObjectBuckets(SceneObject* object, std::vector<ObjectBucket*>& links);
    void FileInPathRects(SceneObject* object, float x0, float z0, float x1, float z1, std::vector<TerrainRect*>& links);
    static void UnfileFromPathRects(SceneObject* object, std::vector<TerrainRect*>& links);
    // The same with the links kept here.
    void AddObjectToBuckets(SceneObject* object, const Vector3& minimum, const Vector3& maximum);
    void RemoveObjectFromBuckets(SceneObject* object);
    void AddObjectToPathRects(SceneObject* object, float x0, float z0, float x1, float z1);
    void RemoveObjectFromPathRects(SceneObject* object);
    // Places the object in the half-cell (row x (2w + 1) + column): on the ground level as its standing
    // object, which a half-cell holding one refuses; on the upper level over it. False for no object, an
    // index outside the half-cells or a full or taken half-cell.
    bool PlaceObjectInCells(SceneObject* object, int cellIndex, bool upper);
    // Takes the object out of every place of every half-cell.
    void RemoveObjectFromCells(SceneObject* object);
    // Game objects in the buckets (at most nine) and squares their rectangle touches, recorded in the
    // object's links.
    void AddGameObjectToBuckets(GameObject* object, float x0, float z0, float x1, float z1);
    void AddGameObjectToRects(GameObject* object, float x0, float z0, float x1, float z1);
    static void RemoveGameObjectFromBuckets(GameObject* object);
    static void RemoveGameObjectFromRects(GameObject* object);
    // Forgets the links kept here (the grid they point into is gone).
    void Clear() {
        objectBucketLinks.clear();
        pathRectLinks.clear();
    }

    std::unordered_map<const SceneObject*, std::vector<ObjectBucket*>> objectBucketLinks;
    std::unordered_map<const SceneObject*, std::vector<TerrainRect*>> pathRectLinks;

private:
    // Whether the object is filed in exactly the buckets (squares) from first to last, as filing would.
    bool FiledInBuckets(const GameObject& object, const GameObjectBucket& first, const GameObjectBucket& last) const;
    bool FiledInRects(const GameObject& object, const TerrainRect& first, const TerrainRect& last) const;

    TerrainGrid* pGrid;
};
