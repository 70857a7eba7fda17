#pragma once
// The cheat words the scripts and the console hand to the game.

// One cheat word (any case): "ai on"/"ai off", "mortal"/"immortal", "super items"/"normal items",
// "super damage"/"normal damage", "resurrect" (the traced actor), "off" (the four switches); others nothing.
void ApplyCheat(const char* word);
