#pragma once
// The layers of a fog effect: squares of half-side width stacked 20 units apart in local z, each pulsing in
// opacity between 0.3 and 1, sliding its texture on a slow sine and wobbling its far edge with the game
// time. Built at load, animated at 20 Hz; drawing only copies the vertices.

#include <cstdint>
#include <vector>

#include "base/Math3D.h"
#include "device_api/Vertex.h"

class FogLayers {
public:
    // The most layers one draw takes: four vertices each within the shared 3D vertex buffer and 16-bit indices.
    static constexpr int kMaxLayers = 8192;
    static constexpr float kLayerSpacing = 20.0f;

    struct Layer {
        Vector3 corners[4];
        // Corner order: right-top, left-top, left-bottom, right-bottom.
        uint32_t litColours[4] = {};
        uint32_t drawColours[4] = {};
        float opacity = 0, opacitySpeed = 0.01f, cornerOpacity = 0, phase = 0, phaseSpeed = 0.01f, uOffset = 0;
    };

    // The layers of a definition, count clamped to 0..kMaxLayers, with random start opacities and phases;
    // the vertices get their first positions, lit colours and texture coordinates at once.
    void Build(int count, float halfWidth);
    // Every layer's lit colours (in the layers' corner order), as the lighting gives them.
    void SetLitColours(const uint32_t lit[4]);
    // One 20 Hz step at game time t (seconds): the vertices from the draw colours, then the opacity pulse,
    // the corner alphas and the texture slide.
    void Step(double t);
    // Draw colours: all tint when non-zero, else the lit colours.
    void SetDrawColours(uint32_t tint);
    // The vertices from the corners, the draw colours (one colour number per layer, 0 to 3 in turn) and the
    // texture slide at game time t.
    void FillVertices(double t);

    int Count() const { return static_cast<int>(layers.size()); }
    float HalfWidth() const { return width; }

    std::vector<Layer> layers;
    std::vector<Vertex3D> vertices;
    std::vector<uint16_t> indices;

private:
    float width = 0;
};
