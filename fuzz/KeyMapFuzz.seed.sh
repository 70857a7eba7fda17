#!/bin/sh
# Writes the seed corpus of fuzz_KeyMapFuzz. Usage: fuzz/KeyMapFuzz.seed.sh [corpus folder]
exec sh "$(dirname "$0")/seed-from-tests.sh" KeyMapFuzz "$@"
