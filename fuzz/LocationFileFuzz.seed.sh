#!/bin/sh
# Writes the seed corpus of fuzz_LocationFileFuzz: location files the location-object tests save, whole and as new locations.
# Usage: fuzz/LocationFileFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_location_objects exec sh "$(dirname "$0")/seed-from-tests.sh" LocationFileFuzz "$@"
