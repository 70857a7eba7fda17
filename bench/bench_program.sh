# What the sample game's benchmark scripts share; each sources it after `set -euo pipefail`:
#     source "$(dirname "$0")/bench_program.sh"
# It sets root (the repository), program (build/bin/veltrane, which must be built) and run (a scratch folder,
# removed when the script exits, with the repository's data/ linked in: the runs start there), and runs the
# program headless unless told otherwise (SDL's offscreen video on Mesa, no sound device).
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$root/build/bin/veltrane"
[ -x "$program" ] || { echo "build $program first (bash scripts/build.sh --target veltrane)" >&2; exit 1; }
run="$(mktemp -d)"
trap 'rm -rf "$run"' EXIT
ln -s "$root/data" "$run/data"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
