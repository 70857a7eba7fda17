#!/usr/bin/env bash
# Builds the items' generator and writes data/models/items again (or under the root given); ImageMagick
# paints their shared texture, sixteen flat strips in the order of Items.cpp's Strip (the last seven spare).
source "$(dirname "$0")/figure.sh"
build_figure Items items "$@"
strips=('#7a4a22' '#8a6238' '#4a4c52' '#e8e6e0' '#c02a22' '#c8a040' '#50b0ff' '#e0c030' '#2a2a2e')
for _ in 1 2 3 4 5 6 7; do strips+=('#808080'); done
convert -size 4x16 "${strips[@]/#/xc:}" +append -depth 8 -type TrueColor -compress None "$out/items.tga"
echo "wrote $out"
