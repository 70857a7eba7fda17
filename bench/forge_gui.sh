#!/usr/bin/env bash
# The sample game's windows at 1024 x 768 on the machine's OpenGL (Mesa's llvmpipe when headless), side by side
# in one run with the forge yard without windows: frames per second over a fixed count after a warm-up and the
# peak resident memory of the whole program, for each scene, pinned to two cores, and each scene's ratios to
# the yard. The scenes: the start menu over the title, the yard with the HUD, the save menu with a save's
# picture beside it (a save made first), and the yard with every window hidden.
# Not run by CI. Usage: bash bench/forge_gui.sh [frames] (default 300); build/bin/veltrane must exist.
# VELT_GUI_CORES names the two cores (default 2,3).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
frames="${1:-300}"
warmup=60
pinned="${VELT_GUI_CORES:-2,3}"
program="$root/build/bin/veltrane"
[ -x "$program" ] || { echo "build $program first (bash scripts/build.sh --target veltrane)" >&2; exit 1; }

run="$(mktemp -d)"
trap 'rm -rf "$run"' EXIT
ln -s "$root/data" "$run/data"
# One scene a run: SCENE picks it. Each waits until its scene stands, then counts frames.
cat > "$run/bench.lua" <<LUA
dofile("data\\\\lua_scripts\\\\_main.lua")
gameRender = Render
drawn = 0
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
            GUIVisible("hud", 0)
            GUIVisible("hud_menu", 0)
            GUIVisible("hint", 0)
            game.mode = "bench"  -- the HUD stays hidden
            return 1
        elseif scene == "hud" then
            return GUIVisible("hud")
        elseif scene == "saves" then
            if not saved and GUIVisible("hud") then
                saved = 1
                SaveGame("bench", SlotFile(1))
                ShowSaves("load")
                SavesOver("slot1", 1)
            end
            return menu.thumb
        end
    elseif game.mode == "bench" then
        YardRender()
        return 1
    end
end
function Render()
    gameRender()
    if game.mode == "bench" then
        YardRender()
    end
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
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export XDG_CONFIG_HOME="$run/config" XDG_DATA_HOME="$run/home"
declare -A fps mb
measure() {
  local scene="$1"
  rm -rf "$run/bench.txt" "$run/save"
  printf 'scene = "%s"\n' "$scene" > "$run/scene.lua"
  cat "$run/scene.lua" "$run/bench.lua" > "$run/run.lua"
  /usr/bin/time -f "%M" -o "$run/peak.txt" taskset -c "$pinned" "$program" -window -size 1024 768 -luamain run.lua \
    2>"$run/log.txt" || true
  if [ ! -s "$run/bench.txt" ]; then
    echo "the run ($scene) did not finish; its log:" >&2
    tail -20 "$run/log.txt" >&2
    exit 1
  fi
  read -r counted seconds < "$run/bench.txt"
  fps[$scene]=$(awk -v n="$counted" -v s="$seconds" 'BEGIN { printf "%.1f", n / s }')
  mb[$scene]=$(awk -v kb="$(tail -1 "$run/peak.txt")" 'BEGIN { printf "%.1f", kb / 1024 }')
}
for scene in yard menu hud saves; do measure "$scene"; done
for scene in yard menu hud saves; do
  awk -v s="$scene" -v f="${fps[$scene]}" -v m="${mb[$scene]}" -v yf="${fps[yard]}" -v ym="${mb[yard]}" 'BEGIN {
    printf "%-6s 1024x768, two cores: %6.1f frames per second, peak resident memory %6.1f MB; against the yard: %.2f of its frame rate, %.2f of its memory\n",
           s, f, m, f / yf, m / ym
  }'
done
grep -m1 'SetDisplayMode' "$run/log.txt" || true
