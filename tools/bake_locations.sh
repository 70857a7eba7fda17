# What the sample's bake scripts share; each sources it after `set -euo pipefail`, then names its build
# script and the locations it saves:
#     source "$(dirname "$0")/../bake_locations.sh"
#     bake 'tools\forge_quarry\build.lua' forge_quarry
# bake runs the engine (VELTRANE, or build/bin/veltrane) headless on the build script (SDL's offscreen video
# on Mesa, no sound, a configuration and data home of its own), which bakes the locations from the sources
# their generator wrote and saves them into data/locations.
root="$(cd "$(dirname "$0")/../.." && pwd)"
program="${VELTRANE:-$root/build/bin/veltrane}"
bake_home=""
trap '[ -z "$bake_home" ] || rm -rf "$bake_home"' EXIT

bake() {
  local script="$1" name
  shift
  cd "$root"
  # A save keeps the file it replaces as _old.*: the committed files are the engine's output alone.
  for name in "$@"; do
    rm -f data/locations/"$name".{trn,col,area,dyn} data/locations/"$name"_image.tga
  done
  rm -f data/locations/_old.*
  bake_home="$(mktemp -d)"
  XDG_CONFIG_HOME="$bake_home" XDG_DATA_HOME="$bake_home" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LC_ALL=C \
      "$program" -window -size 1024 768 -luamain "$script"
  rm -f data/locations/_old.*
  # Clicking the ground walks the apprentice: the walk area's last byte holds that switch, which only the
  # editor sets, so it is set here in every location.
  for name in "$@"; do
    python3 -c 'import sys; p = sys.argv[1]; b = bytearray(open(p, "rb").read()); b[-1] = 1; open(p, "wb").write(b)' \
        data/locations/"$name".area
    echo "wrote $root/data/locations/$name.*"
  done
}
