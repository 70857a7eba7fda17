#!/bin/sh
# Writes the seed corpus of fuzz_QuestDialogFuzz: a flag byte, then a quest or dialog file's text.
# Usage: fuzz/QuestDialogFuzz.seed.sh [corpus folder]
set -e
dir=${1:-"$(dirname "$0")/corpus/QuestDialogFuzz"}
mkdir -p "$dir"
printf '\003(title "q.key") (from "smith") (whereActive "yard") (whereDo "path") (taskTxt "t.txt")\n(gloryTxt "g.txt") (failTxt "f.txt") (gloryMsg "q.won") (task BRING "key") (task KILL ENEMY "boss" "pit")\n(fail KILL_ANY NPC) (active 1) (showOnList 0)\n(item (type ARMOUR_HELMET) (maxFactor 2) (progressMod 0.5) (progressDisp 0.25) (file "c.item"))\n' > "$dir/quest"
printf '\021(title "d.hint") (from "smith") (whereActive "yard") (whereDeactive "forge") (whereDo "yard")\n(txt "hint.txt") (active 1) (showOnList 1) (quest "def") (item (file "c.item"))\n' > "$dir/dialog"
printf '\000(task) (task KILL_ALL NOTAKIND) (item (type)) (from)\n' > "$dir/missing-values"
# The talk lists' windows made (flag 32): a taken quest and a read dialog of one speaker; the lines below the
# last list read as available locations, two of one bio in another case and a duplicate.
printf '\053(title "q.key") (from "Smith") (taskTxt "t.txt") (active 1)\n(txt "hint.txt") (showOnList 1)\nzone_a loc\\a.trn\nZONE_b loc\\b.trn\ncave loc\\c.trn\nCAVE loc\\d.trn\n' > "$dir/lists"
# The sample game's quest and dialogs, taken (flag 3) and with the talk lists' windows (flag 43).
root="$(cd "$(dirname "$0")/.." && pwd)"
for file in "$root"/data/quests/*.txt "$root"/data/dialogs/*.txt; do
    { printf '\003'; cat "$file"; } >"$dir/sample_game_$(basename "$file")"
    { printf '\053'; cat "$file"; } >"$dir/sample_game_lists_$(basename "$file")"
done
