#!/bin/sh
# Seeds for fuzz_Lua4CompilerFuzz: the Lua 4.0 reference scripts. Run from the repository root.
set -e
out=fuzz/corpus/Lua4CompilerFuzz
mkdir -p "$out"
for f in ../shared/lua40/*.lua; do cp "$f" "$out/"; done
