/*
 * Draws the editor's diagnostic lines and markers straight from the vertex grid, the buckets and
 * the brush. DrawDebugLayers picks the layers by flag bits, which combine freely, while the brush
 * markers depend only on a valid picked vertex. The normals come first, then blending is set for
 * what follows. The two helpers index the vertices unchecked, so the checks before their calls
 * must stay.
 */
#include "location/DebugLayers.h"

#include "graphics/DebugDraw.h"
#include "graphics/DrawHelpers.h"
#include "graphics/RenderStates.h"
#include "location/Brushes.h"
#include "location/EditorState.h"
#include "location/ObjectBuckets.h"
#include "location/TerrainGrid.h"
#include "location/WaveEmitter.h"

namespace {

constexpr uint32_t kLowNormal = 0xFF00FFFF;
constexpr uint32_t kHighNormal = 0xFF0000FF;
constexpr float kNormalLength = 20;
constexpr float kGridLift = 0.5f;
constexpr float kCrossSize = 20;

// Lines between neighbouring vertices, 0.5 above them: along every row, then along every column. Every fifth
// line from the middle is drawn darker.
void DrawGridLines(const TerrainGrid& grid) {
    // There is one more line than squares each way, and vertices lie row by row, so the row stride
    // is the column count of vertices.
    const int columns = grid.NumRectsX() + 1, rows = grid.NumRectsZ() + 1;
    auto at = [&](int c, int r) {
        Vector3 p = grid.Vertices()[static_cast<size_t>(c + r * columns)]->position;
        p.y += kGridLift;
        return p;
    };
    // Offsets count from the middle line and may be negative: with 20 squares the darker lines are
    // 0, 5, 10, 15 and 20.
    auto colour = [](int offset) { return PackColor(1, 1, offset % 5 == 0 ? 0.5f : 1.0f, 1); };
    for (int r = 0; r < rows; ++r) {
        const uint32_t c = colour(r - grid.NumRectsZ() / 2);
        for (int k = 0; k + 1 < columns; ++k) {
            const Vector3 a = at(k, r), b = at(k + 1, r);
            DrawLine3D(&a, &b, c);
        }
    }
    for (int k = 0; k < columns; ++k) {
        const uint32_t c = colour(k - grid.NumRectsX() / 2);
        for (int r = 0; r + 1 < rows; ++r) {
            const Vector3 a = at(k, r), b = at(k, r + 1);
            DrawLine3D(&a, &b, c);
        }
    }
}

// Every vertex the brush reaches from the picked one, its weight as the cross's alpha: yellow at the centre,
// red elsewhere.
void DrawBrushReach(const TerrainGrid& grid, const TerrainBrushes& brushes, int picked) {
    const TerrainVertex& centre = *grid.Vertices()[static_cast<size_t>(picked)];
    for (const auto& vertex : grid.Vertices()) {
        float weight = 0;
        // Asking the brush's own Weight keeps the markers in step with what a stroke would reach,
        // whatever the shape, radius or falloff.
        const BrushHit hit = brushes.Weight(vertex->column, vertex->row, centre.column, centre.row, &weight);
        if (hit == kBrushOutside) continue;
        const uint32_t colour = hit == kBrushCentre ? PackColor(1, 1, 0, weight) : PackColor(1, 0, 0, weight);
        DrawMarker3D(&vertex->position, colour, kCrossSize);
    }
}

}  // namespace

void DrawDebugLayers(const TerrainGrid& grid, const TerrainBrushes& brushes, const EditorState& editor) {
    const uint8_t flags = editor.debugDrawFlags;
    if (flags & 1) {
        for (const auto& vertex : grid.Vertices()) {
            const Vector3 tip = vertex->position + vertex->normal * kNormalLength;
            // The cast sends negative kinds to the upper half, -1 becoming 255, so ramp vertices
            // (0 and up) take the low colour and the others the high one.
            DrawLine3D(&vertex->position, &tip,
                       static_cast<uint8_t>(vertex->heightKind) < 128 ? kLowNormal : kHighNormal);
            for (WaveEmitter* emitter : vertex->waveEmitters)
                if (emitter) emitter->DrawDebug();
        }
    }
    // The markers carry their weight as alpha, so blending must be on before they are drawn.
    SetBlendingString("sa 1-sa");
    if ((flags & 2) && grid.NumRectsX() > 0 && grid.NumRectsZ() > 0) DrawGridLines(grid);
    const int picked = editor.pickedVertex;
    if (picked >= 0 && static_cast<size_t>(picked) < grid.Vertices().size()) DrawBrushReach(grid, brushes, picked);
    if (flags & 4)
        for (const auto& bucket : grid.GameObjectBuckets()) bucket->DrawDebug();
    if (flags & 8)
        for (const auto& bucket : grid.ObjectBuckets()) bucket->DrawDebug();
}
