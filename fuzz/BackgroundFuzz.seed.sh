#!/bin/sh
# Writes the seed corpus of fuzz_BackgroundFuzz: the ones the graphics tests load and check.
# Usage: fuzz/BackgroundFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_graphics exec sh "$(dirname "$0")/seed-from-tests.sh" BackgroundFuzz "$@"
