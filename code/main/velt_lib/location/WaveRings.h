#pragma once
// The location's wave rings: flat textured rectangles the shore's wave emitters spawn, each sliding from
// where it starts toward the shore while it grows and fades in and out. The location updates them every
// frame and draws them in its water pass; they move and show only at the two highest effect-detail levels.

#include <cstdint>
#include <string>
#include <vector>

#include "base/Math3D.h"

struct TextureEntry;

struct WaveRing {
    // A ring of the speed (progress per second) at start, running toward end; squareSize is the grid's
    // square size along x, which gives the rectangle's width (and 0.8 of it its depth).
    void Init(const Vector3& startPoint, const Vector3& endPoint, float ringSpeed, float squareSize);
    // Moves, grows and fades by the frame time (seconds); false once the wave is over.
    bool Update(float frameTime);
    // The drawn rectangle from progress and alpha.
    void UpdateCorners();
    // One quad in the colour, its alpha scaled by the wave's.
    void Draw(uint32_t colour) const;
    // The alpha byte the wave is drawn with in a colour of that alpha byte.
    uint32_t DrawAlpha(uint32_t colourAlpha) const;
    // The drawn rectangle's size against the full one.
    float Scale() const { return alpha * 0.1f + progress * 0.25f + 0.7f; }

    Vector3 start;
    Vector3 end;
    Vector3 corners[4];
    Vector3 drawCorners[4];
    float progress = 0;  // 0 at spawn; the wave is over at or before 1
    float speed = 0;     // the emitter's size x WaveRings::kSizeScale
    float alpha = 0;     // 0..0.6
};

class WaveRings {
public:
    static constexpr float kSizeScale = 0.014f;
    static constexpr const char* kTexture = "data\\bitmap\\fx\\wave1";

    explicit WaveRings(std::string textureName = kTexture) : texture(std::move(textureName)) {}
    ~WaveRings();
    WaveRings(const WaveRings&) = delete;
    WaveRings& operator=(const WaveRings&) = delete;

    // A new ring of size x kSizeScale at start, running toward end; squareSize as WaveRing::Init takes it.
    void AddRing(const Vector3& start, const Vector3& end, float size, float squareSize);
    // Every ring moves by the smoothed frame time; those that are over go (the others keep their order).
    // Nothing while waves are off.
    void Update();
    // Every ring in the highlight colour with the wave texture on stage 0; nothing while waves are off or
    // without the texture.
    void Render(uint32_t highlight);
    // Deletes every ring (the location is freed).
    void Clear() { rings.clear(); }
    // Clear, and the texture goes back to the cache.
    void Free();

    std::string texture;
    std::vector<WaveRing> rings;

private:
    TextureEntry* pTexture = nullptr;  // taken from the cache on the first drawing
};
