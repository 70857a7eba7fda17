#!/bin/sh
# Writes the seed corpus of fuzz_GameSettingsFuzz: the sample game's configuration files.
# Usage: fuzz/GameSettingsFuzz.seed.sh [corpus folder]
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/fuzz-corpus/GameSettingsFuzz}"
mkdir -p "$out"
cp "$root/data/config/config.txt" "$out/game_config.txt"
cp "$root/data/local/config.txt" "$out/local_config.txt"
