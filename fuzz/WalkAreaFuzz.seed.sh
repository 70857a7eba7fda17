#!/bin/sh
# Writes the seed corpus of fuzz_WalkAreaFuzz: a few grids in the target's byte layout (sides, height factor,
# vertex heights, water, a bridge run, developer objects, linking) followed by walkers, paths and steps.
# Usage: fuzz/WalkAreaFuzz.seed.sh [corpus folder, default fuzz/corpus/WalkAreaFuzz]
set -e
dir=${1:-"$(dirname "$0")/corpus/WalkAreaFuzz"}
mkdir -p "$dir"
zeros() { i=0; while [ "$i" -lt "$1" ]; do printf '\000'; i=$((i + 1)); done; }
ops='\004\004\000\200\200\200\004\004\001\100\200\140\005\000\300\200\200\010\006\000\010\014\006\001\020\014\000\001\001\010\000\002\002\002\002\003\006\006\006\006\001\001'
# 5 x 3 flat grid, a wall vertex, a bridge over three squares, a teleport at the origin, linked.
{ printf '\004\002\000'; zeros 8; printf '\360'; zeros 15; zeros 15; printf '\200\220\200\003\001\001\001\001\001\001'
  printf '\001\001\200\200\200\001\000'; printf "$ops"; } > "$dir/bridge-teleport"
# 12 x 12 hills with water, no bridge, two dev points, unlinked then rebuilt linked.
{ printf '\013\013\040'; i=0; while [ "$i" -lt 169 ]; do printf "\\$(printf '%03o' $(((i * 37) % 64)))"; i=$((i + 1)); done
  zeros 144; printf '\200\200\200\000\000\000\002\000\100\100\100\001\300\300\300\000\001'; printf "$ops"; } > "$dir/hills-water"
# A single square, every operation on it.
{ printf '\000\000\000\000\000\000\000\001\000\200\200\200\000\000\000\000\001\000'; printf "$ops"; } > "$dir/one-square"
