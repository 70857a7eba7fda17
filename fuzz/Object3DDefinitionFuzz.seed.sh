#!/bin/sh
# Writes the seed corpus of fuzz_Object3DDefinitionFuzz. Usage: fuzz/Object3DDefinitionFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_objects exec sh "$(dirname "$0")/seed-from-tests.sh" Object3DDefinitionFuzz "$@"
