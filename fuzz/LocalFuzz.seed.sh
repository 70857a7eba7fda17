#!/usr/bin/env bash
# Writes the seed corpus of fuzz_LocalFuzz into fuzz/corpus/LocalFuzz/ from the tests that check those seeds.
# Usage: fuzz/LocalFuzz.seed.sh [build dir, default build]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
ninja -C "$build" test_foundation >/dev/null
cd "$build"
VELT_FUZZ_CORPUS="$root/fuzz/corpus" ./bin/test_foundation --gtest_filter='LocalFuzzSeeds.*' --gtest_brief=1
