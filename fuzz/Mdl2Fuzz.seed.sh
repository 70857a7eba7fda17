#!/bin/sh
# Writes the seed corpus of fuzz_Mdl2Fuzz: the inputs the models tests make and check.
# Usage: fuzz/Mdl2Fuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_models exec sh "$(dirname "$0")/seed-from-tests.sh" Mdl2Fuzz "$@"
