#!/bin/sh
# Writes the seed corpus of fuzz_HeldGroupFuzz: the group files the location-object tests save and check (the
# seeds of fuzz_GroupFileFuzz). Usage: fuzz/HeldGroupFuzz.seed.sh [corpus folder]
root=$(cd "$(dirname "$0")/.." && pwd)
VELT_SEED_TESTS=test_location_objects exec sh "$(dirname "$0")/seed-from-tests.sh" GroupFileFuzz \
  "${1:-$root/fuzz/corpus/HeldGroupFuzz}"
