#!/bin/sh
# Writes the seed corpus of fuzz_Utf8Fuzz: plain, multi-byte, broken and over-long sequences.
set -e
dir=${1:-"$(dirname "$0")/corpus/Utf8Fuzz"}
mkdir -p "$dir"
printf 'plain ascii text' > "$dir/ascii"
printf '\101\303\251\342\202\254' > "$dir/two-and-three-byte"
printf '\342\202\170' > "$dir/broken"
printf '\360\237\230\200' > "$dir/four-byte"
printf '\370\210\200\200\200\277' > "$dir/five-byte-and-lone"
printf '\303' > "$dir/cut-off"
