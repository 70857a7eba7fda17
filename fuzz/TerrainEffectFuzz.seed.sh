#!/bin/sh
# Writes the seed corpus of fuzz_TerrainEffectFuzz: the definitions the terrain-effect tests read and check.
# Usage: fuzz/TerrainEffectFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_location_objects_terrain_effects exec sh "$(dirname "$0")/seed-from-tests.sh" TerrainEffectFuzz "$@"
