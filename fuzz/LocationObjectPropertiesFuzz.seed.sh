#!/bin/sh
# Writes the seed corpus of fuzz_LocationObjectPropertiesFuzz: the property lists the location-object tests
# read and write back.
# Usage: fuzz/LocationObjectPropertiesFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_location_objects exec sh "$(dirname "$0")/seed-from-tests.sh" LocationObjectPropertiesFuzz "$@"
