#include "location_objects/terrain_effects/TeMdlAnim.h"

#include <cstring>

#include "foundation/FrameClock.h"
#include "foundation/Paths.h"
#include "graphics/TextureCache.h"
#include "models/Mdl2.h"

void TeMdlAnim::Load(const char* file) {
    part.Release();
    submeshSet.reset();
    common.alwaysUpdate = false;
    fileName = file ? file : "";
    ReadTeDefinition(fileName.c_str(), definitionOpener, [this](const char* key, ParconCursor& values) {
        if (std::strcmp(key, "model") == 0) {
            part.SetModelByName(values.NextString(true, ""));
            if (!part.model) return;
            submeshSet = std::make_unique<SubmeshSet>();
            part.model->FillSubmeshNames(submeshSet.get());
        } else if (std::strcmp(key, "scale") == 0) {
            // Only over a model: loading one sets the model's own scale.
            if (!part.model) return;
            part.scale = ReadParconVector(values);
            part.Invalidate();
        } else if (std::strcmp(key, "subMesh") == 0) {
            const int index = values.NextInt(true, 0);
            if (submeshSet) submeshSet->LoadEntry(index, values);
        } else if (std::strcmp(key, "collide") == 0) {
            collide = values.NextInt(true, 0) != 0;
        } else if (std::strcmp(key, "alwaysUpdate") == 0 || std::strcmp(key, "_maxForceAlpha") == 0) {
            common.ReadKey(key, values, *this);
        }
    });
    if (submeshSet) submeshSet->RefreshFlags();
    LoadPendingTextures();
}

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

void CopyPlacedModelLook(LocationModel& copy, const LocationModel& source) {
    copy.CopyModelPart(source);
    copy.alpha = source.alpha;
    copy.fadeAlpha = source.fadeAlpha;
}

void TeMdlAnim::CopyBody(const TeMdlAnim& other) {
    CopyPlacedModelLook(*this, other);
    fileName = other.fileName;
    definitionOpener = other.definitionOpener;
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
    if (&other == this || !(other.classFlags & kTeClassMdlAnim)) return;
    CopyCommon(other);
    CopyBody(static_cast<const TeMdlAnim&>(other));
}
