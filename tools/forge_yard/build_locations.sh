#!/usr/bin/env bash
# Runs the engine on tools/forge_yard/build.lua to bake and save the forge yard and the path into
# data/locations (after tools/forge_yard/make_forge_yard.py wrote their sources). Headless: SDL's
# offscreen video on Mesa, no sound.
set -euo pipefail
source "$(dirname "$0")/../bake_locations.sh"
bake 'tools\forge_yard\build.lua' forge_yard forge_path
