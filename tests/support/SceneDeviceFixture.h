#pragma once
// The real device as the engine's renderDevice for a test, looking straight down on the origin from 50 units
// up: what the location's culling and render-list tests see through.

#include "graphics/DisplayMode.h"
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

}  // namespace devtest
