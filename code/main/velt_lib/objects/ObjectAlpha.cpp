/*
 * Changes an object's transparency and writes it into the model's vertex buffers. A fade that
 * starts leaves its state in the object's visibility and wakes the update, which then calls the
 * step methods. Each step ends in Set, the one place that recolours the model.
 */
#include "objects/ObjectAlpha.h"

#include <cmath>

#include "models/ModelInstance.h"
#include "objects/Object3D.h"

namespace {

// Gives every buffer of the model the colour: white under the alpha shown, as a byte.
void ColourModelWithAlpha(ModelInstance* model, int32_t byteAlpha) {
    const uint32_t colour = static_cast<uint32_t>(byteAlpha) << 24 | 0xFFFFFFu;
    model->appliedColor = colour;
    for (auto& mesh : model->submeshBuffers)
        for (SubmeshBuffer& buffer : mesh) buffer.SetColour(colour);
}

}  // namespace

void ObjectAlpha::Set(float a) {
    object.visibility.SetAlpha(a);
    if (object.model) ColourModelWithAlpha(object.model, object.visibility.ByteAlpha());
}

float ObjectAlpha::Fade(float target, float time) {
    if (target < 0) target = 0;
    if (object.visibility.StartAlphaFade(target, time)) {
        object.WakePasses();
        // A fade from 1 to 0.25 with a time of 2 takes 1.5 seconds.
        return time * std::fabs(target - object.visibility.BaseAlpha());
    }
    Set(target);
    return 0;
}

void ObjectAlpha::StepFade(float t) { Set(object.visibility.StepAlphaFade(t)); }

float ObjectAlpha::FadeFactor(float target, float time) {
    if (target < 0) target = 0;
    if (object.visibility.StartFactorFade(target, time)) {
        object.WakePasses();
        return time * std::fabs(target - object.visibility.Factor());
    }
    // Sets the unchanged base alpha again just to recolour the model under the new factor.
    Set(object.visibility.BaseAlpha());
    return 0;
}

void ObjectAlpha::StepFactorFade(float t) {
    object.visibility.StepFactorFade(t);
    Set(object.visibility.BaseAlpha());
}
