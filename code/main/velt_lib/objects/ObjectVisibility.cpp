/*
 * Derives the shown alpha from the set alpha times the layer's factor, keeps its byte beside it,
 * and steps the fades of both. SetAlpha makes that product, so a caller passes it the alpha after
 * StepAlphaFade, StepFactorFade or a factor set at once.
 */
#include "objects/ObjectVisibility.h"

#include <cmath>

namespace {

// alpha x 255 to the nearest byte, an exact half rounding down.
int32_t AlphaByte(float a) {
    if (a >= 1.0f) return 255;
    if (!(a > 0)) return 0;
    const float scaled = a * 255.0f;
    const float whole = std::floor(scaled);
    // An alpha of 0.5 scales to 127.5, whose half does not exceed 0.5, so the byte is 127.
    return static_cast<int32_t>(scaled - whole > 0.5f ? whole + 1 : whole);
}

}  // namespace

void ObjectVisibility::SetAlpha(float a) {
    baseAlpha = a > 0 ? a : 0.0f;  // below 0, or no number at all
    alpha = baseAlpha * factor;
    byteAlpha = AlphaByte(alpha);
}

bool ObjectVisibility::StartAlphaFade(float target, float time) {
    if (time > 0 && std::fabs(target - baseAlpha) >= 0.001f) {
        alphaFade.Start(target, time);
        return true;
    }
    alphaFade.Stop();
    return false;
}

bool ObjectVisibility::StartFactorFade(float target, float time) {
    if (time > 0 && std::fabs(target - factor) >= 0.001f) {
        factorFade.Start(target, time);
        return true;
    }
    factor = target;
    factorFade.Stop();
    return false;
}

// Needs a fade with a time above 0, since the step is t divided by it.
float ObjectVisibility::StepAlphaFade(float t) {
    float value = baseAlpha;
    if (StepToward(&value, alphaFade.Target(), t / alphaFade.Time())) alphaFade.Stop();
    return value;
}

void ObjectVisibility::StepFactorFade(float t) {
    if (StepToward(&factor, factorFade.Target(), t / factorFade.Time())) factorFade.Stop();
}
