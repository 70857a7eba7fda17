#!/bin/sh
# Writes the seed corpus of fuzz_CameraPathFuzz: the camera paths the graphics tests read.
# Usage: fuzz/CameraPathFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_graphics exec sh "$(dirname "$0")/seed-from-tests.sh" CameraPathFuzz "$@"
