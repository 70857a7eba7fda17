#pragma once
// How an object shows: its transparency (the alpha set, the factor the current model layer puts on it, a
// fade of each, and the alpha shown with its byte) and its projected shadow (its kind and size from the
// definition, whether it casts one at all, and the direction the light makes it fall). The object applies
// the alpha to its model and draws the shadow.

#include <cstdint>

#include "base/Math3D.h"
#include "objects/ObjectFade.h"

class ObjectVisibility {
public:
    // ---- transparency ----
    // The alpha set (SetAlpha, a fade), the one shown (under the layer's factor), and that one as a byte
    // (255: opaque).
    float BaseAlpha() const { return baseAlpha; }
    float Alpha() const { return alpha; }
    int32_t ByteAlpha() const { return byteAlpha; }
    float Factor() const { return factor; }
    // Drawn among the transparent: an alpha below opaque, or a model with alpha-sorted parts.
    bool Transparent() const { return blendedModel || byteAlpha < 255; }
    void SetBlendedModel(bool blended) { blendedModel = blended ? 1 : 0; }
    const ObjectFade& AlphaFade() const { return alphaFade; }
    const ObjectFade& FactorFade() const { return factorFade; }

    // Sets the alpha (below 0, or no number: 0) and what follows from it under the factor.
    void SetAlpha(float a);
    // Starts a fade of the alpha (or of the factor) toward the target, a full step taking time seconds: true
    // when it runs; false when there is no time or no change, with the fade stopped (the factor then set at
    // once; the alpha is the caller's to set).
    bool StartAlphaFade(float target, float time);
    bool StartFactorFade(float target, float time);
    // One step of t seconds of the alpha's fade: the alpha it reaches, the fade stopped at its target.
    float StepAlphaFade(float t);
    // One step of the factor's fade (the shown alpha is the caller's to set again).
    void StepFactorFade(float t);
    // Fades taken back as they were saved: the target and the time of a full step (0: none).
    void ResumeAlphaFade(float target, float time) { alphaFade.Start(target, time); }
    void ResumeFactorFade(float target, float time) { factorFade.Start(target, time); }

    // ---- shadow ----
    // The definition's shadow: its kind (0: none) and, for kind 2, its size.
    int32_t ShadowKind() const { return shadowKind; }
    float ShadowSize() const { return shadowSize; }
    void SetShadowKind(int32_t kind) { shadowKind = kind; }
    void SetShadowSize(float size) { shadowSize = size; }
    // Whether the object casts a projected shadow at all.
    bool DrawsShadow() const { return drawsShadow != 0; }
    void SetDrawsShadow(bool on) { drawsShadow = on ? 1 : 0; }
    const Vector3& LightDirection() const { return lightDirection; }
    void SetLightDirection(const Vector3& d) { lightDirection = d; }

    // What a copy takes of its prototype: the alpha and its byte, the model's blending and whether it casts a
    // shadow; neither the factor nor a fade nor the shadow's kind.
    void CopyFrom(const ObjectVisibility& other) {
        blendedModel = other.blendedModel;
        baseAlpha = other.baseAlpha;
        alpha = other.alpha;
        byteAlpha = other.byteAlpha;
        drawsShadow = other.drawsShadow;
    }

private:
    // The fades first: the update's timed pass asks for them.
    ObjectFade alphaFade, factorFade;
    float baseAlpha = 1, alpha = 1;  // alpha: baseAlpha under the factor
    float factor = 1;                // the current model layer's factor on the alpha
    int32_t byteAlpha = 255;
    uint8_t blendedModel = 0;  // the model has alpha-sorted submeshes
    uint8_t drawsShadow = 1;
    int32_t shadowKind = 0;
    float shadowSize = 0;
    Vector3 lightDirection;  // the shadow falls along it, from the location's light where the object stands
};
