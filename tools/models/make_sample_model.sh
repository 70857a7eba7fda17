#!/usr/bin/env bash
# Builds the sample-model generator and writes data/models/tail again (what scripts/setup.sh installs is
# all it needs: a C++ compiler and the animation library).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/data/models/tail"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
c++ -std=c++20 -O2 -o "$work/sample_model" "$root/tools/models/SampleModel.cpp" $(pkg-config --cflags --libs cal3d)
mkdir -p "$out"
"$work/sample_model" "$out"
echo "wrote $out"
