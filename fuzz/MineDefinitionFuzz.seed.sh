#!/bin/sh
# Writes the seed corpus of fuzz_MineDefinitionFuzz. Usage: fuzz/MineDefinitionFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_actors exec sh "$(dirname "$0")/seed-from-tests.sh" MineDefinitionFuzz "$@"
