#!/bin/sh
# Writes the seed corpus of fuzz_SavedGameFuzz: saved games of the target's own game folder, whole and cut.
# Usage: fuzz/SavedGameFuzz.seed.sh [corpus folder]
set -e
dir=${1:-"$(dirname "$0")/corpus/SavedGameFuzz"}
mkdir -p "$dir"
# The hero and a crate in location a, a chest with its drop item and an enemy carrying an item in b.
printf '(trn loc\\a.trn\n (traceObj 1)\n (cam 0.000 250.000 400.000 0.00000 0.00000 -1.00000)\n (dynamic\n  (obj D_HER\n   (id 1)\n   (file c\\h.hero)\n   (pos 15.000 0.000 15.000)\n   (dir 0.000 0.000 1.000)\n   (invItems\n    (obj MONEY\n     (file c\\f.item)\n    )\n   )\n  )\n  (obj D_OB3D\n   (id 2)\n   (file c\\o.object3d)\n   (pos 45.000 0.000 55.000)\n  )\n )\n)\n(trn loc\\b.trn\n (traceObj 1)\n (dynamic\n  (obj D_HER (id 1) (file c\\h.hero) (pos 25 0 25))\n  (obj D_CHE (id 2) (file c\\d.chest) (hp 10.0 10.0) (onDieItem MONEY (file c\\f.item)))\n  (obj D_ENE (id 3) (file c\\e.enemy) (attItems (obj MONEY (file c\\f.item))))\n )\n)\n(loaded\n (+ loc\\a.trn)\n (- loc\\b.trn)\n)\n(trnsAv\n (av loc\\b.trn B "bio")\n)\n(quests\n (q q\\a.qst 1 1 0 0 0)\n)\n' > "$dir/two-locations"
# The same entering b.
sed 's/(+ loc\\a.trn)/(- loc\\a.trn)/; s/(- loc\\b.trn)/(+ loc\\b.trn)/' "$dir/two-locations" > "$dir/enter-b"
# Cut short, with no hero, and naming files that are not there.
head -c 200 "$dir/two-locations" > "$dir/cut"
sed 's/(traceObj 1)/(traceObj 2)/' "$dir/two-locations" > "$dir/no-hero"
sed 's/c\\f.item/c\\gone.item/' "$dir/two-locations" > "$dir/missing-item"
# A class file named as the location, a hero whose life is no number, quest marks no game writes, a kind no game saves.
sed 's/loc\\a.trn/c\\h.hero/g' "$dir/two-locations" > "$dir/not-a-location"
sed '0,/(file c\\h.hero)/s//(file c\\h.hero) (hp 1e39 50.0)/' "$dir/two-locations" > "$dir/hero-life-unusable"
sed 's/(q q\\a.qst 1 1 0 0 0)/(q q\\a.qst 1 1 1 0 x7)/' "$dir/two-locations" > "$dir/quest-marks"
sed 's/D_OB3D/D_NOPE/' "$dir/two-locations" > "$dir/unknown-kind"
