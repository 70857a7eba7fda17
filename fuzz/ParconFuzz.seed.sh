#!/bin/sh
# Writes the seed corpus of fuzz_ParconFuzz. Usage: fuzz/ParconFuzz.seed.sh [corpus folder]
exec sh "$(dirname "$0")/seed-from-tests.sh" ParconFuzz "$@"
