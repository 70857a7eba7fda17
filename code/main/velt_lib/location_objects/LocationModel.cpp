#include "location_objects/LocationModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "device_api/RenderDevice.h"
#include "foundation/Angles.h"
#include "foundation/FrameClock.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/Lights.h"
#include "location_objects/AreaTrigger.h"
#include "location_objects/BoxOnScreen.h"
#include "models/BakedLight.h"
#include "models/ExtendedModel.h"

void LocationModel::SetMapIcon(const char* texture, uint32_t colour) {
    if (texture) mapIcon.SetTexture(texture);
    if (colour != 0) mapIcon.color = colour;
}

void LocationModel::SetPosition(const Vector3& point) {
    LocationObject::SetPosition(point);
    part.position = {point.x, point.y + addY, point.z};
    part.Invalidate();
    OnTransformChanged();
}

void LocationModel::SetDirection(const Vector3& direction) {
    part.direction = direction;
    part.Invalidate();
    OnTransformChanged();
}

void LocationModel::OnTransformChanged() {
    if (size > 0)
        mapIcon.Place(part.position, HeadingDeg(part.direction) - 180.0f, (part.scale.x + part.scale.z) * 0.5f / size,
                      location);
}

void LocationModel::SetAngle(float degrees) {
    part.SetHeading(degrees);
    ApplyAngleUp();
}

bool LocationModel::RayTest(const Vector3& start, const Vector3& end, Vector3* hit, float* distance, const void* skip) {
    // A model does not shade itself.
    if (hidden || skip == static_cast<const PlacedModel*>(this)) return false;
    return part.IntersectRay(start, end, hit, false, distance);
}

bool LocationModel::ShadowRayTest(const Vector3& start, const Vector3& end, Vector3* hit, float* distance,
                                  const void* skip) {
    if (!shadowFromBox) return RayTest(start, end, hit, distance, skip);
    if (hidden || !part.model || skip == static_cast<const PlacedModel*>(this)) return false;
    part.GetWorldMatrix();
    float limit = distance ? *distance : 1e9f;
    Vector3 point;
    if (NearestBoxHit(start, end, part.corners, &point, &limit) == 0) return false;
    if (distance) *distance = limit;
    if (hit) *hit = point;
    return true;
}

void LocationModel::UpdateBounds() {
    if (!part.model) {
        LocationObject::UpdateBounds();
        return;
    }
    part.GetWorldMatrix();
    boundsMin = boundsMax = part.corners[0];
    for (const Vector3& corner : part.corners) {
        boundsMin = {std::min(boundsMin.x, corner.x), std::min(boundsMin.y, corner.y), std::min(boundsMin.z, corner.z)};
        boundsMax = {std::max(boundsMax.x, corner.x), std::max(boundsMax.y, corner.y), std::max(boundsMax.z, corner.z)};
    }
}

void LocationModel::Render(int pass, uint32_t tint) {
    if (hidden || !part.model) return;
    Mdl2DrawArgs args;
    args.pass = pass;
    args.colour = tint;
    args.alpha = alpha;
    if (submeshSet && submeshSet->count >= part.model->MeshCountInChain()) {
        args.textures = submeshSet->textures.data();
        args.uvOffsets = submeshSet->uvOffsets.data();
        args.meshColours = submeshSet->colours.data();
    }
    if (vMoveRate != 0) args.sway = &swayOffset;
    args.swayFromTop = vMoveType;
    LightManager* lights = Owner() ? Owner()->ObjectLighting().Manager() : nullptr;
    args.lights = lights;
    // The three nearest software lights that reach the model tint its colours while it is drawn.
    if (lights) lights->CollectSoftwareLights(centre, radius, 3);
    part.Draw(args);
    if (lights) lights->ClearSoftwareLights();
}

void LocationModel::DrawBounds() {
    if (!part.model || !renderDevice) return;
    renderDevice->SetWorldMatrix(&part.GetWorldMatrix());
    renderDevice->SetTexture(0, 0);
    DrawBoxLines3D(&part.modelBoxMin, &part.modelBoxMax, 0xFFFFFFFF);
}

bool LocationModel::UpdateVisibility() {
    // Developer models lie in no bucket (they are found through their own list): their box alone decides.
    if (!IsDevModel() && !LocationObject::UpdateVisibility()) return false;
    inView = !part.model || BoxOnScreen(part.GetWorldMatrix(), part.modelBoxMin, part.modelBoxMax, screenRect);
    return inView;
}

void LocationModel::Advance(float dt, bool visible) {
    if (submeshSet) submeshSet->Update(dt, nullptr);
    if (UpdateAnimation(dt, visible)) UpdateCells();
}

float LocationModel::GroundHeight(float x, float z) const {
    return Owner() ? Owner()->Queries().SurfaceHeightAt(x, z) : 0;
}

void LocationModel::Tick() {
    Advance(static_cast<float>(frameClock.actFrameTime), inView);
    UpdateTriggers(true);
}

void LocationModel::TickVisible() {
    if (vMoveRate == 0) return;
    swayOffset = {std::sin(vMoveRate * static_cast<float>(frameClock.gameTime)) * vMoveDistance, 0, 0};
}

void LocationModel::Detach() {
    LocationObject::Detach();
    ResetTriggers();
}

LocationModel* LocationModel::Duplicate() const {
    auto* copy = new LocationModel;
    copy->CopyModelPart(*this);
    copy->CopyCommon(*this);
    return copy;
}

void LocationModel::CopyFromSameClass(const LocationObject& other) {
    const auto* model = dynamic_cast<const LocationModel*>(&other);
    if (!model || model == this || !(other.classFlags & kLocationClassModel)) return;
    CopyModelPart(*model);
    CopyCommon(other);
}

void LocationModel::CopyModelPart(const LocationModel& other) {
    if (other.part.model) {
        part.CopyFrom(other.part);
    } else {
        part.scale = other.part.scale;
        part.position = other.part.position;
        part.direction = other.part.direction;
        part.up = other.part.up;
        part.Invalidate();
    }
    position = other.position;
}

bool LocationModel::UpdateTriggers(bool fire) {
    // By index: a script may add trigger areas; one that deletes the model (and its areas) ends the pass.
    for (size_t i = 0; i < triggers.size(); ++i) {
        auto* trigger = dynamic_cast<AreaTrigger*>(triggers[i].get());
        if (trigger && !trigger->Update(Owner(), this, fire)) return false;
    }
    return true;
}

void LocationModel::ResetTriggers() {
    for (auto& trigger : triggers)
        if (auto* area = dynamic_cast<AreaTrigger*>(trigger.get())) area->ClearInside();
}

void LocationModel::Refresh(int keep, const LocationState* state, bool /*skip*/) {
    // Moving the model bakes its light anew unless lighting is off for the while.
    const bool kept = keep && part.bakedColours, off = lightingOff;
    if (kept) lightingOff = true;
    LocationObject::Refresh(keep, state, false);
    lightingOff = off;
    if (state) UpdateTriggers(false);
}

float LocationModel::RotateStep(int step) {
    if (step == 0) return 0;
    const float sense = step > 0 ? 1.0f : -1.0f;
    const int n = std::abs(step);
    float turn = 0;
    if ((n & 4) && (n & 2) && (n & 8)) {
        float h = HeadingDeg(part.direction);
        if (!std::isfinite(h)) h = 0;  // a direction without a heading: turned as if it faced the heading 0
        if (sense > 0) {
            if (static_cast<int>(h) != 0) h -= std::floor(h / 90) * 90;
            turn = 90 - h;
        } else {
            h -= std::floor(h / 90) * 90;
            turn = static_cast<int>(h) == 0 ? -90.0f : -h;
        }
    } else if ((n & 4) && (n & 2)) {
        turn = 22.5f * sense;
    } else if (!(n & 4) && (n & 1)) {
        turn = 3 * sense;
    }
    // Every step tilts the model by its angUp again, also one that turns nothing.
    if (turn != 0) part.SetHeading(turn);
    ApplyAngleUp();
    if (turn != 0) RegisterInLocation();
    return turn;
}

void LocationModel::EditScale(int flags) {
    Vector3 scale = GetScale();
    const float delta = (flags & 1) ? 0.5f : (flags & 2) ? -0.5f : 0.0f;
    if (delta == 0) return;
    float* axes[3] = {&scale.x, &scale.y, &scale.z};
    for (int k = 0; k < 3; ++k)
        if (flags & (4 << k)) *axes[k] = delta > 0 ? *axes[k] + delta : std::max(*axes[k] + delta, 0.5f);
    SetScale(scale);
    OnTransformChanged();
    RegisterInLocation();
}

void LocationModel::SetModelAngle(float degrees) {
    part.SetHeading(degrees);
    RegisterInLocation();
}

bool LocationModel::GetCoveredCells(int column, int row, std::vector<CoveredCell>& cells, bool /*ignoreRules*/,
                                    bool /*fill*/) {
    const Location* where = Owner();
    if (!where || column < 0 || row < 0 || column > 2 * where->Grid().NumRectsX() ||
        row > 2 * where->Grid().NumRectsZ())
        return false;
    CoveredCell cell;
    cell.column = static_cast<int16_t>(column);
    cell.row = static_cast<int16_t>(row);
    cells.push_back(cell);
    return true;
}

void LocationModel::ComputeLighting() {
    if (!part.model) return;
    part.FreeLighting();
    part.BakeLighting(part.GetWorldMatrix());
}

void LocationModel::ComputeStaticLight(const PtrArray* casters) {
    if (!part.model) return;
    // The matrix first: bringing it up to date may bake without the casters.
    const Matrix4x3 matrix = part.GetWorldMatrix();
    part.FreeLighting();
    part.BakeLightingWith(matrix, casters);
}

void LocationModel::AddStaticLight(const PointLight& light) {
    if (!part.model) return;
    // Out of the light's reach the model keeps what it has: the reach is measured to the world box round it.
    const Matrix4x3& matrix = part.GetWorldMatrix();
    Vector3 low = part.corners[0], high = part.corners[0];
    for (const Vector3& corner : part.corners) {
        low = {std::min(low.x, corner.x), std::min(low.y, corner.y), std::min(low.z, corner.z)};
        high = {std::max(high.x, corner.x), std::max(high.y, corner.y), std::max(high.z, corner.z)};
    }
    if ((light.position - (low + high) * 0.5f).Length() - (high - low).Length() * 0.5f > light.range) return;
    // A model not lit yet (the editor's held one) takes the sun's light first.
    if (!part.bakedColours) ComputeLighting();
    if (!part.bakedColours) return;
    BakePointLights(*part.model, light, matrix, part.bakedColours.get(), nullptr, 0);
    // The sub-meshes that keep one average colour take it again, light included.
    if (submeshSet) submeshSet->ApplyAverageColour(part.bakedColours.get(), part.bakedSizes);
}

bool LocationModel::LoadLighting(DataStream* file) {
    // The matrix brought up to date without a bake: the file's colours are to replace it.
    const bool keep = keepLighting, off = lightingOff;
    keepLighting = lightingOff = true;
    if (part.model) part.GetWorldMatrix();
    keepLighting = keep;
    lightingOff = off;
    part.FreeLighting();
    if (file && part.model) {
        part.bakedColours = ReadBakedLight(file, *part.model, &part.bakedSizes);
        if (part.bakedColours) return true;
        part.bakedSizes.clear();
    }
    ComputeLighting();
    return false;
}

void LocationModel::SaveLighting(DataStream* file) const {
    if (file) WriteBakedLight(file, part.bakedColours.get(), part.bakedSizes);
}

bool LocationModel::StopAnim() {
    if (!currentAnim) return false;
    currentAnim = nullptr;
    part.frameBuffer.reset();
    if (part.model) {
        part.modelBoxMin = part.model->bboxMin;
        part.modelBoxMax = part.model->bboxMax;
        part.UpdateBounds();
    }
    UpdateCells();
    return true;
}

void LocationModel::AdvanceAnim(float time) {
    MorphAnim* anim = currentAnim;
    if (!anim) return;
    if (UpdateAnimation(time, true)) UpdateCells();
    anim->playing = anim->elapsed < anim->runLength;
}

std::unique_ptr<S_OBJ> LocationModel::NewStateRecord() const {
    return HasState() ? std::make_unique<S_MODEL>() : nullptr;
}

void LocationModel::SaveState(S_OBJ& base) const {
    LocationObject::SaveState(base);
    auto* model = dynamic_cast<S_MODEL*>(&base);
    if (!model) return;
    S_MODEL& record = *model;
    record.anim.reset();
    record.texture.reset();
    if (const MorphAnim* anim = currentAnim) {
        float repeats = anim->duration > 0 ? anim->runLength / anim->duration : 0;
        record.anim = S_MODEL::Anim{anim->name, anim->elapsed, repeats, anim->speed};
    }
    if (const char* name = GetTextureName()) record.texture = name;
}

void LocationModel::RestoreState(const S_OBJ& base) {
    LocationObject::RestoreState(base);
    const auto* model = dynamic_cast<const S_MODEL*>(&base);
    if (!model) return;
    const S_MODEL& record = *model;
    if (record.anim) {
        // The animation starts again and is advanced to the time it had reached, its pose and box with it. The
        // saved time already counts the speed: it is advanced at speed 1, so that a faster one does not go on
        // past it and a paused one (speed 0) does not stay at its start.
        if (PlayAnim(record.anim->name.c_str(), record.anim->repeats, record.anim->speed))
            if (MorphAnim* anim = currentAnim) {
                anim->speed = 1;
                AdvanceAnim(record.anim->elapsed);
                anim->speed = record.anim->speed;
            }
    } else {
        StopAnim();
    }
    if (record.texture) SetTexture(record.texture->c_str());
}

ExtendedModel::~ExtendedModel() {
    if (definition) ReleaseExtModelDef(definition);
    definition = nullptr;
}

std::string ExtendedModel::CreateArgs() const {
    // A model read without "init" has no definition: it writes no arguments rather than an empty name.
    if (!definition) return "";
    char text[512];
    std::snprintf(text, sizeof text, "\"%s\" %d", definition ? definition->name.c_str() : "",
                  definition ? definition->VariantIndex(variant) : -1);
    return text;
}

bool ExtendedModel::Create(const char* definitionName, int variantIndex) {
    ExtModelDef* def = GetExtModelDef(definitionName, Owner());
    // The model holds one use of its definition: a new application replaces the old one.
    if (definition == def)
        --def->useCount;
    else if (definition)
        ReleaseExtModelDef(definition);
    definition = nullptr;
    def->ApplyVariantIndex(*this, variantIndex);
    return part.model != nullptr;
}

ModelTrigger* NewAreaTrigger() { return new AreaTrigger; }

PlacedModel* NewExtendedModel(ModelLocation* location) {
    auto* model = new ExtendedModel;
    model->SetLocation(dynamic_cast<Location*>(location));
    return model;
}

void LocationModel::TakeBakedLight(LightBlock&& block) {
    if (!part.model || block.meshes.empty() || !block.Fits(*part.model, 0)) return;
    // The placement is settled first without lighting, so the colours read are not baked over by it.
    const bool off = lightingOff;
    lightingOff = true;
    part.GetWorldMatrix();
    lightingOff = off;
    part.bakedSizes = block.Sizes();
    part.bakedColours = std::make_unique<BakedColours>(std::move(block.meshes));
}
