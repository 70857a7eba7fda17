/*
 * Files objects in the grid's buckets, squares and cells by the area they cover, and takes them
 * out again. Except for cells, each filing is recorded as links from the object to its holders, so
 * removal visits just those holders. Scene objects have their links in maps here, while game
 * objects carry their own. Adding an object again replaces its earlier filing, and a box for which
 * the grid returns no range leaves it unfiled. pGrid must be set before anything is filed, and
 * objects have to be removed before they are destroyed, since the holders keep plain pointers.
 */
#include "location/ObjectFiling.h"

#include <algorithm>

#include "location/RayTestable.h"
#include "location/TerrainGrid.h"
#include "objects/GameObject.h"

void ObjectFiling::FileInObjectBuckets(SceneObject* object, const Vector3& minimum, const Vector3& maximum,
                                       std::vector<ObjectBucket*>& links) {
    TerrainGrid& grid = *pGrid;
    // The old links go first, before the range is known, so an object that has left the grid does
    // not stay in its former buckets.
    UnfileFromObjectBuckets(object, links);
    ObjectBucket *first = nullptr, *last = nullptr;
    if (object) grid.GetObjectBucketRange(&first, &last, minimum.x, minimum.z, maximum.x, maximum.z);
    if (!first || !last) return;
    for (int r = first->row; r <= last->row; ++r) {
        for (int c = first->column; c <= last->column; ++c) {
            // Buckets are stored row by row: with 10 buckets per row, row 2 and column 3 is index
            // 23.
            ObjectBucket* bucket = grid.ObjectBuckets()[static_cast<size_t>(r) * grid.NumObjectBucketsX() + c].get();
            // Only a bucket that took the object is linked, so links match what Unfile has to
            // undo. An object with a negative id ends with no links.
            if (bucket->Add(object)) links.push_back(bucket);
        }
    }
}

void ObjectFiling::UnfileFromObjectBuckets(SceneObject* object, std::vector<ObjectBucket*>& links) {
    for (ObjectBucket* bucket : links) bucket->Remove(object);
    links.clear();
}

void ObjectFiling::FileInPathRects(SceneObject* object, float x0, float z0, float x1, float z1,
                                   std::vector<TerrainRect*>& links) {
    TerrainGrid& grid = *pGrid;
    UnfileFromPathRects(object, links);
    TerrainRect *first = nullptr, *last = nullptr;
    if (object) grid.GetRectRange(&first, &last, x0, z0, x1, z1);
    if (!first || !last) return;
    for (int r = first->Row(); r <= last->Row(); ++r) {
        for (int c = first->Column(); c <= last->Column(); ++c) {
            TerrainRect* rect = grid.RectAt(c, r);
            if (!rect->AddPathObject(object)) continue;
            links.push_back(rect);
            // Runs after the object is in the square's list, and only for squares that accepted
            // it.
            rect->UpdateWalkZone();
        }
    }
}

void ObjectFiling::UnfileFromPathRects(SceneObject* object, std::vector<TerrainRect*>& links) {
    for (TerrainRect* rect : links) rect->RemovePathObject(object);
    links.clear();
}

void ObjectFiling::AddObjectToBuckets(SceneObject* object, const Vector3& minimum, const Vector3& maximum) {
    if (!object) return;
    // The map's operator[] makes an empty link list on first filing. The entry stays even when no
    // bucket is found, until RemoveObjectFromBuckets erases it.
    FileInObjectBuckets(object, minimum, maximum, objectBucketLinks[object]);
}

void ObjectFiling::RemoveObjectFromBuckets(SceneObject* object) {
    auto it = objectBucketLinks.find(object);
    if (it == objectBucketLinks.end()) return;
    UnfileFromObjectBuckets(object, it->second);
    objectBucketLinks.erase(it);
}

void ObjectFiling::AddObjectToPathRects(SceneObject* object, float x0, float z0, float x1, float z1) {
    if (!object) return;
    FileInPathRects(object, x0, z0, x1, z1, pathRectLinks[object]);
}

void ObjectFiling::RemoveObjectFromPathRects(SceneObject* object) {
    auto it = pathRectLinks.find(object);
    if (it == pathRectLinks.end()) return;
    UnfileFromPathRects(object, it->second);
    pathRectLinks.erase(it);
}

bool ObjectFiling::PlaceObjectInCells(SceneObject* object, int cellIndex, bool upper) {
    TerrainGrid& grid = *pGrid;
    if (!object || cellIndex < 0 || static_cast<size_t>(cellIndex) >= grid.Cells().size()) return false;
    TerrainCell& cell = *grid.Cells()[static_cast<size_t>(cellIndex)];
    if (upper) return cell.AddOverObject(object);
    // The lower place takes one object per cell and refuses a second, while the upper one leaves
    // acceptance to AddOverObject.
    if (cell.HasVertexObject()) return false;
    return cell.AddVertexObject(object);
}

void ObjectFiling::RemoveObjectFromCells(SceneObject* object) {
    // Cell placements leave no links behind, so every cell of the grid has to be searched, and the
    // cost grows with the grid rather than with the object.
    TerrainGrid& grid = *pGrid;
    if (!object) return;
    // Every place: a half-cell an object covers several times holds it in several.
    for (auto& cell : grid.Cells()) {
        while (cell->RemoveVertexObject(object)) {}
        while (cell->RemoveOverObject(object)) {}
    }
}

void ObjectFiling::AddGameObjectToBuckets(GameObject* object, float x0, float z0, float x1, float z1) {
    TerrainGrid& grid = *pGrid;
    if (!object) return;
    GameObjectBucket *first = nullptr, *last = nullptr;
    grid.GetGameObjectBucketRange(&first, &last, x0, z0, x1, z1);
    // A walker refiles every step but mostly stays over the same buckets; the buckets keep their objects in
    // id order, so filing it again would change nothing.
    if (first && last && FiledInBuckets(*object, *first, *last)) return;
    // Must follow the comparison above, which reads the links this call clears.
    RemoveGameObjectFromBuckets(object);
    if (!first || !last) return;
    for (int r = first->row; r <= last->row; ++r) {
        for (int c = first->column; c <= last->column; ++c) {
            // The object keeps nine bucket links: a box over more buckets is filed in the first nine only,
            // so that every bucket holding it can be told when it moves or goes.
            if (object->NumBuckets() >= GameObject::kMaxBuckets) return;
            GameObjectBucket* bucket =
                grid.GameObjectBuckets()[static_cast<size_t>(r) * grid.NumGameBucketsX() + c].get();
            bucket->Add(object);
            // The link is added whatever Add returned; removing the object from a bucket that does
            // not hold it has no effect.
            object->AddBucket(bucket);
        }
    }
}

// Compares the object's links pairwise with the range, which works because AddGameObjectToBuckets
// appends them in this same row by row order.
bool ObjectFiling::FiledInBuckets(const GameObject& object, const GameObjectBucket& first,
                                  const GameObjectBucket& last) const {
    const TerrainGrid& grid = *pGrid;
    int n = 0;
    for (int r = first.row; r <= last.row; ++r) {
        for (int c = first.column; c <= last.column; ++c) {
            // Matches the cap used when filing. A box over 4 x 3 buckets has 12 but only nine
            // links, so nine matches already mean that nothing changed.
            if (n >= GameObject::kMaxBuckets) return n == object.NumBuckets();
            if (n >= object.NumBuckets() ||
                object.Bucket(n) != grid.GameObjectBuckets()[static_cast<size_t>(r) * grid.NumGameBucketsX() + c].get())
                return false;
            ++n;
        }
    }
    // Catches a box that shrank: two links against a range of one bucket match at first, but n
    // ends at 1, not 2.
    return n == object.NumBuckets();
}

// The same comparison for squares, without a cap, since AddGameObjectToRects links every square in
// the range.
bool ObjectFiling::FiledInRects(const GameObject& object, const TerrainRect& first, const TerrainRect& last) const {
    const TerrainGrid& grid = *pGrid;
    int n = 0;
    for (int r = first.Row(); r <= last.Row(); ++r) {
        for (int c = first.Column(); c <= last.Column(); ++c) {
            if (n >= object.Squares().count || object.Squares()[n] != grid.RectAt(c, r)) return false;
            ++n;
        }
    }
    return n == object.Squares().count;
}

void ObjectFiling::RemoveGameObjectFromBuckets(GameObject* object) {
    if (!object) return;
    for (int i = 0; i < object->NumBuckets(); ++i) object->Bucket(i)->Remove(object);
    // Cleared after the loop, which still needs the links to find the buckets.
    object->ClearBuckets();
}

void ObjectFiling::AddGameObjectToRects(GameObject* object, float x0, float z0, float x1, float z1) {
    TerrainGrid& grid = *pGrid;
    if (!object) return;
    TerrainRect *first = nullptr, *last = nullptr;
    grid.GetRectRange(&first, &last, x0, z0, x1, z1);
    // The same squares as before: the squares keep their objects in id order, nothing would change.
    if (first && last && FiledInRects(*object, *first, *last)) return;
    RemoveGameObjectFromRects(object);
    if (!first || !last) return;
    for (int r = first->Row(); r <= last->Row(); ++r) {
        for (int c = first->Column(); c <= last->Column(); ++c) {
            TerrainRect* rect = grid.RectAt(c, r);
            rect->AddGameObject(object);
            object->Squares().Append(rect);
        }
    }
}

void ObjectFiling::RemoveGameObjectFromRects(GameObject* object) {
    if (!object) return;
    // The cast relies on Squares holding TerrainRect pointers, which is what AddGameObjectToRects
    // appends. Freeing the list afterwards sets the object up for a fresh filing.
    for (int i = 0; i < object->Squares().count; ++i)
        static_cast<TerrainRect*>(object->Squares()[i])->RemoveGameObject(object);
    object->Squares().Free();
}
