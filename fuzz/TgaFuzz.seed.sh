#!/bin/sh
# Writes the seed corpus of fuzz_TgaFuzz: the TGA files the graphics tests make and check.
# Usage: fuzz/TgaFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_graphics exec sh "$(dirname "$0")/seed-from-tests.sh" TgaFuzz "$@"
