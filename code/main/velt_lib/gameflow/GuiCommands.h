#pragma once
// The game's side of the GUI's item input: what the player does to the game by the windows (a gadget used
// by a right click, an item let go over the ground, a gadget put into a quick slot) carried out by the
// game's rules for the hero and the current location. The shell hands it to the GUI (guiHooks.playerCommand).

struct GuiPlayerCommand;

// Whether the command was carried out: false without a hero (for the hero's commands), without a current
// location that holds objects (for a drop), or for an item that is not one.
bool RunGuiPlayerCommand(const GuiPlayerCommand& command);
