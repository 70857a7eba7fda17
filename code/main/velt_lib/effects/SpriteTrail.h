#pragma once
// What the trails of sprites laid along a path share: the laying of points every spacing from the trail's
// head toward where its owner moved it, the bound on how many sprites a trail keeps, the culling switch
// their double-sided drawing needs, and the cross-section axis that never runs along a link.

#include <cmath>
#include <cstdint>
#include <functional>

#include "base/Math3D.h"
#include "foundation/Parcon.h"

class FxFrames;
class FxSound;

// The shared vertex buffer holds 32768 vertices and indices are 16 bits: a trail keeps no more sprites
// than fill it with eight vertices each; the oldest go first.
inline constexpr int kMaxTrailSprites = 4096;

// Calls lay(point) for every whole multiple of spacing strictly below the distance from *head to target,
// along the way, and leaves *head on the last point laid; the rest of the way counts toward the next move.
// A spacing that is not positive, or a way that is no finite number, lays nothing. Of a way that would lay
// more than kMaxTrailSprites only the last ones are laid. Answers the number laid.
template <class Lay>
int LayAlongPath(Vector3* head, const Vector3& target, float spacing, Lay lay) {
    if (!(spacing > 0)) return 0;
    const Vector3 way = target - *head;
    const double length = way.Length();
    if (!std::isfinite(length) || !(length > spacing)) return 0;
    // The count of whole steps below the length (k * spacing < length), in double: it may be huge.
    const double count = std::ceil(length / spacing) - 1;
    const int laid = static_cast<int>(std::fmin(count, kMaxTrailSprites));
    const Vector3 origin = *head;
    // Counted in int: far along a huge way, k and k + 1 may be the same double.
    for (int j = laid - 1; j >= 0; --j) {
        *head = origin + way * static_cast<float>((count - j) * spacing / length);
        lay(*head);
    }
    return laid;
}

// A number of an effect file; one that is no finite number counts as 0, so no size, life or colour of a
// trail becomes one.
inline float ReadFinite(ParconCursor& values) {
    const float value = values.NextFloat(true, 0);
    return std::isfinite(value) ? value : 0.0f;
}

// Reads an effect file (a missing one is the parser's fatal error): every list goes to the sound keys first
// and the frame keys next (of those given), and the rest to read with its key and values.
void ReadEffectFile(const char* fileName, FxSound* sound, FxFrames* frames,
                    const std::function<void(const char* key, ParconCursor& values)>& read);

// A colour of an effect file, four numbers r g b a from 0 to 1.
uint32_t ReadEffectColor(ParconCursor& values);

// Switches culling off for a double-sided draw unless the cached state says it is off already.
void TurnCullingOff();

// The axis a cross-section about the link direction d is spread from: the preferred one, or another when
// d runs along it (which would leave the section without a side).
Vector3 SectionReference(const Vector3& d, const Vector3& preferred);
