#pragma once
// TE_PLANT: a plant, bush or tuft of grass from one animated texture: a star of upright blades through the
// plant's axis (solid from every side), a fan of triangles from its foot, or a camera-facing or upright
// billboard. The texture sways sideways inside the blades along a sine while the blades stand still.

#include <cstdint>
#include <vector>

#include "device_api/Vertex.h"
#include "location_objects/terrain_effects/TerrainEffect.h"

class TePlant : public TerrainEffect {
public:
    // Four vertices a blade must fit the shared vertex buffer and 16-bit indices.
    static constexpr int kMaxBlades = 8192;
    // The sway shift's amplitude in texture widths, times angle.
    static constexpr float kSwayAmplitude = 0.05f;

    TePlant();

    // Reads the definition and builds the blades. A missing file is fatal.
    bool Load(const char* file) override;
    void Render(int pass, uint32_t tint) override;
    void OnAlphaChanged() override { ApplyColours(); }

    // The frames (by measured frame time) and the sway of one frame of dt seconds; nothing outside the gate.
    void Animate(float dt) override;

    // One blade's corners in local coordinates: bottom +, bottom -, top +, top -.
    struct Blade {
        Vector3 corners[4];
    };

    TeAnimFrames frames;
    std::vector<Blade> blades;
    std::vector<Vertex3D> vertices;  // 4 a blade; colours rewritten at every draw
    std::vector<uint16_t> indices;   // 6 a blade
    float width = 0, height = 0;
    float moveTop = 0, moveBottom = 0;
    float defaultFrameTime = 0;
    int divisions = 0;
    bool triangles = false, billboard = false, verticalBillboard = false;
    float moveSpeed = 0;
    float swayPhase = 0, swayShift = 0;
    bool moveallTogether = false;
    float angle = 0;

protected:
    TerrainEffect* NewOfSameClass() const override { return new TePlant; }
    void CopyClassBody(const TerrainEffect& other) override;
    bool VisibilityGate() const override { return DetailGate(); }
    Vector3 ScaleSteps() const override { return {0.5f, 0.5f, 0.5f}; }

private:
    void BuildBlades();
    // The sideways shifts of the texture's top and bottom edges now.
    void Shifts(float* top, float* bottom) const;
    void DrawBlades(const uint32_t colours[4]);
    void DrawFan(const uint32_t colours[4]);
};
