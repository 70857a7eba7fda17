#!/usr/bin/env bash
# Runs the engine on tools/forge_quarry/build.lua to bake and save the flooded quarry into data/locations
# (after tools/forge_quarry/make_forge_quarry.py wrote its sources). Headless: SDL's offscreen video on
# Mesa, no sound.
set -euo pipefail
source "$(dirname "$0")/../bake_locations.sh"
bake 'tools\forge_quarry\build.lua' forge_quarry
