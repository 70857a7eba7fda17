#!/bin/sh
# Writes the seed corpus of fuzz_StandardCameraFileFuzz: the standard-camera files the graphics tests read.
# Usage: fuzz/StandardCameraFileFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_graphics exec sh "$(dirname "$0")/seed-from-tests.sh" StandardCameraFileFuzz "$@"
