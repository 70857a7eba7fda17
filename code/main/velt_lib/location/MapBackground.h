#pragma once
// The location map: an overview the player switches on over the game view. The screen is dimmed, the
// location is seen from far away along the camera's view direction, a textured quad (a painted map) covers
// the location's ground under the objects' map icons, and the location's title is written at the top.

#include <cstdint>
#include <functional>

#include "base/Math3D.h"

class StandardCamera;
class TerrainGrid;
struct TextureEntry;

class MapBackground {
public:
    static constexpr int kDefaultAlpha = 68;

    MapBackground() = default;
    virtual ~MapBackground();
    MapBackground(const MapBackground&) = delete;
    MapBackground& operator=(const MapBackground&) = delete;

    // The background texture by name from the texture cache (loaded at once); null or "" leaves none. The
    // same name (without regard to case) keeps the texture held.
    void SetTexture(const char* name);
    const char* TextureName() const;
    // Turns the texture on the quad by n quarter turns (n limited to -3..3).
    void Rotate(int n);
    // The quad's alpha, limited to 0..255.
    void SetAlpha(int value);
    int Alpha() const { return alpha; }
    int QuarterTurns() const { return quarterTurns; }
    // Every frame while shown: the map camera stands mapCameraDistance back from where the view meets the
    // ground; once after the view changed, the objects the map shows are chosen from there (chooseShown,
    // run from the map camera). camera: the location's.
    void Update(StandardCamera& camera, const std::function<void()>& chooseShown);
    // While shown: the dimmed screen, the quad over the grid and the icons (drawIcons) from the map camera,
    // the title from the location's name.
    void Render(StandardCamera& camera, const TerrainGrid& grid, const char* name,
                const std::function<void()>& drawIcons);
    // The textured quad over the grid's extent at height 0.
    void DrawQuad(const TerrainGrid& grid) const;
    // The texture coordinates of the quad's four corners for a rotation.
    static void QuadUv(int quarterTurns, float uv[8]);

    float mapCameraDistance = 2000.0f;
    bool shown = false;
    bool needsPlacement = true;
    Vector3 eye;

private:
    // The scene's far distance at twice the map camera's distance and the camera at the eye while it runs.
    template <typename Draw>
    void FromMapCamera(StandardCamera& camera, Draw draw);

    TextureEntry* pTexture = nullptr;
    int alpha = kDefaultAlpha;
    int quarterTurns = 0;
};
