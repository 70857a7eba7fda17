#!/usr/bin/env bash
# Configures and builds the engine into build/ (every program lands in build/bin/).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DVELT_WERROR="${VELT_WERROR:-ON}" >/dev/null
cmake --build build "$@"
