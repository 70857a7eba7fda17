/*
 * Runs a placed model's lighting, bounds, named sub-mesh sets and morph animations. The part
 * reaches back to its owner for the shadow tolerance, the sub-mesh switches and the ground height.
 * The owner drives the part in turn: PlayAnim picks the current animation, and UpdateAnimation
 * then writes its vertices into the part's frame buffer. currentAnim is a bare pointer into anims,
 * so it is cleared before that list is emptied.
 */
#include "models/PlacedModel.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "base/CaseFold.h"
#include "foundation/Console.h"
#include "models/BakedLight.h"
#include "models/ModelLocation.h"

void PlacedModelPart::SetModelByName(const char* fileName) {
    if (fileName && std::strpbrk(fileName, "\"\r\n")) {
        std::string shown = fileName;
        // Line breaks become spaces in the printed copy, so the refusal stays on one console line.
        std::replace_if(
            shown.begin(), shown.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
        if (console) console->Printf("Model file name refused (a quote or line break in it): %s", shown.c_str());
        return;
    }
    ModelPart::SetModelByName(fileName);
}

void PlacedModelPart::BakeLighting(const Matrix4x3& matrix) { BakeLightingWith(matrix, nullptr); }

void PlacedModelPart::BakeLightingWith(const Matrix4x3& matrix, const PtrArray* casters) {
    if (!model) return;
    SunBakeArgs args;
    args.sizes = &bakedSizes;
    args.casters = casters;
    args.skipObject = owner;
    args.offset = owner->shadowTolerance;
    const SubmeshSet* set = owner->submeshSet.get();
    // The flags go out as bare pointers without a length, so they are handed over when the set
    // covers the whole mesh chain.
    if (set && set->count >= model->MeshCountInChain()) {
        args.noShadow = set->noShadowFlags.data();
        args.noTLight = set->noTLightFlags.data();
    }
    bakedColours = BakeSunLight(*model, matrix, args);
    // Must follow the bake, because it overwrites baked colours with their average.
    if (set) set->ApplyAverageColour(bakedColours.get(), bakedSizes);
}

bool PlacedModelPart::IsLightingSuppressed() const { return owner->lightingOff; }

void PlacedModelPart::UpdateBoundsWith(Matrix4x3 matrix) {
    ModelPart::UpdateBoundsWith(matrix);
    ModelLocation* location = owner->PlacedLocation();
    if (owner->dynamicShadow && location)
        BuildProjectedShadow(matrix, location->LightDir(),
                             owner->GroundHeight(position.x, position.z) + kFlatShadowLift);
}

PlacedModel::~PlacedModel() {
    currentAnim = nullptr;
    anims.clear();
}

bool PlacedModel::SetTexture(const char* name) {
    // Without a model the count is 0: a set found by name still answers true but fills no entry.
    int meshCount = part.model ? part.model->meshCount : 0;
    return namedSets.Apply(submeshSet, meshCount, name);
}

bool PlacedModel::PlayAnim(const char* name, float limit, float speed) {
    if (!name) return false;
    for (auto& anim : anims) {
        if (!EqualNoCase(anim->name, name)) continue;
        // A float of 2147483648 or more does not fit an int, so it is capped; a limit of 3.7
        // becomes 3.
        int repeats = limit >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(limit);
        anim->StartFrom(currentAnim != anim.get() ? currentAnim : nullptr, part.position, repeats, speed);
        currentAnim = anim.get();
        return true;
    }
    return false;
}

void PlacedModel::FreeAnimations() {
    currentAnim = nullptr;
    anims.clear();
}

bool PlacedModel::UpdateAnimation(float dt, bool visible) {
    MorphAnim* anim = currentAnim;
    if (!anim || (!visible && !anim->updateOutOfScreen)) return false;
    if (!anim->Update(dt)) return false;
    if (!part.frameBuffer) part.frameBuffer = std::make_unique<Mdl2FrameBuffer>();
    anim->LerpMesh(part.frameBuffer.get());
    if (anim->updateBox) {
        anim->LerpBox(&part.modelBoxMin, &part.modelBoxMax);
        part.UpdateBounds();
        return true;
    }
    return false;
}
