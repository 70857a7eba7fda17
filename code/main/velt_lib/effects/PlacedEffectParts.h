#pragma once
// The effect parts placed location objects own through the objects' interfaces: a point light (over
// AttachedLight) and a particle system updated and drawn by its owner, never registered for the scripts.
// The placed location objects make their lights directly; the shell hands the particle maker to
// objectEffectHooks (newParticles): without it, as in tests that read definitions alone, no particles are made.

#include "base/Math3D.h"

class ObjectLight;
class ObjectParticles;

ObjectLight* NewPlacedLight();
// A system from the generator file (fatal when missing) at the position, emitting for ever along the
// direction with the texture; every generator's gravity set, the first one bouncing when asked.
ObjectParticles* NewPlacedParticles(const char* generatorFile, const Vector3& position, const Vector3& direction,
                                    const char* textureName, float gravity, bool bounce);

class ParticleSystem;
// The system behind particles NewPlacedParticles made; null for any other.
ParticleSystem* PlacedParticlesSystem(ObjectParticles* particles);
