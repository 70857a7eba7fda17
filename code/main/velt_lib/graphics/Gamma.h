#pragma once
// The display's gamma ramp and the fader that moves its five values (base gamma, brightness, red, green
// and blue offsets) at once or over time. All values 0 is the identity ramp.

#include <cstdint>

enum GammaValue : int {
    kGammaBase = 0,
    kGammaBrightness = 1,
    kGammaRed = 2,
    kGammaGreen = 3,
    kGammaBlue = 4,
    kNumGammaValues = 5,
};

class GammaFader {
public:
    // Jumps to the value (seconds 0 or less) or fades to it; an index outside 0..4, or the value the index
    // already has, is ignored (a fade under way then goes on).
    void SetValue(int index, float newValue, float seconds);
    // Moves fading values on by actFrameTime; the last step lands exactly on the target.
    void Update();
    // Rebuilds ramp from the values when they changed (dirty stays set for the caller to clear).
    void BuildRamp();

    uint16_t ramp[3 * 256] = {};  // red, then green, then blue
    float value[kNumGammaValues] = {};
    float target[kNumGammaValues] = {};
    float speed[kNumGammaValues] = {};  // per second; 0: not fading
    uint8_t dirty = 0;
};

// Fills a ramp: brightness (-1..1) lifts the floor or lowers the ceiling, base + channel offset (limited to
// -0.95..0.95) bends each curve (positive: brighter).
void BuildGammaRamp(uint16_t ramp[3 * 256], float base, float brightness, float red, float green, float blue);
// Sends the ramp to the display; does nothing when there is no device or the display has no gamma ramp.
void ApplyGammaRamp(const uint16_t ramp[3 * 256]);
