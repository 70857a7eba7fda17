#!/bin/sh
# Writes the seed corpus of fuzz_ChestMovingObjectFuzz. Usage: fuzz/ChestMovingObjectFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_objects exec sh "$(dirname "$0")/seed-from-tests.sh" ChestMovingObjectFuzz "$@"
