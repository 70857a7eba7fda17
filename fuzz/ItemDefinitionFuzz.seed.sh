#!/bin/sh
# Writes the seed corpus of fuzz_ItemDefinitionFuzz. Usage: fuzz/ItemDefinitionFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_items exec sh "$(dirname "$0")/seed-from-tests.sh" ItemDefinitionFuzz "$@"
