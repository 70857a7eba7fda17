#!/bin/sh
# Writes the seed corpus of fuzz_ActorStateFuzz. Usage: fuzz/ActorStateFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_items exec sh "$(dirname "$0")/seed-from-tests.sh" ActorStateFuzz "$@"
