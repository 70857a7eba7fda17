#!/usr/bin/env bash
# The sample game's title screen at 1024 x 768 on the machine's OpenGL (Mesa's llvmpipe when headless):
# frames per second over a fixed run after a warm-up, and the peak resident memory of the whole program.
# Not run by CI. Usage: bash bench/title_screen.sh [frames] (default 600); build/bin/veltrane must exist.
set -euo pipefail
source "$(dirname "$0")/bench_program.sh"
frames="${1:-600}"
warmup=60

# The game's own scripts, driven by a script that counts drawn frames and times them with the game clock.
cat > "$run/bench.lua" <<LUA
dofile("data\\\\lua_scripts\\\\_main.lua")
drawn = 0
gameRender = Render
function Render()
    gameRender()
    drawn = drawn + 1
    if drawn == $warmup then
        startedAt = currentTime
    elseif drawn == $warmup + $frames then
        writeto("bench.txt")
        write(format("%d %.4f\n", $frames, currentTime - startedAt))
        writeto()
        Exit()
    end
end
LUA
cd "$run"
/usr/bin/time -f "%M" -o "$run/peak.txt" "$program" -window -size 1024 768 -luamain bench.lua 2>"$run/log.txt" || true
if [ ! -s "$run/bench.txt" ]; then
  echo "the run did not finish; its log:" >&2
  tail -20 "$run/log.txt" >&2
  exit 1
fi
read -r counted seconds < "$run/bench.txt"
peak_kb=$(tail -1 "$run/peak.txt")
awk -v n="$counted" -v s="$seconds" -v kb="$peak_kb" -v gl="$(grep -m1 'SetDisplayMode' "$run/log.txt" || true)" 'BEGIN {
  printf "title screen 1024x768: %d frames in %.2f s = %.1f frames per second (%.2f ms a frame)\n", n, s, n / s, 1000 * s / n
  printf "peak resident memory: %.1f MB\n", kb / 1024
  if (gl != "") print gl
}'
