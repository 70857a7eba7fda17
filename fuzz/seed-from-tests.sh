#!/usr/bin/env bash
# Writes the seed corpus of a fuzz target into fuzz/corpus/<target>/ by running the foundation test that
# checks those seeds (<target>Seeds.*).
# Usage: fuzz/seed-from-tests.sh <target> [build dir, default build]
set -euo pipefail
target="$1"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${2:-$root/build}"
ninja -C "$build" test_foundation >/dev/null
cd "$build"
VELT_FUZZ_CORPUS="$root/fuzz/corpus" ./bin/test_foundation --gtest_filter="${target}Seeds.*" --gtest_brief=1
