#pragma once
// TE_WEAPONFIRE: a column of up to three stacked strips (bottom, middle, top), each a star of textured
// quads standing through the column's axis so it looks solid from every side, each with its own frames,
// width, height and corner colours. The editor stretches the middle strip; the middle strip may scroll
// its texture instead of flipping frames. In the editor the Y key starts a ribbon effect that then runs
// along the world z axis.

#include <cstdint>
#include <string>
#include <vector>

#include "location_objects/terrain_effects/TerrainEffect.h"

struct Vertex3D;

class TeWeaponFire : public TerrainEffect {
public:
    static constexpr int kStrips = 3;
    // The ribbon the Y key starts.
    static constexpr const char* kKeyRibbonFile = "data\\te_class\\smuga.fxwshaftEx";
    static constexpr int kKeyRibbonKey = 'y';
    // The editor's stretch of the middle strip.
    static constexpr float kHeightStep = 20.0f;

    // One quad: corners left bottom, right bottom, right top, left top, and their texture coordinates.
    struct FireQuad {
        Vector3 corners[4];
        float uv[4][2];
    };

    TeWeaponFire();

    // Reads the definition (a missing file is fatal) and builds the strips at scale 0.5.
    bool Load(const char* file) override;
    // "\"file\" extra0 extra1 extra2" with two decimals.
    std::string GetCreateArgs() const override;
    bool CreateFromArgs(ParconCursor& cursor) override;

    void Render(int pass, uint32_t tint) override;
    // Every frame: the animation with alwaysUpdate, then the Y key's ribbon is moved on.
    void Tick() override;
    // The twelve triangles of the box; the nearest hit.
    bool RayTest(const Vector3& start, const Vector3& end, Vector3* hit, float* distance, const void* skip) override;
    // Only the y axis counts: grow or shrink the middle strip's extra height by 20 (never below 0).
    void EditScale(int flags) override;
    void OnAlphaChanged() override { ApplyColours(); }

    // The quads of every strip from the widths, heights and extra heights; the middle strip's v rule.
    void BuildStrips();
    // Strips 1 and 2 and the box again, after the middle strip changed.
    void RebuildUpperStrips();
    // Fills the strip's 4 x quads vertices with the colours (left top, right top, right bottom, left bottom).
    void FillStrip(int strip, Vertex3D* out, const uint32_t colours[4]) const;

    // The ribbon the last Y press started, when it still runs; forgotten by tests.
    static ObjectFx* KeyRibbon();
    static void ForgetKeyRibbon();
    static int KeyRibbonCounter();

    std::vector<FireQuad> quads[kStrips];
    TeAnimFrames frames[kStrips];
    float width[kStrips] = {};
    float height[kStrips] = {};
    int divisions[kStrips] = {};
    float extraHeight[kStrips] = {};
    float defaultFrameTime[kStrips] = {};
    float moveDown = 0, moveSide = 0;
    float maxWidth = 0;

protected:
    TerrainEffect* NewOfSameClass() const override { return new TeWeaponFire; }
    void CopyClassBody(const TerrainEffect& other) override;
    void Animate(float dt) override;

private:
    void BuildStrip(int strip, bool withUv);
    void ApplyMiddleV();
    void SetLocalBox();
    void SpawnKeyRibbon();
    void MoveKeyRibbon();

    std::vector<uint16_t> indices;
};
