// Presenting a frame waits until the frame before it is drawn: a software rasteriser would otherwise let the
// program queue frame after frame, each holding its vertices and commands, while its threads fall behind.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "render_device/GlFunctions.h"
#include "support/DeviceFixture.h"

namespace devtest {
namespace {

struct SyncCalls {
    PFNGLFENCESYNCPROC fenceSync = nullptr;
    PFNGLGETSYNCIVPROC getSynciv = nullptr;
    PFNGLDELETESYNCPROC deleteSync = nullptr;
    bool Load() {
        if (SDL_GL_ExtensionSupported("GL_ARB_sync") != SDL_TRUE) return false;
        fenceSync = reinterpret_cast<PFNGLFENCESYNCPROC>(SDL_GL_GetProcAddress("glFenceSync"));
        getSynciv = reinterpret_cast<PFNGLGETSYNCIVPROC>(SDL_GL_GetProcAddress("glGetSynciv"));
        deleteSync = reinterpret_cast<PFNGLDELETESYNCPROC>(SDL_GL_GetProcAddress("glDeleteSync"));
        return fenceSync && getSynciv && deleteSync;
    }
    bool Signalled(GLsync sync) const {
        GLint status = GL_UNSIGNALED;
        getSynciv(sync, GL_SYNC_STATUS, 1, nullptr, &status);
        return status == GL_SIGNALED;
    }
};

TEST_F(DeviceTest, PresentingAFrameWaitsUntilTheOneBeforeItIsDrawn) {
    SyncCalls sync;
    if (!sync.Load()) GTEST_SKIP() << "this GL has no fences";
    // Each frame is costly to draw and cheap to send: many blended quads over the whole window in few calls.
    constexpr int kQuads = 64;
    std::vector<uint16_t> indices;
    for (int q = 0; q < kQuads; ++q)
        for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(4 * q + i));
    pDevice->SetRenderState(kRsAlphaBlendEnable, 1);
    pDevice->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    pDevice->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
    pDevice->SetRenderState(kRsZFunc, kCmpAlways);

    constexpr int kFrames = 12;
    std::vector<GLsync> drawn;  // each frame's end, marked before it is presented
    for (int frame = 0; frame < kFrames; ++frame) {
        for (int call = 0; call < 32; ++call) {
            int32_t first = 0;
            auto* v = static_cast<ColorVertex2D*>(pDevice->LockVertexBuffer(colorBuffer, &first, 4 * kQuads));
            ASSERT_NE(v, nullptr);
            const float s = kWindowSize;
            for (int q = 0; q < kQuads; ++q) {
                const uint32_t colour = 0x40000000u | static_cast<uint32_t>(frame * 20 + q);
                v[4 * q] = {0, 0, 0.5f, 1, colour};
                v[4 * q + 1] = {s, 0, 0.5f, 1, colour};
                v[4 * q + 2] = {s, s, 0.5f, 1, colour};
                v[4 * q + 3] = {0, s, 0.5f, 1, colour};
            }
            pDevice->UnlockVertexBuffer(colorBuffer);
            pDevice->DrawIndexedPrimitive(kPrimTriangleList, colorBuffer, static_cast<uint32_t>(first), 4 * kQuads,
                                          indices.data(), static_cast<uint32_t>(indices.size()));
        }
        drawn.push_back(sync.fenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
        pDevice->Present(false);
        if (frame > 0) {
            EXPECT_TRUE(sync.Signalled(drawn[frame - 1])) << "frame " << frame - 1 << " still in flight";
        }
    }
    for (GLsync s : drawn) sync.deleteSync(s);
}

}  // namespace
}  // namespace devtest
