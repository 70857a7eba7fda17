#!/bin/sh
# Writes the seed corpus of fuzz_GuiFileFuzz. Usage: fuzz/GuiFileFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_gui exec sh "$(dirname "$0")/seed-from-tests.sh" GuiFileFuzz "$@"
