#!/usr/bin/env bash
# Writes the seed corpus of fuzz_ParconFuzz into fuzz/corpus/ParconFuzz/. Usage: fuzz/ParconFuzz.seed.sh [build dir]
exec "$(dirname "$0")/seed-from-tests.sh" ParconFuzz "$@"
