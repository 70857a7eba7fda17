#!/bin/sh
# Writes the seed corpus of fuzz_AreaBlockFuzz from the inputs the collision tests make and check.
# Usage: fuzz/AreaBlockFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_collision exec sh "$(dirname "$0")/seed-from-tests.sh" AreaBlockFuzz "$@"
