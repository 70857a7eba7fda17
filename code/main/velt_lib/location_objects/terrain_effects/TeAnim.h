#pragma once
// TE_ANIM: an animated sprite placed in a location: one textured rectangle running through its frames,
// drawn as a quad along its direction (its texture may scroll), a camera-facing billboard or a flat
// rectangle (both may spin), or a vertical billboard. Its corners can be tinted and lit by the location, it
// can blink with the light of its moving-object part and play a positional sound while lit, and it can
// travel along named points.

#include <string>

#include "location_objects/terrain_effects/TeMovingObject.h"

class TeAnim : public TeMovingObject {
public:
    static constexpr float kDefaultReach = 250.0f;
    static constexpr float kDefaultPriority = -3.0f;
    // The bit of fxDetailFlags that shows the animated terrain effects that are not important for the game.
    static constexpr uint32_t kDetailAnimated = 8;

    TeAnim();
    ~TeAnim() override;

    // Reads the definition, then the moving-object keys of the same file. A missing file is fatal.
    bool Load(const char* file) override;
    std::string GetCreateArgs() const override { return TerrainEffect::GetCreateArgs(); }
    bool CreateFromArgs(ParconCursor& cursor) override { return TerrainEffect::CreateFromArgs(cursor); }

    void Render(int pass, uint32_t tint) override;
    // Every frame: the motion step (enabled or in the editor, and past the detail gate), then with
    // alwaysUpdate the animation.
    void Tick() override;
    // Drawn: the animation without alwaysUpdate, then the spin.
    void TickVisible() override;
    void Step() override {}
    void StepVisible() override {}

    // The position, the box, the picking and the bounds of every terrain effect (the moving object alone
    // has none).
    void SetPosition(const Vector3& point) override { TerrainEffect::SetPosition(point); }
    bool HasBox() const override { return TerrainEffect::HasBox(); }
    void UpdateBounds() override { TerrainEffect::UpdateBounds(); }
    void DrawBounds() override { TerrainEffect::DrawBounds(); }
    bool UpdateVisibility() override { return TerrainEffect::UpdateVisibility(); }
    // A billboard is picked as an upright rectangle facing the camera; the other shapes by the box.
    bool RayTest(const Vector3& start, const Vector3& end, Vector3* hit, float* distance, const void* skip) override;
    // Steps of 0.01; a shrunk axis never goes below 0.1.
    void EditScale(int flags) override;
    void OnAlphaChanged() override { ApplyColours(); }

    // The frame animation, blinking, scrolling and sound of one frame of t seconds.
    void Animate(float t) override;
    // Gives back the textures, the sound and the file names.
    void ReleaseResources();

    TeAnimFrames frames;
    float width = 0, height = 0;
    float halfWidth = 0, quadHeight = 0;
    float moveDown = 0, moveSide = 0;
    float defaultFrameTime = 0;
    float rotate = 0;
    bool billboard = false, flat = false, verticalBillboard = false, twoSided = false;
    bool blink = false, sequenced = false;
    float spinAngle = 0;
    float uOffset = 0, vOffset = 0;
    bool lit = true;
    float blinkTimer = 0;
    bool hasSound = false;
    std::string soundName;
    int soundId = 0;
    bool soundLoop = false;
    float soundReach = kDefaultReach;
    float soundVolume = 1.0f;
    float soundPriority = kDefaultPriority;
    bool importantForGame = false;

protected:
    TerrainEffect* NewOfSameClass() const override { return new TeAnim; }
    void CopyClassBody(const TerrainEffect& other) override;
    bool VisibilityGate() const override { return PassesDetail(); }

private:
    bool PassesDetail() const;
    void DrawSprite(const uint32_t colours[4]);
    void StopSound();
};
