#!/bin/sh
# Writes the seed corpus of fuzz_BridgeDefinitionFuzz: the definitions the bridge tests read and check.
# Usage: fuzz/BridgeDefinitionFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_location_objects exec sh "$(dirname "$0")/seed-from-tests.sh" BridgeDefinitionFuzz "$@"
