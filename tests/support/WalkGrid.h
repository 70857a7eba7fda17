#pragma once
// Location grids for the walk-area and path tests, built in code: square size 10, one height step of 1,
// heights per vertex; a raised vertex ("wall") blocks the four squares around it.

#include <functional>

#include <gtest/gtest.h>

#include "collision/PathBuffer.h"
#include "location/BridgeView.h"
#include "location/DevObjectView.h"
#include "location/Location.h"
#include "location/LocationWalker.h"
#include "objects/GoList.h"
#include "objects/Object3D.h"

namespace walkgrid {

constexpr float kSquare = 10.0f;
constexpr float kWall = 100.0f;

// A bridge whose deck has no model: its surface is the deck's position.
class FlatDeck : public BridgeView {
public:
    explicit FlatDeck(float height = 0) : deck{0, height, 0} {}
    ModelPart* DeckPart() const override { return nullptr; }
    Vector3 DeckPosition() const override { return deck; }
    void Place(const BridgePick& /*pick*/, float /*height*/) override {}
    void Detach() override {}
    void Free() override {}
    Vector3 deck;
};

// A developer object of the given kinds at a point (teleports: kDevTeleport).
class DevMarker : public DevObjectView {
public:
    DevMarker(const Vector3& at, uint32_t kinds) : position(at) { kindFlags = kinds; }
    Vector3 GetPosition() const override { return position; }
    const char* GetName() const override { return nullptr; }
    Vector3 position;
};

// Sets every vertex's height (position and base) from height(column, row) and refreshes the squares.
inline void SetHeights(Location& location, const std::function<float(int, int)>& height) {
    for (auto& v : location.Grid().Vertices()) v->position.y = v->basePosition.y = height(v->column, v->row);
    for (auto& rect : location.Grid().Rects()) rect->UpdateCorners();
}

// A w x h grid, flat unless height is given.
inline void Make(Location& location, int w, int h, const std::function<float(int, int)>& height = nullptr) {
    location.CreateGrid(w, h, kSquare, kSquare, 0.1f);
    SetHeights(
        location, height ? height : [](int, int) { return 0.0f; });
}

// The middle of square (column, row) at ground height, and the walk triangle there.
inline Vector3 Centre(const Location& location, int column, int row) {
    const TerrainRect* rect = location.Grid().RectAt(column, row);
    return (rect->GroundCorners()[0] + rect->GroundCorners()[2]) * 0.5f;
}

// A point of square (column, row) at fractions (fx, fz) of its sides, dropped onto the walk area.
inline bool DropAt(Location& location, int column, int row, float fx, float fz, Vector3* point,
                   AreaTriangle** triangle) {
    const TerrainRect* rect = location.Grid().RectAt(column, row);
    Vector3 p = location.Grid().Vertices()[static_cast<size_t>(rect->Corners()[0])]->position;
    p.x += fx * kSquare;
    p.z += fz * kSquare;
    return static_cast<LocationView&>(location).DropPointOnArea(p, point, triangle);
}

// A walker of the location's walk area standing at (fx, fz) of square (column, row).
inline PathPos* WalkerAt(Location& location, int column, int row, float fx = 0.5f, float fz = 0.25f, float radius = 0) {
    PathPos* walker = location.WalkArea().area.NewPathPos();
    DropAt(location, column, row, fx, fz, &walker->pos, &walker->pTri);
    walker->radius = radius;
    return walker;
}

// Files the object in the game-object buckets under its walker's circle, as objects file themselves when they
// move: the walkers there are the ones others step round.
inline void File(Location& location, Object3D* object) {
    const PathPos* walker = static_cast<LocationWalker*>(object->Footing().Walker())->areaWalker;
    const float r = walker->radius;
    location.Filing().AddGameObjectToBuckets(object, walker->pos.x - r, walker->pos.z - r, walker->pos.x + r,
                                             walker->pos.z + r);
}

// The walk area's walker of a new game object (the location's object manager holds it) dropped onto the walk
// area at the point (off it where there is none), filed in the buckets; the object into *made when asked.
inline PathPos* ObjectWalkerAtPoint(Location& location, const Vector3& point, float radius, Object3D** made = nullptr) {
    auto* object = new Object3D();
    object->location = &location;
    location.Objects()->Add(object, -1);
    object->Footing().SetWalkerRadius(radius);
    object->Footing().CreateWalker();
    static_cast<LocationView&>(location).DropPoint(point, object->Footing().Walker());
    PathPos* walker = static_cast<LocationWalker*>(object->Footing().Walker())->Sync();
    File(location, object);
    if (made) *made = object;
    return walker;
}

// The same standing at (fx, fz) of square (column, row).
inline PathPos* ObjectWalkerAt(Location& location, int column, int row, float fx, float fz, float radius,
                               Object3D** made = nullptr) {
    const TerrainRect* rect = location.Grid().RectAt(column, row);
    Vector3 p = location.Grid().Vertices()[static_cast<size_t>(rect->Corners()[0])]->position;
    p.x += fx * kSquare;
    p.z += fz * kSquare;
    return ObjectWalkerAtPoint(location, p, radius, made);
}

// Deletes every walker of the location's walk area.
inline void DeleteWalkers(Location& location) {
    location.Objects()->Clear();  // the objects' walkers first, with their objects
    while (location.WalkArea().area.pWalkers) location.WalkArea().area.DeletePathPos(location.WalkArea().area.pWalkers);
}

// The shared path buffers as the start-ups make them.
struct SharedBuffers {
    SharedBuffers() {
        pathBuffer = NewPathBuffer(kSharedPathPoints);
        detourPathBuffer = NewPathBuffer(kSharedPathPoints);
    }
    ~SharedBuffers() {
        FreePathBuffer(pathBuffer);
        FreePathBuffer(detourPathBuffer);
        pathBuffer = detourPathBuffer = nullptr;
    }
};

// An actor of class T read from its definition, standing on the walk area at (x, z) with its walker in step
// (an unsynchronised walker would file every actor at the origin), filed where it stands, with 100 hit points.
template <class T>
T* PlaceActor(Location& location, const char* definition, float x, float z) {
    auto* actor = new T();
    actor->location = &location;
    EXPECT_TRUE(actor->Load(definition, false));
    actor->Footing().SetWalkerRadius(2);
    location.Objects()->Add(actor, -1);
    actor->PlaceOnArea({x, 0, z}, false);
    static_cast<LocationWalker*>(actor->Footing().Walker())->Sync();
    File(location, actor);
    actor->Vitals().SetHp(100);
    return actor;
}

}  // namespace walkgrid
