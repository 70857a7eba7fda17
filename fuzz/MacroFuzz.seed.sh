#!/bin/sh
# Writes the seed corpus of fuzz_MacroFuzz: a macro file, a zero byte, then a script that calls its macros.
set -e
dir=${1:-"$(dirname "$0")/corpus/MacroFuzz"}
mkdir -p "$dir"
defs='function SWAP(a, b)\n  local t = !a\n  !a = !b !b = t\nendf\n-- comment\nfunction MARK(v)\nif !v !!= 1 then x = "!!" end\n\nendf\n'
printf "${defs}\0SWAP(x, y)\nMARK(f(a, b)) tail\nSWAP = 1\nSWAP(x,\n" > "$dir/calls"
printf '\357\273\277function A()\nendf\n\0\357\273\277A()\r\nA(,)\n' > "$dir/byte-order-marks"
printf 'function BAD(a,,b)\nendf\n\0BAD(1)\n' > "$dir/broken-header"
printf 'function OPEN(a)\nx(!a)\nfunction NEXT()\n\0OPEN("q""q")\nOPEN((1, 2)\n' > "$dir/unclosed"
