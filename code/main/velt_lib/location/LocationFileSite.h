#pragma once
// What the location's files (the text's reader and writer, the side files) ask of the location besides what
// the grid's records ask through TerrainSite: the settings the location text holds (names, music, colours,
// fog, force-alpha levels, the map frame and the editor's texture group), the parts they fill, and the
// steps of a load (the location freed, a grid made, the squares textured, the camera's limits). The reader
// applies each setting as its entry is read, as the entries after it (the normals after the light colour)
// see it. The location implements it; the files hold it, not the location.

#include <cstdint>
#include <string>

#include "base/Math3D.h"
#include "location/TerrainSite.h"

class DevObjectRegistry;
class EffectListView;
class LocationGround;
class SoundSet;
struct LocationLook;

class LocationFileSite : public TerrainSite {
public:
    // The name as the location text gives it, and its localised text ("trnName."); the bio (region) name the
    // same ("bioName."); null clears either.
    virtual const std::string& Name() const = 0;
    virtual void SetLocalName(const char* text) = 0;
    virtual const char* BioName() const = 0;
    virtual void SetBioName(const char* text) = 0;
    // The file's short name and its folder's game path.
    virtual void SetShortName(std::string text) = 0;
    virtual void SetPath(std::string text) = 0;
    // The music file; null when there is none.
    virtual const char* Music() const = 0;
    virtual void SetMusicName(const char* text) = 0;
    // The sun's colour: the sun light, the ambient colour, the water colours and every object's colours
    // follow it.
    virtual void SetLightColor(const Vector3& color) = 0;
    // The smoke colour, red, green and blue from 0 to 1; set from 0..255.
    virtual const float* SmokeColor() const = 0;
    virtual void SetSmokeColor(int r, int g, int b) = 0;
    // The force-alpha levels: 0 "FORCE_ALPHA_LO", 1 "FORCE_ALPHA_HI", 2 "FORCE_ALPHA_VHI".
    virtual uint8_t ForceAlpha(int which) const = 0;
    virtual void SetForceAlpha(int which, uint8_t level) = 0;
    virtual void SetFog(int32_t start, int32_t end) = 0;
    virtual void SetBkgColor(uint32_t argb) = 0;
    // The map frame's textures by name (an empty name: none).
    virtual void SetMapFrameTextures(const char* edge, const char* corner) = 0;
    // The editor's texture brush group: only a group some tile uses is taken.
    virtual void SetActiveGroupTexture(int id) = 0;

    // The look (colours, fog, camera rectangle), the ground's fills and shores, the developer objects and
    // the sound set the location's sounds load into.
    virtual LocationLook& Look() = 0;
    virtual LocationGround& Ground() = 0;
    virtual DevObjectRegistry& DevObjects() = 0;
    virtual SoundSet& Sounds() = 0;

    // Releases the grid, the trees, the buckets and every object.
    virtual void Free() = 0;
    // A new, empty grid of w x h squares of sizeX x sizeZ (see Location::CreateGrid).
    virtual void CreateGrid(int w, int h, float sizeX, float sizeZ, float heightFactor, bool settleLater = false) = 0;
    // Every square chooses its base texture layer anew from its corners' codes.
    virtual void TextureAllRects() = 0;
    // Outside the editor the camera keeps within the edge points' rectangle.
    virtual void UpdateCameraLimits() = 0;
    // Empties this frame's lists and forgets what was under the mouse.
    virtual void ClearFrameLists() = 0;
    // The running effects (null without them).
    virtual EffectListView* Effects() = 0;

protected:
    explicit LocationFileSite(TerrainGrid& ownGrid) : TerrainSite(ownGrid) {}
    ~LocationFileSite() override = default;
};
