#!/bin/sh
# Writes the seed corpus of fuzz_JpegFuzz: the JPEG files the graphics tests make and check.
# Usage: fuzz/JpegFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_graphics exec sh "$(dirname "$0")/seed-from-tests.sh" JpegFuzz "$@"
