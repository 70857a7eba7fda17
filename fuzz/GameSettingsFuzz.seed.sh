#!/bin/sh
# Writes the seed corpus of fuzz_GameSettingsFuzz: the game's configuration file, a NUL, the language's. The
# sample game's two files, then lines of every key, save folders that lead out among them.
# Usage: fuzz/GameSettingsFuzz.seed.sh [corpus folder]
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/fuzz-corpus/GameSettingsFuzz}"
mkdir -p "$out"
{ cat "$root/data/config/config.txt"; printf '\0'; cat "$root/data/local/config.txt"; } >"$out/sample_game.txt"
printf '%s' '(enemyCharIncr 0.2 0.5) (energyDamIncr 0.1) (expLevel1 2500) (qExp 1.3) (pointsOnNewLevel 4)
(pointsOnLevel1 10 11 12 13) (maxResist 60) (maxLights 6 2) (gameLocations a.trn B.trn a.TRN) (village "v.trn")
(portalPoint p) (portalGroup "g.gr") (saveDir "games\\saved") (introAvi local "i.avi") (introSound i.wav)
(outroAvi "o.avi") (outroSound o.wav) (mainTheme theme) (shortCutKeys (1 2)) (killSpeak local "k%d.wav" 1 3 2 5 1.5)' \
  >"$out/every_key.txt"
printf '(saveDir "save")\0(saveDir "..\\\\out")' >"$out/local_leads_out.txt"
printf '(saveDir "/tmp/veltrane-out") (saveDir "a\\\\..\\\\..\\\\b")\0(saveDir "home\\\\..\\\\..\\\\x")' >"$out/leads_out.txt"
printf '(enemyCharIncr 0.2 (0.5)) (maxLights 3 (2)) (maxLights) (introAvi local) (saveDir)\0(saveDir "")' >"$out/lists.txt"
