/*
 * Shows a placed model with a flame billboard above it whose texture steps through a list of
 * frames. Load reads the definition and sets starting sizes, and SetScale later derives the
 * flame's size and height from the model's scale. The step hooks advance the frame list, and
 * Render binds its current frame, draws the flame and then the model. The box worked out in Load
 * serves both DrawBounds and UpdateBounds.
 */
#include "location_objects/terrain_effects/Torch.h"

#include <algorithm>
#include <cstring>

#include "device_api/RenderDevice.h"
#include "foundation/FrameClock.h"
#include "foundation/Paths.h"
#include "foundation/Random.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/RenderStates.h"
#include "location_objects/terrain_effects/TeMdlAnim.h"
#include "models/Mdl2.h"

Torch::Torch() {
    classFlags |= kTeClassTorch;
    blended = true;
    castShadow = false;
    part.Invalidate();
}

// An empty list gives 0, so the random call never gets an upper limit of -1. With 5 frames the
// limits are 0 and 4.
int Torch::RandomFrame() const { return flameFrames.Count() > 0 ? RandomInt(0, flameFrames.Count() - 1) : 0; }

void Torch::StartOnRandomFrame() {
    flameFrames.elapsed = 0;
    flameFrames.current = RandomFrame();
}

void Torch::Load(const char* file) {
    flameFrames.BeginLoad();
    fileName = file ? file : "";
    // The frame list is offered each key first. Of the shared keys only two are passed on, so a
    // "transparent" entry cannot change the blended flag set in the constructor.
    ReadTeDefinition(fileName.c_str(), definitionOpener, [this](const char* key, ParconCursor& values) {
        if (flameFrames.ReadKey(key, values, true)) return;
        if (std::strcmp(key, "model") == 0)
            part.SetModelByName(values.NextString(true, ""));
        else if (std::strcmp(key, "randomanim") == 0)
            flameFrames.randomOrder = values.NextInt(true, 0) != 0;
        else if (std::strcmp(key, "telight") == 0 || std::strcmp(key, "alwaysUpdate") == 0)
            common.ReadKey(key, values, *this);
    });
    flameFrames.EndLoad();
    part.scale = {12, 12, 12};
    StartOnRandomFrame();
    // SetScale at 12 would give a flame 3 wide and 6 high, not 4 by 8; only the offset of 8.4
    // agrees with its rule.
    flameWidth = 4;
    flameHeight = 8;
    flameOffset = 0.7f * part.scale.y;
    // The model stands on its local z: the box widens round it and grows upward over the flame.
    const Vector3 m = part.modelBoxMin, M = part.modelBoxMax, d = M - m;
    // A model box from -5 to 5 in x has d.x = 10 and widens to -11.5 to 11.5. One from 0 to 20 in
    // z keeps its foot at 0 and ends at 31.
    boxMin = {m.x - 0.65f * d.x, m.y - 0.65f * d.y, m.z};
    boxMax = {M.x + 0.65f * d.x, M.y + 0.65f * d.y, M.z + 0.55f * d.z};
    part.Invalidate();
}

std::string Torch::GetCreateArgs() const { return FormatText("\"%s\"", fileName.c_str()); }

bool Torch::CreateFromArgs(ParconCursor& cursor) {
    const std::string file = cursor.NextString(true, "");
    Load(file.c_str());
    return true;
}

void Torch::SetScale(const Vector3& scale) {
    part.scale = scale;
    flameOffset = 0.7f * scale.y;
    flameHeight = scale.y / 2;
    flameWidth = scale.x / 4;
    part.Invalidate();
}

// A nonzero tint is returned as it is, without the object's alpha. Otherwise the alphas multiply
// and truncate: a light alpha of 200 with an object alpha of 51 gives 40.
uint32_t Torch::FlameColour(uint32_t tint) const {
    if (tint != 0) return tint;
    const float a = static_cast<float>(alpha) / 255.0f;
    if (common.telight && Owner()) {
        const uint32_t light = Owner()->Look().lightArgb;
        return (light & 0x00FFFFFF) | static_cast<uint32_t>(static_cast<float>(light >> 24) * a) << 24;
    }
    return 0x00FFFFFF | static_cast<uint32_t>(255.0f * a) << 24;
}

void Torch::Render(int pass, uint32_t tint) {
    if (hidden) return;
    // A torch without frames has no flame to show.
    if ((pass == 1 || pass == 2) && renderDevice && flameFrames.Count() > 0) {
        flameFrames.Bind();
        SetTwoSidedCulling(true);
        // The offset runs along world y, so turning the model does not swing the flame round it.
        const Vector3 centre = GetPosition() + Vector3{0, flameOffset, 0};
        DrawRotatedBillboard(&centre, flameWidth, flameHeight, 0, FlameColour(tint), nullptr);
    }
    DrawEffectModel(*this, pass, tint, nullptr);
}

// For a given alwaysUpdate only one of the two step hooks passes the gate, so a drawn torch that
// gets both still advances once.
void Torch::Step() {
    if (TeGateRuns(common.alwaysUpdate, false)) flameFrames.Advance(FrameClock::kFixedStepTime);
}

void Torch::StepVisible() {
    if (TeGateRuns(common.alwaysUpdate, true)) flameFrames.Advance(FrameClock::kFixedStepTime);
}

void Torch::DrawBounds() {
    if (!renderDevice) return;
    renderDevice->SetWorldMatrix(&part.GetWorldMatrix());
    renderDevice->SetTexture(0, 0);
    DrawBoxLines3D(&boxMin, &boxMax, 0xFFFFFFFF);
}

void Torch::UpdateBounds() {
    if (!part.model) {
        LocationModel::UpdateBounds();
        return;
    }
    // This temporary frame only supplies the eight corners; its own placement is not used.
    TeFrame box;
    box.SetBox(boxMin, boxMax);
    const Matrix4x3& world = part.GetWorldMatrix();
    for (int i = 0; i < 8; ++i) {
        Vector3 corner = box.corners[i];
        Matrix4x3::TransformPoint(world, corner);
        // The first corner replaces the old bounds, so nothing of an earlier placement stays in
        // the minimum and maximum.
        if (i == 0) boundsMin = boundsMax = corner;
        boundsMin = {std::min(boundsMin.x, corner.x), std::min(boundsMin.y, corner.y), std::min(boundsMin.z, corner.z)};
        boundsMax = {std::max(boundsMax.x, corner.x), std::max(boundsMax.y, corner.y), std::max(boundsMax.z, corner.z)};
    }
}

void Torch::CopyBody(const Torch& other) {
    CopyPlacedModelLook(*this, other);
    // The time spent on the frame is the source's; the frame is one of its own.
    flameFrames.ShareFrom(other.flameFrames);
    // Picked after sharing, because the range depends on the shared frame count and sharing copies
    // the source's current frame too.
    flameFrames.current = RandomFrame();
    flameWidth = other.flameWidth;
    flameHeight = other.flameHeight;
    flameOffset = other.flameOffset;
    boxMin = other.boxMin;
    boxMax = other.boxMax;
    common = other.common;
    fileName = other.fileName;
    definitionOpener = other.definitionOpener;
}

Torch* Torch::Duplicate() const {
    auto* copy = new Torch;
    copy->CopyBody(*this);
    copy->CopyCommon(*this);
    return copy;
}

void Torch::CopyFromSameClass(const LocationObject& other) {
    // The class bit is what makes the cast below valid, so it must be tested first.
    if (&other == this || !(other.classFlags & kTeClassTorch)) return;
    CopyBody(static_cast<const Torch&>(other));
    CopyCommon(other);
}
