#!/bin/sh
# Writes the seed corpus of fuzz_TileDataFuzz: the ones the graphics tests load and check.
# Usage: fuzz/TileDataFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_graphics exec sh "$(dirname "$0")/seed-from-tests.sh" TileDataFuzz "$@"
