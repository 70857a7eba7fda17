#pragma once
// The model side of a static model placed in a location: its part (lit with the sub-mesh switches, with a
// flat projected shadow when asked), its sub-mesh set and named sets, its morph animations and trigger
// areas, and the values an extended-model definition hands it. The location object that carries it
// (a location model) provides the location side through the pure operations.

#include <cstdint>
#include <memory>
#include <vector>

#include "models/ModelPart.h"
#include "models/MorphAnim.h"
#include "models/SubMeshSettings.h"

class ExtModelDef;
struct ExtModelVariant;
class ModelLocation;
class PlacedModel;
class PtrArray;

// A trigger area of a placed model; the location objects provide it through placedModelHooks.newTrigger.
class ModelTrigger {
public:
    virtual ~ModelTrigger() = default;
    // Reads the trigger's keys from the rest of the cursor's list.
    virtual void Load(ParconCursor& cursor) = 0;
    virtual std::unique_ptr<ModelTrigger> Clone() const = 0;
};

// The part of a placed model: its light follows the owner's sub-mesh switches and average colours, its
// lighting can be switched off, and a flat shadow follows each bounds update.
class PlacedModelPart : public ModelPart {
public:
    explicit PlacedModelPart(PlacedModel* owner_) : owner(owner_) {}
    // A file name holding a double quote or a line break could not be written back into the model's
    // entry: it is refused with a console line, the model left as it was.
    void SetModelByName(const char* fileName) override;
    void BakeLighting(const Matrix4x3& matrix) override;
    // The same with the shadows of casters (the location's RayTestable objects; null: the terrain's only).
    void BakeLightingWith(const Matrix4x3& matrix, const PtrArray* casters);
    bool IsLightingSuppressed() const override;
    void UpdateBoundsWith(Matrix4x3 matrix) override;

private:
    PlacedModel* owner;
};

inline constexpr float kDefaultShadowTolerance = 0.1f;
inline constexpr float kFlatShadowLift = 0.5f;

class PlacedModel {
public:
    PlacedModel() : part(this) {}
    virtual ~PlacedModel();
    PlacedModel(const PlacedModel&) = delete;
    PlacedModel& operator=(const PlacedModel&) = delete;

    // The location side.
    virtual ModelLocation* PlacedLocation() const = 0;
    // Turns the object to face the direction.
    virtual void SetPlacedDirection(const Vector3& direction) = 0;
    // A null texture or a colour of 0 leaves that part of the icon as it is.
    virtual void SetMapIcon(const char* texture, uint32_t colour) = 0;
    // The ground height under x, z (0 where the location has no terrain).
    virtual float GroundHeight(float /*x*/, float /*z*/) const { return 0; }

    // Applies the named sub-mesh set; false when there is none of that name.
    bool SetTexture(const char* name);
    // Starts the morph animation of that name (without regard to case) from the pose shown now; false
    // (nothing changed) when the model has none of that name.
    bool PlayAnim(const char* name, float limit, float speed);
    void FreeAnimations();
    // Advances the current animation (off screen only when it asks to) and moves the part's vertices;
    // true when it moved the model's box.
    bool UpdateAnimation(float dt, bool visible);

    PlacedModelPart part;
    std::unique_ptr<SubmeshSet> submeshSet;
    NamedSubmeshSetList namedSets;
    std::vector<std::unique_ptr<MorphAnim>> anims;
    MorphAnim* currentAnim = nullptr;
    std::vector<std::unique_ptr<ModelTrigger>> triggers;
    bool lightingOff = false;  // the object flag that suppresses lighting
    // Written by the extended-model definitions.
    float size = 0;
    ExtModelDef* definition = nullptr;
    const ExtModelVariant* variant = nullptr;
    bool shadowFromBox = false;
    float vMoveDistance = 0;
    float vMoveRate = 0;
    int32_t vMoveType = 0;
    float shadowTolerance = kDefaultShadowTolerance;
    bool collide = false;
    bool controlPath = false;
    int32_t pathKinds = 0;
    bool placeWherever = false;
    bool dynamicShadow = false;  // a flat shadow on the ground under the model
    uint8_t forceAlpha = 0;
};
