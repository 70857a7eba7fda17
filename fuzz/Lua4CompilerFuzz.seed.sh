#!/bin/sh
# Seeds for fuzz_Lua4CompilerFuzz: the Lua 4.0 reference scripts.
set -e
out=${1:-"$(dirname "$0")/corpus/Lua4CompilerFuzz"}
mkdir -p "$out"
for f in "$(dirname "$0")"/../../shared/lua40/*.lua; do cp "$f" "$out/"; done
