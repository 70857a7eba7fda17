#pragma once
// The location's static (baked) light, recomputed on request in the editor: the sun with the shadows of the
// terrain and of the placed objects over every vertex, every square's ground mesh and every placed object,
// then the light points on top. The result is what the location's light file (.col) keeps. Shadow casters
// are found by their shadow rectangles (the box projected along the sun onto the ground), which hold every
// object a ray toward the sun can meet: every point of the ray between an object and the lowest ground
// lies in it. A part of the location (Location::Lighting()).

#include <cstdint>

class DevObjectRegistry;
struct LocationLook;
class PlacedObject;
class PlacedObjects;
class PtrArray;
class TerrainSite;

class StaticLighting {
public:
    StaticLighting(TerrainSite& location, const DevObjectRegistry& devObjects, LocationLook& look,
                   const PlacedObjects& placed)
        : location(location), devObjects(devObjects), look(look), placed(placed) {}
    StaticLighting(const StaticLighting&) = delete;
    StaticLighting& operator=(const StaticLighting&) = delete;

    // The script function ComputeLights: with an argument the sun pass with shadows and the objects lit
    // with their casters; without one the light reset and the objects lit without object shadows.
    void Run(bool full);

    // The sun pass over the vertices and the ground meshes, then the light points.
    void ComputeLights();
    // Every vertex back to full light, every ground mesh to its plain sun light, then the light points.
    void ResetLights();
    // Every LIGHT_POINT raises the vertices' colours toward its own (never darker) and lights the meshes.
    void ApplyLightPoints();
    // Every placed object but the held one lit again (with its casters when full); then the light points
    // on every placed object, the held one too.
    void ComputeObjectLights(bool full);

    // Set, every other placed object counts as a possible caster (the slow reference the shadow rectangles
    // must agree with).
    bool everyObjectCasts = false;

private:
    // Whether the editor holds the object (it is neither lit nor a caster).
    bool IsHeld(const PlacedObject* object) const;
    // The casters whose shadow rectangle holds the x/z rectangle.
    void CollectCasters(PtrArray& list, float minX, float minZ, float maxX, float maxZ) const;
    // The progress bar: drawn at 0, then whenever the whole percent of index / count changes.
    void Progress(int index, int count);

    TerrainSite& location;
    const DevObjectRegistry& devObjects;  // its light points
    LocationLook& look;                   // told the view changed
    const PlacedObjects& placed;
    int lastPercent = -1;
};
