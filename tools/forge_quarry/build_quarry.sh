#!/usr/bin/env bash
# Runs the engine on tools/forge_quarry/build.lua to bake and save the flooded quarry into data/locations
# (after tools/forge_quarry/make_forge_quarry.py wrote its sources). Headless: SDL's offscreen video on
# Mesa, no sound.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
program="${VELTRANE:-$root/build/bin/veltrane}"
cd "$root"
# A save keeps the file it replaces as _old.*: the committed files are the engine's output alone.
rm -f data/locations/forge_quarry.{trn,col,area,dyn} data/locations/_old.* data/locations/forge_quarry_image.tga
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
XDG_CONFIG_HOME="$home" XDG_DATA_HOME="$home" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LC_ALL=C \
    "$program" -window -size 1024 768 -luamain 'tools\forge_quarry\build.lua'
rm -f data/locations/_old.*
# Clicking the ground walks the apprentice: the walk area's last byte holds that switch, which only the
# editor sets.
python3 -c 'import sys; p = sys.argv[1]; b = bytearray(open(p, "rb").read()); b[-1] = 1; open(p, "wb").write(b)' \
    data/locations/forge_quarry.area
echo "wrote $root/data/locations/forge_quarry.*"
