#!/bin/sh
# Writes the seed corpus of fuzz_WavFuzz: the WAV files the audio tests make and check.
# Usage: fuzz/WavFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_audio exec sh "$(dirname "$0")/seed-from-tests.sh" WavFuzz "$@"
