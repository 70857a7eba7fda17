#!/usr/bin/env bash
# The sample game's fight at 1024 x 768 on the machine's OpenGL (Mesa's llvmpipe when headless), side by side
# with the forge yard's walk of bench/forge_yard.sh in the same run: frames per second over a fixed number of
# frames after a warm-up, and the peak resident memory of the whole program, then the fight's figures as a
# share of the yard's. The fight is played as a player would: the game starts from the title by a replayed
# key, the apprentice goes through the gate to the path, where the ash hound hears it and closes in, and a
# replayed click on the hound every half second strikes it, bare-handed so that the fight lasts (the input
# travels through "-replay" and the window's event queue). Without the hound in the game data the path's run
# is measured alone, and said so.
# Not run by CI. Usage: bash bench/forge_fight.sh [frames] (default 600); build/bin/veltrane must exist.
set -euo pipefail
source "$(dirname "$0")/bench_program.sh"
frames="${1:-600}"
warmup=60

yard="$(bash "$root/bench/forge_yard.sh" "$frames")"
yard="$(grep -m1 'all cores' <<<"$yard")"

printf '# the title prompt is up after two seconds: the menu, a new game, the intro skipped\n2.5 key enter\n0.5 key enter\n0.5 key enter\n' > "$run/input.txt"
cat > "$run/bench.lua" <<LUA
dofile("data\\\\lua_scripts\\\\_main.lua")
drawn = 0
gameRender = Render
function Input(line)
    appendto("input.txt")
    write(line .. "\n")
    writeto()
end
function Render()
    gameRender()
    if game.mode ~= "yard" then
        return
    end
    drawn = drawn + 1
    if not sendAt then
        -- The yard settles for a second first: a teleport asked for while the new game still comes in is
        -- not taken.
        sendAt = currentTime + 1
        return
    end
    if TrnName() ~= "forge_path" then
        if currentTime >= sendAt then
            -- Through the gate's teleport (the yard's fifth developer object) onto the path, its destination
            -- chosen as a player does in its menu; asked again every few seconds until taken.
            sendAt = currentTime + 5
            TeleportDest(5, nil, "data\\\\locations\\\\forge_path.trn")
            TeleportStart(5, nil, "apprentice")
        end
        return
    end
    if not onPath then
        onPath = drawn
    end
    if hound and currentTime >= (struckAt or 0) + 0.5 then
        struckAt = currentTime
        local p = go("hound", "pos")
        local s = MapWorldToScreen({x = p.x, y = p.y + 30, z = p.z})
        if s.x > 0 and s.x < ScreenWidth() and s.y > 0 and s.y < ScreenHeight() then
            Input(format("0 click left %d %d", s.x, s.y))
        end
    end
    if not startedAt and drawn >= onPath + $warmup then
        startedAt = currentTime
        startedFrame = drawn
    elseif startedAt and drawn == startedFrame + $frames then
        writeto("bench.txt")
        write(format("%d %.4f\n", $frames, currentTime - startedAt))
        writeto()
        Exit()
    end
end
LUA
if [ -f "$root/data/objects/hound.enemy" ]; then
  sed -i 's/^drawn = 0$/drawn = 0\nhound = 1/' "$run/bench.lua"
  scene="the fight on the path"
else
  scene="the path (no hound in the game data yet)"
fi
cd "$run"
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
/usr/bin/time -f "%M" -o "$run/peak.txt" "$program" -window -size 1024 768 -luamain bench.lua -replay input.txt \
  2>"$run/log.txt" || true
if [ ! -s "$run/bench.txt" ]; then
  echo "the fight's run did not finish; its log:" >&2
  tail -20 "$run/log.txt" >&2
  exit 1
fi
read -r counted seconds < "$run/bench.txt"
echo "$yard"
yardFps="$(sed -n 's/.* = \([0-9.]*\) frames per second.*/\1/p' <<<"$yard")"
yardMb="$(sed -n 's/.*peak resident memory \([0-9.]*\) MB.*/\1/p' <<<"$yard")"
awk -v n="$counted" -v s="$seconds" -v kb="$(tail -1 "$run/peak.txt")" -v scene="$scene" -v yfps="$yardFps" \
    -v ymb="$yardMb" 'BEGIN {
  fps = n / s; mb = kb / 1024
  printf "%s 1024x768 (all cores): %d frames in %.2f s = %.1f frames per second (%.2f ms a frame), peak resident memory %.1f MB\n",
         scene, n, s, fps, 1000 * s / n, mb
  if (yfps > 0 && ymb > 0)
    printf "against the yard: %.2f of its frame rate, %.2f of its memory\n", fps / yfps, mb / ymb
}'
grep -E 'Could not open|Input replay:' "$run/log.txt" | sort | uniq -c | head -5 >&2 || true
