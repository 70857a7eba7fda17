#!/usr/bin/env bash
# Writes the seed corpus of fuzz_LocalFuzz into fuzz/corpus/LocalFuzz/. Usage: fuzz/LocalFuzz.seed.sh [build dir]
exec "$(dirname "$0")/seed-from-tests.sh" LocalFuzz "$@"
