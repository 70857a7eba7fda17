#include "actors/ActorMotion.h"

#include "foundation/Random.h"

void ActorMotion::DrawBoreDelay() {
    if (boreEnabled) boreDelay = RandomFloat(0.75f * boreFreq, 1.25f * boreFreq) + RandomFloat(0, 1.5f);
}
