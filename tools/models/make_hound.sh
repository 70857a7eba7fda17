#!/usr/bin/env bash
# Builds the hound's generator and writes data/models/hound again (or under the root given); ImageMagick
# paints its texture, four flat strips: the ash-grey fur, the darker fur of back and paws, the ember eyes
# and the mouth.
source "$(dirname "$0")/figure.sh"
build_figure Hound hound "$@"
convert -size 16x64 'xc:#6e6864' 'xc:#3a3634' 'xc:#ff7a1e' 'xc:#8a2a22' +append \
    -depth 8 -type TrueColor -compress None "$out/hound.tga"
echo "wrote $out"
