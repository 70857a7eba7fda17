#!/bin/sh
# Writes the seed corpus of fuzz_BakedLightFuzz: the inputs the models tests make and check.
# Usage: fuzz/BakedLightFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_models exec sh "$(dirname "$0")/seed-from-tests.sh" BakedLightFuzz "$@"
