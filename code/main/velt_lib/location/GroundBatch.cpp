/*
 * Collects ground quads in memory by layer and texture, then copies them through the shared vertex
 * buffer in as few indexed draws as its size allows. Begin resets the state, AddQuad fills the
 * groups, and Flush draws and empties them; End is a last Flush, and InPlane forces one when the
 * plane changes. The pending flag tells whether there is something to draw, while lastBlended and
 * lastTexture follow the latest square so that Flush can put those states back.
 */
#include "location/GroundBatch.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "device_api/RenderDevice.h"
#include "graphics/DisplayMode.h"
#include "graphics/RenderStates.h"

namespace {

// The shared vertex buffer holds this many quads at a time; 16-bit indices reach no further either.
constexpr uint32_t kQuadsADraw = kVertexBuffer3DSize / 4;

// Each quad's two triangles, in the order the ground quad draws them one by one.
const uint16_t* QuadIndices() {
    // Built once, on first use. Quad 1 gets the indices 6, 5, 4, 7, 6, 4; they count from the
    // start of the draw, so one table serves every batch.
    static const std::array<uint16_t, 6 * kQuadsADraw> indices = [] {
        std::array<uint16_t, 6 * kQuadsADraw> list{};
        constexpr uint16_t kOrder[6] = {2, 1, 0, 3, 2, 0};
        for (uint32_t q = 0; q < kQuadsADraw; ++q)
            for (int i = 0; i < 6; ++i) list[6 * q + i] = static_cast<uint16_t>(4 * q + kOrder[i]);
        return list;
    }();
    return indices.data();
}

void SetLayerBlending(bool blended) { SetBlendingString(blended ? "sa 1-sa" : "1 0"); }

}  // namespace

void GroundBatch::Begin(bool blendedBase) {
    gathering = true;
    pending = false;
    baseBlended = blendedBase;
    lastBlended = blendedBase;
    lastTexture = 0;
}

void GroundBatch::InPlane(float key) {
    // The exact comparison is meant for keys that are equal, not merely close. With nothing
    // pending the new key is just taken over.
    if (pending && key != plane) Flush();
    plane = key;
}

GroundBatch::Group& GroundBatch::GroupFor(int layer, uint32_t texture) {
    std::vector<Group>& list = groups[layer];
    // Neighbouring squares mostly share their textures: the last group used is looked at first.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->texture == texture) return *it;
    list.push_back(Group{texture, {}});
    return list.back();
}

void GroundBatch::AddQuad(int layer, uint32_t texture, const Vector3 corners[4], const uint32_t colours[4],
                          const float uv[8]) {
    // A layer out of range is dropped before it can touch the pending flag or the states to
    // restore.
    if (layer < 0 || layer >= kLayers) return;
    std::vector<Vertex3D>& out = GroupFor(layer, texture).vertices;
    for (int i = 0; i < 4; ++i)
        out.push_back(
            Vertex3D{corners[i].x, corners[i].y, corners[i].z, 0, 0, 1, colours[i], uv[2 * i], uv[2 * i + 1]});
    pending = true;
    lastBlended = layer > 0 || baseBlended;
    lastTexture = texture;
}

void GroundBatch::Flush() {
    RenderDevice* device = renderDevice;
    if (!pending) return;
    pending = false;
    for (int layer = 0; layer < kLayers; ++layer) {
        bool blendSet = false;
        for (Group& group : groups[layer]) {
            if (group.vertices.empty()) continue;
            if (device) {
                // Blending is set at a layer's first group with vertices, so an empty layer costs
                // no state change.
                if (!blendSet) SetLayerBlending(layer > 0 || baseBlended);
                blendSet = true;
                device->SetTexture(0, group.texture);
                const auto quads = static_cast<uint32_t>(group.vertices.size() / 4);
                // A group larger than the buffer goes out in pieces: two and a half times the
                // limit takes three draws.
                for (uint32_t done = 0; done < quads;) {
                    const uint32_t n = std::min(quads - done, kQuadsADraw);
                    int32_t first = 0;
                    void* out = device->LockVertexBuffer(vertexBuffer3D, &first, 4 * n);
                    // When the lock fails, the rest of this group is not drawn; the other groups
                    // still get their turn.
                    if (!out) break;
                    std::memcpy(out, group.vertices.data() + 4 * done, sizeof(Vertex3D) * 4 * n);
                    device->UnlockVertexBuffer(vertexBuffer3D);
                    device->DrawIndexedPrimitive(kPrimTriangleList, vertexBuffer3D, static_cast<uint32_t>(first), 4 * n,
                                                 QuadIndices(), 6 * n);
                    done += n;
                }
            }
            // Emptied even without a device, so quads do not pile up or show in a later pass; the
            // vector keeps its capacity.
            group.vertices.clear();
        }
    }
    if (!device) return;
    SetLayerBlending(lastBlended);
    device->SetTexture(0, lastTexture);
}

void GroundBatch::End() {
    Flush();
    gathering = false;
}
