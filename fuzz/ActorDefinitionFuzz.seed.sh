#!/bin/sh
# Writes the seed corpus of fuzz_ActorDefinitionFuzz. Usage: fuzz/ActorDefinitionFuzz.seed.sh [corpus folder]
VELT_SEED_TESTS=test_actors exec sh "$(dirname "$0")/seed-from-tests.sh" ActorDefinitionFuzz "$@"
