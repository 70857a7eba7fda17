#pragma once
// What the sound code asks of the libraries above it. Only app/EngineHooks.cpp (InstallEngineHooks)
// fills these, at start-up; a test may fill one for its fixture. Each hook may be null: the sound code
// then does without (no listening point: placed samples keep their volume and pan).

#include "base/Math3D.h"

struct SoundHooks {
    // The listening point (the focus point of the current location's camera) and the camera's view
    // direction; false while no location is current. Filled by location once its camera exists.
    bool (*listener)(Vector3* point, Vector3* direction) = nullptr;
};
extern SoundHooks soundHooks;
