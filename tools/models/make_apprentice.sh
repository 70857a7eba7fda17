#!/usr/bin/env bash
# Builds the apprentice's generator and writes data/models/apprentice again; ImageMagick paints its
# texture, four flat strips: skin, tunic, trousers and the leather of the apron and boots.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root}/data/models/apprentice"  # or under the root given
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
c++ -std=c++20 -O2 -o "$work/apprentice" "$root/tools/models/Apprentice.cpp" $(pkg-config --cflags --libs cal3d)
mkdir -p "$out"
"$work/apprentice" "$out"
convert -size 16x64 'xc:#d9a47a' 'xc:#3d5a8a' 'xc:#4a3b2c' 'xc:#7a4a22' +append \
    -depth 8 -type TrueColor -compress None "$out/apprentice.tga"
echo "wrote $out"
