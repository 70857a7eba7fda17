#!/usr/bin/env bash
# The sample game in the forge yard at 1024 x 768 on the machine's OpenGL (Mesa's llvmpipe when headless):
# frames per second over a fixed route after a warm-up, and the peak resident memory of the whole program;
# then the same pinned to two cores. The scripts have no walk of their own for a figure yet (a click walks
# it), so the route moves the apprentice from point to point of the walk area, past the pond and the forge,
# a step every frame, the camera following as it does a walk. The main thread's own CPU time a frame (the
# engine, and the driver's work on that thread, without llvmpipe's drawing threads) comes from its schedstat.
# Not run by CI. Usage: bash bench/forge_yard.sh [frames] (default 600); build/bin/veltrane must exist.
# VELT_YARD_CORES names the two cores of the pinned run (default 0,1); VELT_YARD_PINNED_ONLY=1 skips the run
# on all cores.
set -euo pipefail
source "$(dirname "$0")/bench_program.sh"
frames="${1:-600}"
warmup=60
pinned="${VELT_YARD_CORES:-0,1}"

cat > "$run/bench.lua" <<LUA
dofile("data\\\\lua_scripts\\\\_main.lua")
-- The route: from the gate past the pond's north shore, round the fence's south end, up the ramp to the
-- forge's door and back.
route = {{x = -1000, z = -200}, {x = -640, z = -160}, {x = -300, z = -200}, {x = 0, z = -200},
         {x = 0, z = 160}, {x = 400, z = 300}, {x = 400, z = 460}, {x = 0, z = 160}, {x = -1000, z = -200}}
drawn = 0
gameRender = Render
-- Nanoseconds this thread has run.
function ThreadCpu()
    readfrom("/proc/thread-self/schedstat")
    local ns = read("*n")
    readfrom()
    return ns or 0
end
function Along(t)
    local n = getn(route) - 1
    local i = min(n, floor(t * n) + 1)
    local f = t * n - (i - 1)
    local a, b = route[i], route[i + 1]
    return {x = a.x + (b.x - a.x) * f, y = 0, z = a.z + (b.z - a.z) * f}
end
function Render()
    gameRender()
    drawn = drawn + 1
    if drawn == 2 then
        TitleBegin()
    elseif game.mode == "yard" then
        go("apprentice", "place", Along(mod(drawn, $frames) / $frames))
        if not startedAt and drawn >= $warmup then
            startedAt = currentTime
            startedFrame = drawn
            startedCpu = ThreadCpu()
        elseif startedAt and drawn == startedFrame + $frames then
            writeto("bench.txt")
            write(format("%d %.4f %.0f\n", $frames, currentTime - startedAt, ThreadCpu() - startedCpu))
            writeto()
            Exit()
        end
    end
end
LUA
cd "$run"
measure() {
  local label="$1"
  shift
  rm -f "$run/bench.txt"
  /usr/bin/time -f "%M" -o "$run/peak.txt" "$@" "$program" -window -size 1024 768 -luamain bench.lua 2>"$run/log.txt" || true
  if [ ! -s "$run/bench.txt" ]; then
    echo "the run ($label) did not finish; its log:" >&2
    tail -20 "$run/log.txt" >&2
    exit 1
  fi
  read -r counted seconds cpu < "$run/bench.txt"
  awk -v n="$counted" -v s="$seconds" -v ns="$cpu" -v kb="$(tail -1 "$run/peak.txt")" -v label="$label" 'BEGIN {
    printf "forge yard 1024x768 (%s): %d frames in %.2f s = %.1f frames per second (%.2f ms a frame, main thread %.2f ms CPU), peak resident memory %.1f MB\n",
           label, n, s, n / s, 1000 * s / n, ns / 1e6 / n, kb / 1024
  }'
}
[ "${VELT_YARD_PINNED_ONLY:-0}" = 1 ] || measure "all cores" env
measure "two cores ($pinned)" taskset -c "$pinned"
grep -m1 'SetDisplayMode' "$run/log.txt" || true
# llvmpipe draws with as many threads as LP_NUM_THREADS asks (unset: one for each processor the run may use,
# so two in the pinned run).
echo "llvmpipe threads: ${LP_NUM_THREADS:-unset (one for each processor the run may use: $(nproc) here, 2 pinned)}"
