#!/bin/sh
# Writes the seed corpus of fuzz_FontFuzz: the font images the graphics tests make and check (each after
# the text-mode byte). Usage: fuzz/FontFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_graphics exec sh "$(dirname "$0")/seed-from-tests.sh" FontFuzz "$@"
