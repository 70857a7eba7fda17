#pragma once
// What the sound code needs from the game above it, filled in by the shell at start-up. Each hook may
// be null: the sound code then does without (no listening point: placed samples keep their volume
// and pan).

#include "base/Math3D.h"

struct SoundHooks {
    // The listening point (the focus point of the current location's camera) and the camera's view
    // direction; false while no location is current.
    bool (*listener)(Vector3* point, Vector3* direction) = nullptr;
};

extern SoundHooks soundHooks;
