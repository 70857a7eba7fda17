#!/bin/sh
# Writes the seed corpus of fuzz_PakArchiveFuzz: the archives the tests build (deflated, stored, plain and
# scrambled names, names differing in case, data before the archive), checked readable on the way.
# Usage: fuzz/PakArchiveFuzz.seed.sh [corpus folder]; VELT_BUILD_DIR names the (non-fuzz) build tree.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/fuzz/corpus/PakArchiveFuzz"}
build=${VELT_BUILD_DIR:-"$root/build"}
VELT_FUZZ_SEED_DIR="$dir" "$build/bin/test_foundation" --gtest_filter=PakArchiveTest.FuzzSeedsAreReadableArchives
