#!/bin/sh
# Seeds for fuzz_Lua4CompilerFuzz: the Lua 4.0 reference cases of the tests (tests/lua4/cases), linked
# rather than copied where the corpus is the one beside this script.
set -e
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/corpus/Lua4CompilerFuzz"}
mkdir -p "$out"
for f in "$here"/../tests/lua4/cases/*.lua; do
    if [ -z "$1" ]; then
        ln -sf "../../../tests/lua4/cases/$(basename "$f")" "$out/"
    else
        cp "$f" "$out/"
    fi
done
