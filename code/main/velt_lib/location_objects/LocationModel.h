#pragma once
// The MODEL location object: a placed MDL2 model part lit with its sub-mesh switches, with named texture
// sets, morph animations and trigger areas; and the EXTENDED_MODEL kind whose look comes from an
// extended-model definition. First forms: placement, drawing, ray tests and the definitions' values.

#include <string>
#include <vector>

#include "location/BridgeView.h"
#include "location/LightFile.h"
#include "location_objects/LocationObject.h"
#include "location_objects/ModelState.h"
#include "models/PlacedModel.h"

class DataStream;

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
    // A model whose definition casts its shadow from its box stops the ray with that box.
    bool ShadowRayTest(const Vector3& start, const Vector3& end, Vector3* hit, float* distance,
                       const void* skip) override;
    // Drawn with the object's current alpha (255 unless it fades over the hero).
    void Render(int pass, uint32_t tint) override;
    // In a visible bucket (a developer model is in none) and, through the device's view, with its model box
    // in view: the screen rectangle of that box is kept for the fade over the hero.
    bool UpdateVisibility() override;
    // The edges of the model's box in opaque white (the developer's bounds switch).
    void DrawBounds() override;
    // The world box of the model part (the position without a model).
    void UpdateBounds() override;
    bool HasBox() const override { return part.model != nullptr; }
    // The sub-mesh set and the morph animation (off screen only when it asks to); a box the animation
    // moved is filed again.
    void Advance(float dt, bool visible);
    float GroundHeight(float x, float z) const override;

    // Every frame: the animation by the frame time, then the trigger areas with their script calls.
    void Tick() override;
    // Every drawn frame: the sway of the model's top.
    void TickVisible() override;
    // Out of the location: the trigger areas forget who was inside, silently.
    void Detach() override;
    // A plain placed model (whatever kind this one is) of the same model and placement, with the common part.
    LocationModel* Duplicate() const override;
    // From another placed model: the common part, the model and its placement.
    void CopyFromSameClass(const LocationObject& other) override;
    // The other's model and its placement (the placement alone when it has no model).
    void CopyModelPart(const LocationModel& other);
    // Updates every trigger area with this model as owner; false when a script deleted the model (then
    // nothing of it may be touched).
    bool UpdateTriggers(bool fire);
    // Every trigger area forgets its occupants without script calls.
    void ResetTriggers() override;
    // The placement refreshed even on entering again; with keepLighting the baked light it holds stays (one
    // without computes its own). With a saved state the trigger areas learn who is inside without telling.
    void Refresh(int keepLighting, const LocationState* state = nullptr, bool skip = false) override;

    // The editor's turns: a step of 1 turns 3 degrees, 4|2 22.5 degrees, 8|4|2 to the next multiple of 90
    // (the sign giving the sense); 4 alone nothing. Answers the turn.
    float RotateStep(int step) override;
    // Bit 1 grows (wins), bit 2 shrinks, by 0.5, never below 0.5; bits 4, 8 and 0x10 pick x, y and z.
    virtual void EditScale(int flags);
    // Turns the model about the vertical axis by degrees, untilted.
    void SetModelAngle(float degrees);
    // The one half-cell the model stands on, when it lies in the grid (columns 0..2w, rows 0..2h).
    bool GetCoveredCells(int column, int row, std::vector<CoveredCell>& cells, bool ignoreRules = false,
                         bool fill = false) override;

    // The baked light: from the location's light file (false, and a fresh bake, when there is none or its
    // block does not fit the model), or written to it.
    bool LoadLighting(DataStream* file);
    void SaveLighting(DataStream* file) const;
    // A fresh bake with the model's shadow tolerance.
    void ComputeLighting();
    void ComputeStaticLight(const PtrArray* casters) override;
    void AddStaticLight(const PointLight& light) override;

    // The playing animation: stopped (the model's own box back), or advanced without the visibility test
    // (a restored state).
    bool StopAnim();
    void AdvanceAnim(float time);
    const char* GetTextureName() const {
        return namedSets.appliedName.empty() ? nullptr : namedSets.appliedName.c_str();
    }
    // Listed with the walkable surfaces the missiles collide with when filed in a bucket: bridge parts, and
    // the models whose variant or effect definition sets collide.
    bool IsSurface() const override { return surface || collide; }
    // Dev models and the variants that say so are placed freely by the editor.
    bool PlacedFreely() const override { return placeWherever; }
    // True when the model has something a saved state keeps.
    bool HasState() const override {
        return LocationObject::HasState() || !anims.empty() || !triggers.empty() || GetTextureName();
    }
    // An S_MODEL: the object's own state, then its animation and texture set.
    std::unique_ptr<S_OBJ> NewStateRecord() const override;
    void SaveState(S_OBJ& record) const override;
    void RestoreState(const S_OBJ& record) override;

    Vector3 swayOffset;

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
        OnTransformChanged();
    }
    // The map icon follows the model: at its place, turned with it, sized by its scale against the size its
    // definition gives (a model without one shows no icon).
    void OnTransformChanged() override;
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

    // The half-cells the model covers when placed at (column, row): none when the variant's vertex rule
    // refuses the cell (unless the rules are ignored, as for group members); with fill, the variant's circle
    // or the cells under the model's triangles, else the one cell.
    bool GetCoveredCells(int column, int row, std::vector<CoveredCell>& cells, bool ignoreRules = false,
                         bool fill = false) override;
    // A model without a variant (an entry without "init") blocks no path and is dropped off the ground.
    bool ClearsPath() const override;
    bool IsRemovedOutOfTrn() const override;
    // A fresh random variant of the same definition at this model's place, keeping what the variant does not
    // choose at random (direction and tilt, or scale). Not added to the location; null without one.
    ExtendedModel* NewVariantCopy() const;
    // The variant's fade level ("_maxForceAlpha" or the location's level for its kind) once it has one.
    uint8_t FadeAlpha() const override { return forceAlpha ? forceAlpha : fadeAlpha; }
};

// The trigger areas and the extended models the placed models make (placedModelHooks): a new trigger area,
// and a new extended model of the location.
ModelTrigger* NewAreaTrigger();
PlacedModel* NewExtendedModel(ModelLocation* location);
