#!/bin/sh
# Writes the seed corpus of fuzz_AreaTriggerFuzz: the trigger lists and walks the trigger tests check.
# Usage: fuzz/AreaTriggerFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_location_objects exec sh "$(dirname "$0")/seed-from-tests.sh" AreaTriggerFuzz "$@"
