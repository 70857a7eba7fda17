#!/bin/sh
# Seeds for fuzz_Lua4LibFuzz: every library function once with a few arguments, and a few runs of them.
# Each statement is four bytes or more: shape, function, argument count, argument values.
set -e
out=${1:-"$(dirname "$0")/corpus/Lua4LibFuzz"}
mkdir -p "$out"
f=0
while [ $f -lt 49 ]; do
    printf "$(printf '\\%03o\\%03o\\%03o\\%03o\\%03o\\%03o' 0 $f 3 $((f * 7 % 89)) $((f * 13 % 89)) $((f * 3 % 89)))" \
        >"$out/call-$f"
    printf "$(printf '\\%03o\\%03o\\%03o\\%03o\\%03o' 1 $f 2 $((f % 89)) $((f * 5 % 89)))" >"$out/direct-$f"
    f=$((f + 1))
done
