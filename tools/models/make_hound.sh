#!/usr/bin/env bash
# Builds the hound's generator and writes data/models/hound again; ImageMagick paints its texture, four flat
# strips: the ash-grey fur, the darker fur of back and paws, the ember eyes and the mouth.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root}/data/models/hound"  # or under the root given
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
c++ -std=c++20 -O2 -o "$work/hound" "$root/tools/models/Hound.cpp" $(pkg-config --cflags --libs cal3d)
mkdir -p "$out"
"$work/hound" "$out"
convert -size 16x64 'xc:#6e6864' 'xc:#3a3634' 'xc:#ff7a1e' 'xc:#8a2a22' +append \
    -depth 8 -type TrueColor -compress None "$out/hound.tga"
echo "wrote $out"
