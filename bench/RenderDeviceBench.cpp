// Many small batches of Vertex3D drawn through the render device, and the same batches drawn through
// GL calls written for the comparison, on the same context and state. Small triangles keep the
// rasteriser's share low, so the difference is the device's own cost per batch.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "device_api/RenderDevice.h"
#include "platform/window/Window.h"

namespace {

constexpr int kBatches = 256;
constexpr int kTrianglesPerBatch = 40;
constexpr int kVerticesPerBatch = kTrianglesPerBatch * 3;

struct Scene {
    RenderDevice* pDevice = nullptr;
    uint32_t buffer = 0;
    std::vector<Vertex3D> vertices;  // kBatches batches of tiny triangles spread over the view
    std::vector<Vertex3D> rawBuffer = std::vector<Vertex3D>(0x8000);
    bool ready = false;
};

Scene& GetScene() {
    static Scene scene = [] {
        Scene s;
        std::string error;
        if (!platform::InitVideo(&error)) return s;
        PrepareDeviceWindow();
        void* window = platform::CreateNativeWindow("bench", false, 0, 0, 256, 256);
        if (!window) return s;
        CreateRenderDevice(&s.pDevice);
        if (!s.pDevice || !s.pDevice->Init() || s.pDevice->SetDisplayMode(window, s.pDevice->pAdapterList, -1, 1) != 0)
            return s;
        RenderDevice* d = s.pDevice;
        // The engine's usual state for world drawing: culling, depth, vertex colours, no texture.
        d->SetRenderState(kRsCullMode, kCullNone);
        d->SetRenderState(kRsNormalizeNormals, 1);
        Vector3 eye{0, 0, 3}, position{0, 0, -3}, direction{0, 0, 1}, up{0, 1, 0};
        d->SetProjection(false, -3, -3, 3, 3, 0, -997, &eye);
        d->SetView(&position, &direction, &up);
        Matrix4x3 identity;
        identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = 1;
        d->SetWorldMatrix(&identity);
        s.buffer = d->CreateVertexBuffer(kFvfVertex3D, 0x8000, sizeof(Vertex3D));
        for (int i = 0; i < kBatches * kTrianglesPerBatch; ++i) {
            float x = static_cast<float>(i % 97) / 97.0f * 16 - 8, y = static_cast<float>(i % 89) / 89.0f * 16 - 8;
            uint32_t color = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
            s.vertices.push_back({x, y, -10, 0, 0, 1, color, 0, 0});
            s.vertices.push_back({x + 0.05f, y, -10, 0, 0, 1, color, 1, 0});
            s.vertices.push_back({x, y + 0.05f, -10, 0, 0, 1, color, 0, 1});
        }
        s.ready = s.buffer != 0;
        return s;
    }();
    return scene;
}

void DeviceBatches(benchmark::State& state) {
    Scene& s = GetScene();
    if (!s.ready) {
        state.SkipWithError("no render device");
        return;
    }
    RenderDevice* d = s.pDevice;
    for (auto _ : state) {
        d->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
        for (int b = 0; b < kBatches; ++b) {
            int32_t first = 0;
            void* p = d->LockVertexBuffer(s.buffer, &first, kVerticesPerBatch);
            std::memcpy(p, &s.vertices[static_cast<size_t>(b) * kVerticesPerBatch],
                        kVerticesPerBatch * sizeof(Vertex3D));
            d->UnlockVertexBuffer(s.buffer);
            d->DrawPrimitive(kPrimTriangleList, s.buffer, static_cast<uint32_t>(first), kVerticesPerBatch);
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kBatches);
}

// The same work in plain GL: the device's matrices and states are already on the context, so this
// only fills its own array and draws, with the pointers set once per frame.
void RawGlBatches(benchmark::State& state) {
    Scene& s = GetScene();
    if (!s.ready) {
        state.SkipWithError("no render device");
        return;
    }
    RenderDevice* d = s.pDevice;
    // One device draw puts GL into the device's state (matrices, stages) for the raw loop to share.
    int32_t first = 0;
    std::memcpy(d->LockVertexBuffer(s.buffer, &first, 3), s.vertices.data(), 3 * sizeof(Vertex3D));
    d->UnlockVertexBuffer(s.buffer);
    d->DrawPrimitive(kPrimTriangleList, s.buffer, static_cast<uint32_t>(first), 3);
    const auto* base = reinterpret_cast<const uint8_t*>(s.rawBuffer.data());
    const GLsizei stride = sizeof(Vertex3D);
    size_t next = 0;
    for (auto _ : state) {
        d->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, stride, base);
        glNormalPointer(GL_FLOAT, stride, base + 12);
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, base + 24);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, stride, base + 28);
        for (int b = 0; b < kBatches; ++b) {
            if (next + kVerticesPerBatch > s.rawBuffer.size()) next = 0;
            std::memcpy(&s.rawBuffer[next], &s.vertices[static_cast<size_t>(b) * kVerticesPerBatch],
                        kVerticesPerBatch * sizeof(Vertex3D));
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(next), kVerticesPerBatch);
            next += kVerticesPerBatch;
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kBatches);
}

BENCHMARK(DeviceBatches)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawGlBatches)->Unit(benchmark::kMicrosecond);

}  // namespace
