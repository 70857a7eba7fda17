#pragma once
// What the height grid's records (vertices, half-cells, squares, tree nodes, tile meshes, map frames and
// wave emitters), the bridges and the placed objects ask of the location they lie in, besides what the game
// objects and the static models ask of it through the two views. The location implements it; the records
// and parts hold it, not the location.

#include <cstdint>
#include <vector>

#include "base/Math3D.h"
#include "models/ModelLocation.h"
#include "objects/LocationView.h"

class GroundBatch;
class LightManager;
class Location;
class LocationBridges;
class LocationWalkArea;
class LocationWater;
class PlacedObjects;
class PtrArray;
class RayTestable;
class SceneObject;
class TerrainGrid;
class TileTables;
struct TextureEntry;

class TerrainSite : public LocationView, public ModelLocation {
public:
    // The sun's direction before a location sets its own.
    static Vector3 DefaultLightDir() {
        Vector3 light{0.9f, -1, 0.9f};
        light.Normalize();
        return light;
    }

    // The height grid, its trees and bucket grids.
    TerrainGrid& Grid() { return grid; }
    const TerrainGrid& Grid() const { return grid; }
    // The size of a terrain square along x (both views ask it).
    float RectSizeX() const override = 0;
    // The water colours and textures, the shore wave emitters and their rings.
    virtual LocationWater& Water() = 0;
    // The ground types, model tiles, texture records and texture groups.
    virtual TileTables& Tiles() = 0;
    // The walk area, its links and the objects' walkers on it.
    virtual LocationWalkArea& WalkArea() = 0;
    // The bridges, their shared definitions and the editor's held bridge.
    virtual LocationBridges& Bridges() = 0;
    // The placed objects (models, dev models, bridge parts) with their ids and render list.
    virtual PlacedObjects& Placed() = 0;
    // Takes the object out of what the frame drew and found under the mouse (it leaves the location).
    virtual void RemoveFromFrameLists(SceneObject* object) = 0;
    // The location map chooses the objects it shows again at its next update.
    virtual void ChooseMapAgain() = 0;
    // Chooses the base texture layer of the square (row x w + column) from its corners' ground keys (see
    // Location::TextureRect).
    virtual void TextureRect(int square, int step, bool force) = 0;
    // The darkest the sun leaves a terrain vertex.
    virtual float MinLight() const = 0;
    // The placed objects other than the editor's current one whose shadow rectangle meets the x/z
    // rectangle minimum..maximum (edges included).
    virtual void CollectShadowCasters(std::vector<RayTestable*>& list, const Vector3& minimum,
                                      const Vector3& maximum) const = 0;
    // The placed objects other than the editor's current one whose box rectangle holds the x/z point (edges
    // included), as RayTestable*.
    virtual void CollectObjectsOverPoint(float x, float z, PtrArray& list) const = 0;
    // The lights game objects choose theirs from (null: drawn unlit).
    virtual LightManager* Lights() const = 0;
    // The batch the ground pass is gathering into, or null outside it.
    virtual GroundBatch* GatheringGround() = 0;
    // Debug views of the squares: 1 mesh normals, 2 squares holding game objects.
    virtual uint8_t ShowRectObjects() const = 0;
    // The map frame's textures beside edge and corner squares.
    virtual TextureEntry* MapEdgeTexture() const = 0;
    virtual TextureEntry* MapCornerTexture() const = 0;
    // The location itself, for what the records hand on to the placed objects, which know it whole (a
    // bridge placed again from its half-cell).
    virtual Location* AsLocation() = 0;

protected:
    // ownGrid: the location's own, which lives as long as the location does.
    explicit TerrainSite(TerrainGrid& ownGrid) : grid(ownGrid) {}
    ~TerrainSite() override = default;

private:
    TerrainGrid& grid;
};
