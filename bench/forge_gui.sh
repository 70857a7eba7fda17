#!/usr/bin/env bash
# The sample game's windows at 1024 x 768 on the machine's OpenGL (Mesa's llvmpipe when headless), side by side
# in one run with the forge yard without windows: frames per second over a fixed count after a warm-up and the
# peak resident memory of the whole program, for each scene, on every core the script may use and pinned to
# two, and each scene's ratios to the yard. The scenes: the start menu over the title, the yard with the HUD,
# the hero's inventory and characteristics open with an item dragged out of the hand (replayed input: pressed
# on the hand's place, the mouse moved away), the smith's talk window (the apprentice walks up to him by
# replayed clicks), the save menu with a save's picture beside it (a save made first), and the yard with every
# window hidden (the game's own update and render).
# Not run by CI. Usage: bash bench/forge_gui.sh [frames] (default 300); build/bin/veltrane must exist.
# VELT_GUI_CORES names the two cores (default 2,3); VELT_GUI_ROUNDS the rounds over every scene (default 3),
# each scene's best frame rate and highest memory peak reported.
set -euo pipefail
source "$(dirname "$0")/bench_program.sh"
frames="${1:-300}"
rounds="${VELT_GUI_ROUNDS:-3}"
warmup=60
pinned="${VELT_GUI_CORES:-2,3}"

# One scene a run: SCENE picks it. Each waits until its scene stands, then counts frames.
cat > "$run/bench.lua" <<LUA
dofile("data\\\\lua_scripts\\\\_main.lua")
gameRender = Render
drawn = 0
-- The inventory's hand on the 1024 x 768 design screen, and where the item dragged out of it is held.
hand = {x = 762, y = 404}
held = {x = 520, y = 300}
function Input(line)
    appendto("input.txt")
    write(line .. "\\n")
    writeto()
end
function Scaled(p)
    return floor(p.x * ScreenWidth() / 1024), floor(p.y * ScreenHeight() / 768)
end
-- Toward the smith by clicks on the ground until he shows well inside the screen, then a click on him: the
-- apprentice walks up and talks.
function TalkToSmith()
    local p = go("smith", "pos")
    local s = MapWorldToScreen({x = p.x, y = p.y + 80, z = p.z})
    if s.x > 200 and s.x < ScreenWidth() - 200 and s.y > 150 and s.y < ScreenHeight() - 150 then
        if currentTime >= (talkAt or 0) + 2 then
            talkAt = currentTime
            Input(format("0 click left %d %d", s.x, s.y))
        end
        return
    end
    if currentTime >= (towardAt or 0) + 1 and not go("apprentice", "isMoving") then
        towardAt = currentTime
        local a = go("apprentice", "pos")
        local dx, dz = p.x - 160 - a.x, p.z - a.z
        local d = sqrt(dx * dx + dz * dz)
        local k = d > 320 and 320 / d or 1
        for n = 5, 1, -1 do
            local q = MapWorldToScreen({x = a.x + dx * k * n / 5, y = 0, z = a.z + dz * k * n / 5})
            if q.x > 24 and q.x < ScreenWidth() - 24 and q.y > 24 and q.y < ScreenHeight() - 24 then
                Input(format("0 click left %d %d", q.x, q.y))
                return
            end
        end
    end
end
function Ready()
    if scene == "menu" then
        if not GUIVisible("menu") then
            ShowStartMenu()
        end
        return 1
    end
    if game.mode == "title" and not begun then
        begun = 1
        TitleBegin()
    elseif game.mode == "intro" then
        IntroUpdate()
    elseif game.mode == "yard" then
        if scene == "yard" then
            -- The game's own update and render; only its windows stay hidden.
            HudKeep = NoHud
            GUIVisible("hud", 0)
            GUIVisible("hud_menu", 0)
            GUIVisible("hint", 0)
            return 1
        elseif scene == "hud" then
            return GUIVisible("hud")
        elseif scene == "inv" then
            if not opened and GUIVisible("hud") then
                opened = 1
                HeroGUIVis("inv", 1)
                HeroGUIVis("char", 1)
                local hx, hy = Scaled(hand)
                local mx, my = Scaled(held)
                Input(format("0.5 down left %d %d", hx, hy))
                Input(format("0.5 move %d %d", mx, my))
                draggedAt = currentTime + 2
            end
            return draggedAt and currentTime >= draggedAt
        elseif scene == "talk" then
            if GUIVisible("text_view") then
                return 1
            end
            if GUIVisible("hud") then
                TalkToSmith()
            end
        elseif scene == "saves" then
            if not saved and GUIVisible("hud") then
                saved = 1
                SaveGame("bench", SlotFile(1))
                ShowSaves("load")
                SavesOver("slot1", 1)
            end
            return menu.thumb
        end
    end
end
function NoHud()
end
function Render()
    gameRender()
    drawn = drawn + 1
    if not startedAt and Ready() then
        readyAt = readyAt or drawn
        if drawn >= readyAt + $warmup then
            startedAt = currentTime
            startedFrame = drawn
        end
    elseif startedAt and drawn == startedFrame + $frames then
        writeto("bench.txt")
        write(format("%d %.4f\n", $frames, currentTime - startedAt))
        writeto()
        Exit()
    end
end
LUA
cd "$run"
mkdir -p config/veltrane
printf '[Software\\Corvane\\Veltrane]\nScrWidth=dword:1024\nScrHeight=dword:768\nScrBitDepth=dword:32\n' \
  > config/veltrane/settings
export XDG_CONFIG_HOME="$run/config" XDG_DATA_HOME="$run/home"
declare -A fps mb
# measure SCENE CORES: one run of the scene on those cores ("" for every core the script may use); the key
# SCENE/CORES keeps the best frame rate and the highest memory peak of the rounds.
measure() {
  local scene="$1" cores="$2" key="$1/$2"
  rm -rf "$run/bench.txt" "$run/save"
  : > "$run/input.txt"
  printf 'scene = "%s"\n' "$scene" > "$run/scene.lua"
  cat "$run/scene.lua" "$run/bench.lua" > "$run/run.lua"
  local pin=()
  [ -n "$cores" ] && pin=(taskset -c "$cores")
  /usr/bin/time -f "%M" -o "$run/peak.txt" "${pin[@]}" "$program" -window -size 1024 768 -luamain run.lua \
    -replay input.txt 2>"$run/log.txt" || true
  if [ ! -s "$run/bench.txt" ]; then
    echo "the run ($scene) did not finish; its log:" >&2
    tail -20 "$run/log.txt" >&2
    exit 1
  fi
  read -r counted seconds < "$run/bench.txt"
  # The best of the rounds: a shared machine's bursts of load only ever slow a run down.
  fps[$key]=$(awk -v n="$counted" -v s="$seconds" -v best="${fps[$key]:-0}" \
    'BEGIN { f = n / s; printf "%.1f", (f > best ? f : best) }')
  mb[$key]=$(awk -v kb="$(tail -1 "$run/peak.txt")" -v most="${mb[$key]:-0}" \
    'BEGIN { m = kb / 1024; printf "%.1f", (m > most ? m : most) }')
}
scenes="yard menu hud inv talk saves"
# The scenes take turns, round after round, so that a spell of load elsewhere falls on all of them alike.
for round in $(seq "$rounds"); do
  for cores in "" "$pinned"; do
    for scene in $scenes; do measure "$scene" "$cores"; done
  done
done
for cores in "" "$pinned"; do
  label="every core"
  [ -n "$cores" ] && label="cores $cores"
  for scene in $scenes; do
    awk -v s="$scene" -v c="$label" -v f="${fps[$scene/$cores]}" -v m="${mb[$scene/$cores]}" \
        -v yf="${fps[yard/$cores]}" -v ym="${mb[yard/$cores]}" 'BEGIN {
      printf "%-6s 1024x768, %s: %6.1f frames per second, peak resident memory %6.1f MB; against the yard: %.2f of its frame rate, %.2f of its memory\n",
             s, c, f, m, f / yf, m / ym
    }'
  done
done
grep -m1 'SetDisplayMode' "$run/log.txt" || true
