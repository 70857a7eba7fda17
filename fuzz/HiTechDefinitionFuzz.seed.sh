#!/bin/sh
# Writes the seed corpus of fuzz_HiTechDefinitionFuzz. Usage: fuzz/HiTechDefinitionFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_items exec sh "$(dirname "$0")/seed-from-tests.sh" HiTechDefinitionFuzz "$@"
