#include "location/WaveRings.h"

void WaveRings::AddRing(const Vector3& start, const Vector3& end, float size) {
    rings.push_back({start, end, size * kSizeScale});
}
