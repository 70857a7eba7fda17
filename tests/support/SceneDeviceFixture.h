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
