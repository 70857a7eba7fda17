#!/bin/sh
# Writes the seed corpus of fuzz_GuiFileFuzz: the seeds its test checks, then the sample game's window files.
# Usage: fuzz/GuiFileFuzz.seed.sh [corpus folder]
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/fuzz/corpus/GuiFileFuzz}"
VELT_SEED_TESTS=test_gui sh "$root/fuzz/seed-from-tests.sh" GuiFileFuzz "$dir"
for file in "$root"/data/gui/*.txt; do cp "$file" "$dir/sample_game_$(basename "$file")"; done
