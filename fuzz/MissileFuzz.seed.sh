#!/bin/sh
# Writes the seed corpus of fuzz_MissileFuzz. Usage: fuzz/MissileFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_items exec sh "$(dirname "$0")/seed-from-tests.sh" MissileFuzz "$@"
