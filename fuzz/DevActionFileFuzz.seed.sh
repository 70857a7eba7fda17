#!/bin/sh
# Writes the seed corpus of fuzz_DevActionFileFuzz: flags, a mouse-action file, a zero byte, an area action
# file, a zero byte, then walker steps (walker and flags, x, z) in and out of the area round (20, 15).
set -e
dir=${1:-"$(dirname "$0")/corpus/DevActionFileFuzz"}
mkdir -p "$dir"
steps='\060\050\036\161\050\036\002\200\200\062\050\036\141\000\000'
printf "\003(onClick \"Kill\") (onOver \"In\")\0(objects ALL) (funcIn \"In\") (funcOut \"Out\")\0${steps}" > "$dir/handlers"
printf "\001(onClick \"Drop\")\0(objects ALL) (funcIn \"Drop\")\0${steps}" > "$dir/deleting-models"
printf "\002(onOver)\0(objects HERO ENEMY) (funcIn \"Kill\") (dynamicAction)\0${steps}" > "$dir/killing-walkers"
printf "\000(onClick \"missing\")\0\0${steps}" > "$dir/no-area-file"
