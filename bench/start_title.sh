#!/usr/bin/env bash
# Program start to the sample game's first title frame at 1024 x 768 on the machine's OpenGL (Mesa's
# llvmpipe when headless), beside its floor in the same run: the same program opening the same window and
# drawing one frame with no game scripts. Each run ends right after its first frame (its shutdown
# included in the times). Runs alternate, so that a busy machine weighs on both alike; medians of the wall
# time, of the processor time (user and system, all threads) and of the peak resident memory.
# Given a second program (an older build), it is measured the same way in the same run, for a
# before/after comparison. Not run by CI.
# Usage: bash bench/start_title.sh [runs] [other-program] (default 7 runs); build/bin/veltrane must exist.
# CORES="6,7" pins every run to those cores (taskset).
set -euo pipefail
source "$(dirname "$0")/bench_program.sh"
runs="${1:-7}"
other="${2:-}"

cat > "$run/title.lua" <<'LUA'
dofile("data\\lua_scripts\\_main.lua")
gameRender = Render
function Render()
    gameRender()
    Exit()
end
LUA
cat > "$run/floor.lua" <<'LUA'
function Update()
end
function Render()
    Exit()
end
LUA
cd "$run"
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
pin=()
[ -n "${CORES:-}" ] && pin=(taskset -c "$CORES")

# One run: "wall cpu peak-kB" appended to the named figures file.
measure() {
  local name="$1" binary="$2" script="$3"
  "${pin[@]}" /usr/bin/time -f "%e %U %S %M" -o "$run/time.txt" "$binary" -window -size 1024 768 -luamain "$script" \
    >/dev/null 2>"$run/log.txt" || true
  awk '{ printf "%s %.3f %d\n", $1, $2 + $3, $4 }' "$run/time.txt" >> "$run/$name.txt"
}

names=(title floor)
[ -n "$other" ] && names+=(other-title other-floor)
for ((i = 0; i < runs; ++i)); do
  measure title "$program" title.lua
  measure floor "$program" floor.lua
  if [ -n "$other" ]; then
    measure other-title "$other" title.lua
    measure other-floor "$other" floor.lua
  fi
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for name in "${names[@]}"; do
  wall="$(cut -d' ' -f1 "$run/$name.txt" | median)"
  cpu="$(cut -d' ' -f2 "$run/$name.txt" | median)"
  kb="$(cut -d' ' -f3 "$run/$name.txt" | median)"
  eval "wall_${name//-/_}=$wall cpu_${name//-/_}=$cpu"
  awk -v n="$name" -v w="$wall" -v c="$cpu" -v kb="$kb" -v r="$runs" 'BEGIN {
    printf "%-12s median of %d: %.2f s wall, %.2f s processor, peak resident memory %.1f MB\n", n, r, w, c, kb / 1024 }'
done
awk -v w="$wall_title" -v f="$wall_floor" -v c="$cpu_title" -v cf="$cpu_floor" 'BEGIN {
  printf "title over its floor: %.2f wall, %.2f processor\n", w / f, c / cf }'
if [ -n "$other" ]; then
  awk -v w="$wall_title" -v o="$wall_other_title" -v c="$cpu_title" -v oc="$cpu_other_title" 'BEGIN {
    printf "title against the other program: %.2f wall, %.2f processor\n", w / o, c / oc }'
fi
