#pragma once
// An actor's fight in progress: the next target and the aimed one, the aim tag and time, the dodge decided
// for the coming hit, the volley's shots and their fire effects, the hits it takes no notice of, and how
// others may treat it.

#include <cstdint>
#include <vector>

#include "objects/Object.h"

class Fx;

struct ActorCombat {
    GameObjectId nextTarget;
    GameObjectId aimTarget;
    float aimTime = 0;
    uint32_t atAng = 0;      // aim tag (four characters)
    int32_t dodgeState = 0;  // 0 undecided, 1 hit, 2 avoided
    int32_t shotCount = 0;
    float attackFactor = 1.0f;
    int8_t noGetHitLeft = 0;
    uint8_t noGetHit = 0;
    // Kept for the callers of the first form.
    uint8_t hostile = 0;
    uint8_t attackable = 1;
    std::vector<Fx*> attackFx;  // the shots' fire effects, moved with the muzzle while the attack lasts
    // Read by every update: last, beside the weapons that start the equipment after it.
    float shotTime = 0;
};
