#pragma once
// The MODEL location object: a placed MDL2 model part lit with its sub-mesh switches, with named texture
// sets, morph animations and trigger areas; and the EXTENDED_MODEL kind whose look comes from an
// extended-model definition. First forms: placement, drawing, ray tests and the definitions' values.

#include <string>

#include "location/LightFile.h"
#include "location_objects/LocationObject.h"
#include "models/PlacedModel.h"

class LocationModel : public LocationObject, public PlacedModel, public BakedLightHolder {
public:
    LocationModel() { classFlags |= kLocationClassModel; }

    ModelLocation* PlacedLocation() const override { return Owner(); }
    void SetPlacedDirection(const Vector3& direction) override { SetDirection(direction); }
    void SetMapIcon(const char* texture, uint32_t colour) override;

    void SetPosition(const Vector3& point) override;
    void SetDirection(const Vector3& direction) override;
    void SetAngle(float degrees) override;
    bool RayTest(const Vector3& start, const Vector3& end, Vector3* hit, float* distance, const void* skip) override;
    void Render(int pass, uint32_t tint) override;
    // The world box of the model part (the position without a model).
    void UpdateBounds() override;
    bool HasBox() const override { return part.model != nullptr; }
    // The sub-mesh set and the morph animation (off screen only when it asks to).
    void Advance(float dt, bool visible);

    // The "obj" entry: "MODEL" with the model file as its one creation argument.
    const char* GetClassName() const override { return "MODEL"; }
    std::string GetCreateArgs() const override;
    bool CreateFromArgs(ParconCursor& cursor) override;
    // The baked light of its model part, as the location's light file keeps it.
    const BakedColours* BakedLight() const override { return part.bakedColours.get(); }
    void TakeBakedLight(LightBlock&& block) override;
    Vector3 GetDirection() const override { return part.direction; }
    Vector3 GetScale() const override { return part.scale; }
    void SetScale(const Vector3& scale) override {
        part.scale = scale;
        part.Invalidate();
    }
};

class ExtendedModel : public LocationModel {
public:
    ExtendedModel() { classFlags |= kLocationClassExtended; }
    ~ExtendedModel() override;

    // "\"definition\" variant", as the location file keeps them.
    std::string CreateArgs() const;
    // Takes the definition of that name and applies its variant (a random one when the index is out of range).
    bool Create(const char* definitionName, int variantIndex);
    const char* GetClassName() const override { return "EXTENDED_MODEL"; }
    std::string GetCreateArgs() const override { return CreateArgs(); }
    bool CreateFromArgs(ParconCursor& cursor) override;
};

// The trigger areas and the extended models the placed models make (placedModelHooks): a new trigger area,
// and a new extended model of the location.
ModelTrigger* NewAreaTrigger();
PlacedModel* NewExtendedModel(ModelLocation* location);
