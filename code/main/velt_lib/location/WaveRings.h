#pragma once
// The location's wave rings: the rings the shore's wave emitters spawn, each running from where it starts
// toward the shore. The location keeps them here; the water effect that animates and draws them reads this
// list.

#include <string>
#include <vector>

#include "base/Math3D.h"

struct WaveRing {
    Vector3 start;
    Vector3 end;
    float size = 0;  // the emitter's size x kSizeScale
};

class WaveRings {
public:
    static constexpr float kSizeScale = 0.014f;
    static constexpr const char* kTexture = "data\\bitmap\\fx\\wave1";

    explicit WaveRings(std::string textureName = kTexture) : texture(std::move(textureName)) {}

    // A new ring of size x kSizeScale at start, running toward end.
    void AddRing(const Vector3& start, const Vector3& end, float size);
    // Deletes every ring (the location is freed).
    void Clear() { rings.clear(); }

    std::string texture;
    std::vector<WaveRing> rings;
};
