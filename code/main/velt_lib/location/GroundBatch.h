#pragma once
// The ground's layer quads of one terrain pass, gathered square by square and drawn a texture at a time:
// one draw call for every layer and texture in place of one for every layer of every square.
//
// What is drawn stays the same: a square's layers still go down in their order (all the base layers, then
// all the second layers, and so on), the base layer opaque and the others blended over it, and squares only
// meet in the depth test (their layers lie on their own ground), so the order of squares within a layer does
// not show. A square drawn outside the batch (one with a tile mesh, whose material leaves its own states
// behind) ends what was gathered before it, and every flush leaves the blending and texture as drawing the
// squares one by one would have left them.
//
// The water pass gathers the same way, its colour as the first layer and its picture as the second, both
// blended: only level squares of one height are gathered together, side by side in one plane, where no two
// cover the same pixel; every other square is drawn on its own.

#include <cstdint>
#include <vector>

#include "device_api/Vertex.h"
#include "foundation/Geometry.h"

class GroundBatch {
public:
    static constexpr int kLayers = 4;

    // Starts gathering for one pass; with blendedBase its first layer blends as well (the water's colour).
    void Begin(bool blendedBase = false);
    bool Gathering() const { return gathering; }
    // A square the batch takes starts: drawn one by one it would set the base layer's blending.
    void BeginSquare() { lastBlended = baseBlended; }
    // The quads that follow lie in the plane named by key: what was gathered in another plane is drawn first
    // (blended quads of one plane that do not overlap may be drawn in any order, those of two planes not).
    void InPlane(float key);
    // One layer of a square: corners, corner colours and (u, v) pairs in the ground quad's order.
    void AddQuad(int layer, uint32_t texture, const Vector3 corners[4], const uint32_t colours[4], const float uv[8]);
    // Draws what was gathered so far and leaves the states as the squares would have left them.
    void Flush();
    // Flushes and stops gathering.
    void End();

private:
    struct Group {
        uint32_t texture = 0;
        std::vector<Vertex3D> vertices;  // four a quad, in the ground quad's corner order
    };
    Group& GroupFor(int layer, uint32_t texture);

    // Each layer's groups, kept from pass to pass so their storage is reused.
    std::vector<Group> groups[kLayers];
    bool gathering = false;
    bool pending = false;
    bool baseBlended = false;
    float plane = 0;
    // The blending and texture the last square left (blended: a layer over the base was drawn).
    bool lastBlended = false;
    uint32_t lastTexture = 0;
};
