/*
 * Holds five gamma values, fades them over time and turns them into a ramp for the display.
 * SetValue starts a jump or fade, Update moves the fades on, and BuildRamp recomputes the ramp
 * while dirty is set. Sending the ramp with ApplyGammaRamp is left to the caller.
 */
#include "graphics/Gamma.h"

#include <algorithm>
#include <cmath>

#include "device_api/RenderDevice.h"
#include "foundation/AppState.h"
#include "graphics/DisplayMode.h"

void GammaFader::SetValue(int index, float newValue, float seconds) {
    if (index < 0 || index >= kNumGammaValues) return;
    if (newValue == value[index]) return;
    if (seconds > 0) {
        target[index] = newValue;
        // Signed, so a fade can go down: from 1 to 0 in 2 seconds gives -0.5.
        speed[index] = (newValue - value[index]) / seconds;
        return;
    }
    value[index] = target[index] = newValue;
    // Ends any fade under way, which Update would otherwise carry on.
    speed[index] = 0;
    dirty = 1;
}

void GammaFader::Update() {
    for (int i = 0; i < kNumGammaValues; ++i) {
        if (speed[i] == 0) continue;
        float step = static_cast<float>(speed[i] * frameClock.actFrameTime);
        // Comparing sizes serves both directions; a remainder no longer than the step snaps, so no
        // fade overshoots.
        if (std::fabs(target[i] - value[i]) > std::fabs(step)) {
            value[i] += step;
        } else {
            value[i] = target[i];
            speed[i] = 0;
        }
        dirty = 1;
    }
}

void GammaFader::BuildRamp() {
    if (dirty) BuildGammaRamp(ramp, value[0], value[1], value[2], value[3], value[4]);
}

void BuildGammaRamp(uint16_t ramp[3 * 256], float base, float brightness, float red, float green, float blue) {
    float a = std::clamp(brightness, -1.0f, 1.0f);
    double lo = 0, hi = 65535;
    if (a < 0) hi = 65535 + 65535 * double{a};
    if (a > 0) lo = 65535 * double{a};
    const float offsets[3] = {red, green, blue};
    for (int channel = 0; channel < 3; ++channel) {
        // The limit keeps the exponent between 0.05 and 20; at -1 the division below would be by
        // zero.
        float c = std::clamp(base + offsets[channel], -0.95f, 0.95f);
        // An offset of 0.5 gives exponent 0.5, -0.5 gives 2.
        float e = c > 0 ? 1 - c : 1 / (1 + c);
        for (int i = 0; i < 256; ++i) {
            float x = static_cast<float>(i) / 255.0f;
            ramp[channel * 256 + i] = static_cast<uint16_t>(lo + (hi - lo) * std::pow(double{x}, double{e}));
        }
    }
}

void ApplyGammaRamp(const uint16_t ramp[3 * 256]) {
    if (!renderDevice) return;
    void* pInterface = nullptr;
    if (!renderDevice->GetInterface(kInterfaceGammaControl, &pInterface) || !pInterface) return;
    auto* pGamma = static_cast<GammaControl*>(pInterface);
    pGamma->SetGammaRamp(0, ramp);
    pGamma->Release();
}
