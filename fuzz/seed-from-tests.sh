#!/bin/sh
# Writes the seed corpus of a fuzz target by running the test that checks those seeds
# (<target>Seeds.*). Usage: fuzz/seed-from-tests.sh <target> [corpus folder, default fuzz/corpus/<target>];
# VELT_BUILD_DIR names the (non-fuzz) build tree, default build; VELT_SEED_TESTS the test program, default
# test_foundation.
set -e
target=$1
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${2:-"$root/fuzz/corpus/$target"}
build=${VELT_BUILD_DIR:-"$root/build"}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
cd "$build"
VELT_FUZZ_SEED_DIR="$dir" "./bin/${VELT_SEED_TESTS:-test_foundation}" --gtest_filter="${target}Seeds.*" --gtest_brief=1 >/dev/null
