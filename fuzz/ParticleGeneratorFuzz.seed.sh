#!/bin/sh
# Writes the seed corpus of fuzz_ParticleGeneratorFuzz. Usage: fuzz/ParticleGeneratorFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_effects exec sh "$(dirname "$0")/seed-from-tests.sh" ParticleGeneratorFuzz "$@"
