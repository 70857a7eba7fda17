#!/bin/sh
# Writes the seed corpus of fuzz_GroupFileFuzz: the group files the location-object tests save and check.
# Usage: fuzz/GroupFileFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_location_objects exec sh "$(dirname "$0")/seed-from-tests.sh" GroupFileFuzz "$@"
