#include "models/PlacedModel.h"

#include <algorithm>
#include <climits>

#include "base/CaseFold.h"
#include "models/BakedLight.h"
#include "models/ModelLocation.h"

void PlacedModelPart::BakeLighting(const Matrix4x3& matrix) {
    if (!model) return;
    SunBakeArgs args;
    args.sizes = &bakedSizes;
    args.skipObject = owner;
    args.offset = owner->shadowTolerance;
    const SubmeshSet* set = owner->submeshSet.get();
    if (set && set->count >= model->MeshCountInChain()) {
        args.noShadow = set->noShadowFlags.data();
        args.noTLight = set->noTLightFlags.data();
    }
    bakedColours = BakeSunLight(*model, matrix, args);
    if (set) set->ApplyAverageColour(bakedColours.get(), bakedSizes);
}

bool PlacedModelPart::IsLightingSuppressed() const { return owner->lightingOff; }

void PlacedModelPart::UpdateBoundsWith(Matrix4x3 matrix) {
    ModelPart::UpdateBoundsWith(matrix);
    ModelLocation* location = owner->PlacedLocation();
    if (owner->flatShadow && location)
        BuildProjectedShadow(matrix, location->LightDir(),
                             owner->GroundHeight(position.x, position.z) + kFlatShadowLift);
}

PlacedModel::~PlacedModel() {
    currentAnim = nullptr;
    anims.clear();
}

bool PlacedModel::SetTexture(const char* name) {
    int meshCount = part.model ? part.model->meshCount : 0;
    return namedSets.Apply(submeshSet, meshCount, name);
}

void PlacedModel::PlayAnim(const char* name, float limit, float speed) {
    if (!name) return;
    for (auto& anim : anims) {
        if (!EqualNoCase(anim->name, name)) continue;
        int repeats = limit >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(limit);
        anim->StartFrom(currentAnim != anim.get() ? currentAnim : nullptr, part.position, repeats, speed);
        currentAnim = anim.get();
        return;
    }
}

void PlacedModel::FreeAnimations() {
    currentAnim = nullptr;
    anims.clear();
}

void PlacedModel::UpdateAnimation(float dt, bool visible) {
    MorphAnim* anim = currentAnim;
    if (!anim || (!visible && !anim->updateOutOfScreen)) return;
    if (!anim->Update(dt)) return;
    if (!part.frameBuffer) part.frameBuffer = std::make_unique<Mdl2FrameBuffer>();
    anim->LerpMesh(part.frameBuffer.get());
    if (anim->updateBox) {
        anim->LerpBox(&part.modelBoxMin, &part.modelBoxMax);
        part.UpdateBounds();
    }
}
