#!/bin/sh
# Writes the seed corpus of fuzz_ObjectDefinitionFuzz. Usage: fuzz/ObjectDefinitionFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_objects exec sh "$(dirname "$0")/seed-from-tests.sh" ObjectDefinitionFuzz "$@"
