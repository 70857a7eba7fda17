#pragma once
// TE_MDL_ANIM: a static model placed by a definition file of its own (model, scale, sub-mesh entries,
// collide, fade alpha) whose sub-mesh materials animate frame by frame. It is drawn, picked, turned, scaled
// and lit like a placed model and keeps its baked light in the location's light file, but is no MODEL to the
// scripts.

#include <string>

#include "location_objects/LocationModel.h"
#include "location_objects/terrain_effects/TerrainEffect.h"

// What a copy of a model-based effect takes of the placed model besides its class's own and the common part:
// the model part (the model shared through the cache); the copy keeps its own alpha and fade alpha.
void CopyPlacedModelLook(LocationModel& copy, const LocationModel& source);
// Draws the model of a model-based effect as it is: the tint, the object's alpha and the given sub-mesh
// textures and offsets (or the model's own), neither the placed model's software lights nor its sway.
void DrawEffectModel(LocationModel& model, int pass, uint32_t tint, const SubmeshSet* submeshes);

class TeMdlAnim : public LocationModel {
public:
    TeMdlAnim() { classFlags = (classFlags & ~kLocationClassModel) | kTeClassMdlAnim; }

    // Reads the definition; a missing file is fatal, naming it.
    void Load(const char* file);

    const char* GetClassName() const override { return "TE_MDL_ANIM"; }
    std::string GetCreateArgs() const override;
    bool CreateFromArgs(ParconCursor& cursor) override;

    // The sub-mesh animation by the frame time: on every frame with alwaysUpdate, else only while drawn.
    void Tick() override;
    void TickVisible() override;
    // The model with the sub-mesh set's current textures and offsets.
    void Render(int pass, uint32_t tint) override;

    // Only the state every location object keeps (a cleared path, the map icon): the sub-mesh animation
    // starts afresh.
    bool HasState() const override { return LocationObject::HasState(); }
    std::unique_ptr<S_OBJ> NewStateRecord() const override { return LocationObject::NewStateRecord(); }
    void SaveState(S_OBJ& record) const override { LocationObject::SaveState(record); }
    void RestoreState(const S_OBJ& record) override { LocationObject::RestoreState(record); }

    // A new object with this one's model (shared through the cache), a sub-mesh set of its own and the
    // same placement and flags.
    TeMdlAnim* Duplicate() const override;
    // Takes the other's definition when it is a TE_MDL_ANIM; anything else changes nothing.
    void CopyFromSameClass(const LocationObject& other) override;

    std::string fileName;
    TeCommon common;  // alwaysUpdate; the fade alpha is read into the object
    // Where definitions are read from when set (files in memory); the game's data otherwise.
    Parcon::FileOpener definitionOpener;

private:
    void CopyBody(const TeMdlAnim& other);
};
