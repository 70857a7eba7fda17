#pragma once
// The real device as the engine's renderDevice and immediate 3D buffer, with the device's states as the
// engine's render-state word says them and a model cache of the test's own: what Cal3D figures draw through.
// The camera is the test's.

#include "graphics/DisplayMode.h"
#include "graphics/DrawGlobals.h"
#include "graphics/RenderStates.h"
#include "models/CoreModel.h"
#include "support/DeviceFixture.h"

namespace devtest {

class FigureDrawingTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        renderDevice = pDevice;
        vertexBuffer3D = buffer3D;
        pDevice->SetRenderState(kRsSrcBlend, 2);
        pDevice->SetRenderState(kRsDestBlend, 1);
        pDevice->SetRenderState(kRsAlphaBlendEnable, 0);
        renderStateWord = kDefaultRenderStateWord;
        vertexColor = 0xFFFFFFFF;
        cache.Init();
        coreModelCache = &cache;
    }
    void TearDown() override {
        cache.Shutdown();
        coreModelCache = nullptr;
        renderDevice = nullptr;
        vertexBuffer3D = 0;
        vertexColor = 0xFFFFFFFF;
    }

    CoreModelCache cache;
};

}  // namespace devtest
