/*
 * Loads a static model and its sub-mesh animation from a definition file, advances the animation
 * by the frame time and draws the model with the resulting textures and offsets. Keys act in file
 * order: the model key creates the sub-mesh set, and the scale and subMesh keys have an effect
 * only after it. Tick and TickVisible make the same update and leave it to TeGateRuns which of
 * them runs. Copies go through CopyBody, which gives each object a separate sub-mesh set.
 */
#include "location_objects/terrain_effects/TeMdlAnim.h"

#include <cstring>

#include "foundation/FrameClock.h"
#include "foundation/Paths.h"
#include "graphics/TextureCache.h"
#include "models/Mdl2.h"

void TeMdlAnim::Load(const char* file) {
    // The old model and set go first, so a definition whose model fails to load leaves neither
    // behind.
    part.Release();
    submeshSet.reset();
    common.alwaysUpdate = false;
    fileName = file ? file : "";
    static constexpr ParconKey<TeMdlAnim> kKeys[] = {
        {"model",
         [](TeMdlAnim& o, ParconCursor& c) {
             o.part.SetModelByName(c.NextString(true, ""));
             if (!o.part.model) return;
             o.submeshSet = std::make_unique<SubmeshSet>();
             o.part.model->FillSubmeshNames(o.submeshSet.get());
         }},
        {"scale",
         [](TeMdlAnim& o, ParconCursor& c) {
             // Only over a model: loading one sets the model's own scale.
             if (!o.part.model) return;
             o.part.scale = ReadParconVector(c);
             o.part.Invalidate();
         }},
        {"subMesh",
         [](TeMdlAnim& o, ParconCursor& c) {
             const int index = c.NextInt(true, 0);
             // An entry that comes before the model key finds no set and is dropped.
             if (o.submeshSet) o.submeshSet->LoadEntry(index, c);
         }},
        {"collide", [](TeMdlAnim& o, ParconCursor& c) { o.collide = c.NextInt(true, 0) != 0; }},
    };
    static_assert(ParconKeysUnique(kKeys));
    ReadTeDefinition(fileName.c_str(), definitionOpener, [this](const char* key, ParconCursor& values) {
        if (ReadParconKey(kKeys, *this, key, values)) return;
        // Of the shared keys, the model takes these.
        if (std::strcmp(key, "alwaysUpdate") == 0)
            common.ReadKey(key, values, *this);
        else if (std::strcmp(key, "_maxForceAlpha") == 0)
            TeCommon::ReadForceAlpha(values, *this);
    });
    if (submeshSet) submeshSet->RefreshFlags();
    LoadPendingTextures();
}

// The quoted file name is the whole argument list, and CreateFromArgs reads it back as one string.
std::string TeMdlAnim::GetCreateArgs() const { return FormatText("\"%s\"", fileName.c_str()); }

bool TeMdlAnim::CreateFromArgs(ParconCursor& cursor) {
    const std::string file = cursor.NextString(true, "");
    Load(file.c_str());
    return true;
}

void TeMdlAnim::Tick() {
    if (submeshSet && TeGateRuns(common.alwaysUpdate, false))
        submeshSet->Update(static_cast<float>(frameClock.actFrameTime), nullptr);
}

void TeMdlAnim::TickVisible() {
    if (submeshSet && TeGateRuns(common.alwaysUpdate, true))
        submeshSet->Update(static_cast<float>(frameClock.actFrameTime), nullptr);
}

void DrawEffectModel(LocationModel& model, int pass, uint32_t tint, const SubmeshSet* submeshes) {
    if (model.hidden || !model.part.model) return;
    Mdl2DrawArgs args;
    args.pass = pass;
    args.colour = tint;
    args.alpha = model.alpha;
    // The arrays must cover every mesh in the model's chain. A set of 3 entries against 5 meshes
    // would be read past its end, so the model then draws with its own textures.
    if (submeshes && submeshes->count >= model.part.model->MeshCountInChain()) {
        args.textures = submeshes->textures.data();
        args.uvOffsets = submeshes->uvOffsets.data();
    }
    model.part.Draw(args);
}

void TeMdlAnim::Render(int pass, uint32_t tint) { DrawEffectModel(*this, pass, tint, submeshSet.get()); }

void CopyPlacedModelLook(LocationModel& copy, const LocationModel& source) { copy.CopyModelPart(source); }

void TeMdlAnim::CopyBody(const TeMdlAnim& other) {
    CopyPlacedModelLook(*this, other);
    fileName = other.fileName;
    definitionOpener = other.definitionOpener;
    // Resetting first means a source without a set leaves the copy without one too, not with its
    // old entries.
    submeshSet.reset();
    if (other.submeshSet) {
        submeshSet = std::make_unique<SubmeshSet>();
        submeshSet->CopyFrom(*other.submeshSet);
    }
    common = other.common;
    collide = other.collide;
}

TeMdlAnim* TeMdlAnim::Duplicate() const {
    auto* copy = new TeMdlAnim;
    copy->CopyCommon(*this);
    copy->CopyBody(*this);
    return copy;
}

void TeMdlAnim::CopyFromSameClass(const LocationObject& other) {
    // CopyBody resets the set before reading the source's, so copying an object onto itself would
    // lose it. The class bit must be tested here because the static_cast below checks nothing.
    if (&other == this || !(other.classFlags & kTeClassMdlAnim)) return;
    CopyCommon(other);
    CopyBody(static_cast<const TeMdlAnim&>(other));
}
