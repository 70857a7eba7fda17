#!/bin/sh
# Writes the seed corpus of fuzz_LocalFuzz: the seeds its test checks, then the sample game's texts in each
# language (its errors' file, a NUL, its strings file). Usage: fuzz/LocalFuzz.seed.sh [corpus folder]
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/fuzz/corpus/LocalFuzz}"
sh "$root/fuzz/seed-from-tests.sh" LocalFuzz "$dir"
for lang in "" pl/; do
    { cat "$root/data/local/${lang}strings_errors.txt"; printf '\0'; cat "$root/data/local/${lang}strings.txt"; } \
        >"$dir/sample_game_${lang%/}strings.txt"
done
