#!/bin/sh
# Writes the seed corpus of fuzz_TrailEffectFuzz: the inputs the effect tests read and check.
# Usage: fuzz/TrailEffectFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_effects exec sh "$(dirname "$0")/seed-from-tests.sh" TrailEffectFuzz "$@"
