/*
 * Keeps a stack of fog squares in memory and animates it as plain vertex data. Build has to run
 * first, because it sizes the layers, vertices and indices that the other methods fill in place.
 * The lit colours reach the vertices in two moves: SetDrawColours copies them, or a tint, into the
 * draw colours, and FillVertices writes those out. Step fills the vertices before it advances the
 * state, so an alpha computed in one step shows after the next SetDrawColours and fill.
 */
#include "location_objects/terrain_effects/FogLayers.h"

#include <algorithm>
#include <cmath>

#include "foundation/Random.h"

void FogLayers::Build(int count, float halfWidth) {
    count = std::clamp(count, 0, kMaxLayers);
    width = halfWidth;
    layers.assign(static_cast<size_t>(count), Layer{});
    indices.resize(static_cast<size_t>(count) * 6);
    vertices.assign(static_cast<size_t>(count) * 4, Vertex3D{});
    const float w = halfWidth;
    for (int k = 0; k < count; ++k) {
        Layer& layer = layers[static_cast<size_t>(k)];
        const float h = kLayerSpacing * static_cast<float>(k + 1);
        // Every other layer turned a quarter, so the stacked textures do not line up.
        const Vector3 even[4] = {{-w, w, h}, {w, w, h}, {w, -w, h}, {-w, -w, h}};
        const Vector3 odd[4] = {{w, w, h}, {w, -w, h}, {-w, -w, h}, {-w, w, h}};
        std::copy_n(k % 2 == 0 ? even : odd, 4, layer.corners);
        // The largest k is 8191, which gives 32764 here and 32767 for the last corner, so the
        // indices fit 16 bits.
        const auto first = static_cast<uint16_t>(4 * k);
        const uint16_t quad[6] = {first,
                                  static_cast<uint16_t>(first + 1),
                                  static_cast<uint16_t>(first + 2),
                                  static_cast<uint16_t>(first + 2),
                                  static_cast<uint16_t>(first + 3),
                                  first};
        std::copy_n(quad, 6, indices.begin() + 6 * k);
        layer.opacitySpeed = 0.01f;
        layer.cornerOpacity = 0;
        // A start below 0.3 is lifted to 0.3 by the first Step.
        layer.opacity = static_cast<float>(RandomInt(0, 6)) * 0.1f;
        layer.phaseSpeed = 0.01f;
        layer.phase = static_cast<float>(RandomInt(0, 10));
        layer.uOffset = w != 0 ? std::sin(layer.phase) / w : 0.0f;
    }
}

void FogLayers::SetLitColours(const uint32_t lit[4]) {
    for (Layer& layer : layers) std::copy_n(lit, 4, layer.litColours);
}

void FogLayers::SetDrawColours(uint32_t tint) {
    for (Layer& layer : layers)
        for (int i = 0; i < 4; ++i) layer.drawColours[i] = tint != 0 ? tint : layer.litColours[i];
}

void FogLayers::FillVertices(double t) {
    const auto cosT = static_cast<float>(std::cos(t));
    const auto sinT = static_cast<float>(std::sin(t));
    int colourNumber = 0;
    for (size_t k = 0; k < layers.size(); ++k) {
        const Layer& layer = layers[k];
        const uint32_t colour = layer.drawColours[colourNumber];
        colourNumber = (colourNumber + 1) % 4;
        const float u = layer.uOffset;
        const float uv[4][2] = {{u + 0.01f, 0.01f},
                                {u + 0.99f, 0.01f - 0.1f * cosT},
                                {u + 0.99f, 0.99f + 0.03f * sinT},
                                {u + 0.01f, 0.99f + 0.03f * sinT}};
        for (int i = 0; i < 4; ++i) {
            const Vector3& p = layer.corners[i];
            vertices[4 * k + static_cast<size_t>(i)] = {p.x, p.y, p.z, 0, 0, 1, colour, uv[i][0], uv[i][1]};
        }
    }
}

// At 0.01 a step, the rise from 0.3 to 1 takes about 70 steps, or 3.5 seconds at 20 Hz.
void FogLayers::Step(double t) {
    FillVertices(t);
    const size_t last = layers.empty() ? 0 : layers.size() - 1;
    for (Layer& layer : layers) {
        layer.opacity += layer.opacitySpeed;
        if (layer.opacity > 1) {
            layer.opacity = 1;
            layer.opacitySpeed = -layer.opacitySpeed;
        } else if (layer.opacity <= 0.3f) {
            layer.opacity = 0.3f;
            layer.opacitySpeed = -layer.opacitySpeed;
        }
        layer.cornerOpacity = layer.opacity;
        // Corner j follows layer j's pulse; a fog of fewer than four layers uses its last layer for the rest.
        for (size_t j = 0; j < 4; ++j) {
            // Layers up to the current one already hold this step's opacity, later ones still the
            // previous step's.
            const float o = layers[std::min(j, last)].cornerOpacity;
            // Only the top byte is replaced, so the colour from the lighting stays; an opacity of
            // 1 gives alpha 255.
            layer.litColours[j] = (layer.litColours[j] & 0x00FFFFFF) | static_cast<uint32_t>(255.0f * o) << 24;
        }
        layer.phase += layer.phaseSpeed;
        if (layer.phase > 1e7f) layer.phase -= 1e7f;
        // A fog of width 0 has nothing to slide across.
        layer.uOffset = width != 0 ? std::sin(layer.phase) / width : 0.0f;
    }
}
