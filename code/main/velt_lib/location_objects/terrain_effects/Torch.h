#pragma once
// TORCH: a placed model carrying a flame, a camera-facing rectangle above it whose texture runs through a
// list of frames at 20 Hz. The model's placement, lighting and animation are the placed model's; the torch
// adds its definition file, the flame, a box that takes the flame in, and casts no shadow in the static
// lighting. Always drawn in the transparent passes.

#include <string>

#include "location_objects/LocationModel.h"
#include "location_objects/terrain_effects/TerrainEffect.h"

class Torch : public LocationModel {
public:
    Torch();

    // Reads the definition; a missing file is fatal, naming it. The flame starts on a random frame, 4 by 8,
    // 8.4 above the model, the model at scale 12.
    void Load(const char* file);

    const char* GetClassName() const override { return "TORCH"; }
    std::string GetCreateArgs() const override;
    bool CreateFromArgs(ParconCursor& cursor) override;

    // The model's scale; the flame follows it: centred 0.7 * y above the position, y / 2 high, x / 4 wide.
    void SetScale(const Vector3& scale) override;
    // The flame (in the transparent passes, when it has frames) and the model.
    void Render(int pass, uint32_t tint) override;
    // The flame's frames at each 20 Hz step: from every object's hook with alwaysUpdate, else only while drawn.
    void Step() override;
    void StepVisible() override;
    void DrawBounds() override;
    // The world box round the torch box, flame included.
    void UpdateBounds() override;
    // The flame's colour for the tint: the tint itself, else the location's light (telight) or white, its
    // alpha scaled by the object's.
    uint32_t FlameColour(uint32_t tint) const;

    // A new torch with this one's model and frames (shared), starting on a random frame of its own.
    Torch* Duplicate() const override;
    void CopyFromSameClass(const LocationObject& other) override;

    TeAnimFrames flameFrames;
    TeCommon common;  // telight, alwaysUpdate
    float flameWidth = 4, flameHeight = 8, flameOffset = 0;
    Vector3 boxMin, boxMax;  // the model's local box widened round the flame
    std::string fileName;
    // Where definitions are read from when set (files in memory); the game's data otherwise.
    Parcon::FileOpener definitionOpener;

private:
    void CopyBody(const Torch& other);
    void StartOnRandomFrame();
    int RandomFrame() const;
};
