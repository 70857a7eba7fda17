#!/usr/bin/env bash
# Builds the sample-model generator and writes data/models/tail again (or under the root given); what
# scripts/setup.sh installs is all it needs: a C++ compiler and the animation library.
source "$(dirname "$0")/figure.sh"
build_figure SampleModel tail "$@"
echo "wrote $out"
