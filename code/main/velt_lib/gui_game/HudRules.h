#pragma once
// The game's rules for the HUD and the quick slots, run by the game when the GUI raises the hero's part of
// its frame (guiHooks.heroEvent): what the HUD shows of the hero, and the quick slots' keys.

class GuiInputFrame;
class GuiManager;
class Hero;

// The manager's HUD objects, new-level buttons, quick-slot mirror and warning windows follow the hero
// (none: every ratio and count 0); a pending talk alert is computed anew.
void UpdateHud(GuiManager& manager, Hero* hero);
// Each quick slot of the hero whose shortcut was struck in the frame's input selects its gadget, or none when
// it holds none; true when a shortcut was struck.
bool HandleHiTechKeys(Hero* hero, const GuiInputFrame& input);
// The talk alert's lists computed anew (after a location is entered); the manager's pending flag cleared.
void RefreshTalkAlert(GuiManager& manager);
