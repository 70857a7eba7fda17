#!/bin/sh
# Writes the seed corpus of fuzz_VideoFileFuzz: small AVI files the video tests make and check.
# Usage: fuzz/VideoFileFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_platform_video exec sh "$(dirname "$0")/seed-from-tests.sh" VideoFileFuzz "$@"
