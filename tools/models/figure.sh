# Sourced by the model scripts: build_figure SOURCE FOLDER [ROOT] compiles tools/models/SOURCE.cpp (a C++
# compiler and the animation library are all it needs) and runs it into ROOT/data/models/FOLDER (ROOT: the
# repository's, unless given), which it leaves in $out for the script to paint the texture into.
set -euo pipefail
build_figure() {
    local root
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
    out="${3:-$root}/data/models/$2"
    figure_work="$(mktemp -d)"
    trap 'rm -rf "$figure_work"' EXIT
    c++ -std=c++20 -O2 -o "$figure_work/generator" "$root/tools/models/$1.cpp" $(pkg-config --cflags --libs cal3d)
    mkdir -p "$out"
    "$figure_work/generator" "$out"
}
