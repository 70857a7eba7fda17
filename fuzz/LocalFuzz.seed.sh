#!/bin/sh
# Writes the seed corpus of fuzz_LocalFuzz. Usage: fuzz/LocalFuzz.seed.sh [corpus folder]
exec sh "$(dirname "$0")/seed-from-tests.sh" LocalFuzz "$@"
