#!/bin/sh
# Writes the seed corpus of fuzz_DevObjectFuzz: the dev-model entries of every kind the dev-object tests read.
# Usage: fuzz/DevObjectFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_location_objects exec sh "$(dirname "$0")/seed-from-tests.sh" DevObjectFuzz "$@"
