#!/usr/bin/env bash
# Sets up, builds and runs the sample game from data/. Without a display it runs on SDL's offscreen
# driver until it is stopped (Ctrl+C or SIGTERM). Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh --target veltrane
exec ./build/bin/veltrane "$@"
