#!/usr/bin/env bash
# Builds the apprentice's generator and writes data/models/apprentice again (or under the root given);
# ImageMagick paints its texture, four flat strips: skin, tunic, trousers and the leather of the apron and
# boots.
source "$(dirname "$0")/figure.sh"
build_figure Apprentice apprentice "$@"
convert -size 16x64 'xc:#d9a47a' 'xc:#3d5a8a' 'xc:#4a3b2c' 'xc:#7a4a22' +append \
    -depth 8 -type TrueColor -compress None "$out/apprentice.tga"
echo "wrote $out"
