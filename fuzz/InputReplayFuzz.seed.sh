#!/bin/sh
# Writes the seed corpus of fuzz_InputReplayFuzz. Usage: fuzz/InputReplayFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_platform_input exec sh "$(dirname "$0")/seed-from-tests.sh" InputReplayFuzz "$@"
