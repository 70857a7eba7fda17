#include "location_objects/LocationModel.h"

#include <algorithm>
#include <cstdio>

#include "location_objects/AreaTrigger.h"
#include "models/ExtendedModel.h"

void LocationModel::SetMapIcon(const char* texture, uint32_t colour) {
    if (texture) mapIcon.SetTexture(texture);
    if (colour != 0) mapIcon.color = colour;
}

void LocationModel::SetPosition(const Vector3& point) {
    LocationObject::SetPosition(point);
    part.position = {point.x, point.y + addY, point.z};
    part.Invalidate();
}

void LocationModel::SetDirection(const Vector3& direction) {
    part.direction = direction;
    part.Invalidate();
}

void LocationModel::SetAngle(float degrees) { part.SetHeading(degrees); }

bool LocationModel::RayTest(const Vector3& start, const Vector3& end, Vector3* hit, float* distance, const void* skip) {
    // A model does not shade itself.
    if (hidden || skip == static_cast<const PlacedModel*>(this)) return false;
    return part.IntersectRay(start, end, hit, false, distance);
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
    args.alpha = fadeAlpha;
    if (submeshSet && submeshSet->count >= part.model->MeshCountInChain()) {
        args.textures = submeshSet->textures.data();
        args.uvOffsets = submeshSet->uvOffsets.data();
        args.meshColours = submeshSet->colours.data();
    }
    part.Draw(args);
}

void LocationModel::Advance(float dt, bool visible) {
    if (submeshSet) submeshSet->Update(dt, nullptr);
    UpdateAnimation(dt, visible);
}

ExtendedModel::~ExtendedModel() {
    if (definition) ReleaseExtModelDef(definition);
    definition = nullptr;
}

std::string ExtendedModel::CreateArgs() const {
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
