#pragma once
// The real device as the engine's renderDevice for a test, looking straight down on the origin from 50 units
// up: what the location's culling and render-list tests see through.

#include "graphics/DisplayMode.h"
#include "graphics/TextureCache.h"
#include "support/DeviceFixture.h"

namespace devtest {

class SceneDeviceTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        renderDevice = pDevice;
        TopDownCamera();
    }
    void TearDown() override { renderDevice = nullptr; }
};

// The game's first texture stage: colours and alphas of the texture modulated by the vertex colours.
inline void ModulateByVertexColour(RenderDevice* pDevice) {
    pDevice->SetTextureStageState(0, kTssColorArg1, kTaTexture);
    pDevice->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    pDevice->SetTextureStageState(0, kTssColorOp, kTopModulate);
    pDevice->SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
    pDevice->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
    pDevice->SetTextureStageState(0, kTssAlphaOp, kTopModulate);
}

// The real device as the engine's renderDevice, texture cache device and immediate 3D buffer: what the
// terrain and map drawing draw through. The camera is the test's.
class EngineDrawingTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        textureCache.pDevice = pDevice;
        renderDevice = pDevice;
        vertexBuffer3D = buffer3D;
    }
    void TearDown() override {
        renderDevice = nullptr;
        vertexBuffer3D = 0;
        textureCache.Clear();
        textureCache.pDevice = nullptr;
    }
};

}  // namespace devtest
