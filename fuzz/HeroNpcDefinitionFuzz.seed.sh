#!/bin/sh
# Writes the seed corpus of fuzz_HeroNpcDefinitionFuzz. Usage: fuzz/HeroNpcDefinitionFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_gui exec sh "$(dirname "$0")/seed-from-tests.sh" HeroNpcDefinitionFuzz "$@"
