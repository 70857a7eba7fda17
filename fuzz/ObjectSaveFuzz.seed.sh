#!/bin/sh
# Writes the seed corpus of fuzz_ObjectSaveFuzz. Usage: fuzz/ObjectSaveFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_objects exec sh "$(dirname "$0")/seed-from-tests.sh" ObjectSaveFuzz "$@"
