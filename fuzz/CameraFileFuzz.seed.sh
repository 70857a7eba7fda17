#!/bin/sh
# Writes the seed corpus of fuzz_CameraFileFuzz: the camera files the graphics tests read and check.
# Usage: fuzz/CameraFileFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_graphics exec sh "$(dirname "$0")/seed-from-tests.sh" CameraFileFuzz "$@"
