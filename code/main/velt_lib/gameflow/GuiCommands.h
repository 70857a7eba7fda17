#pragma once
// The game's side of the GUI's item input: what the player does to the game by the windows (a gadget used
// by a right click, an item let go over the ground, a gadget put into a quick slot) carried out by the
// game's rules for the hero and the current location; the items left at the mouse handed back; the hero's part
// of each GUI frame. The shell hands them to the GUI (guiHooks.playerCommand, guiHooks.heroEvent).

struct GuiHeroEvent;
struct GuiPlayerCommand;

// Whether the command was carried out: false without a hero (for the hero's commands), without a current
// location that holds objects (for a drop), or for an item that is not one.
bool RunGuiPlayerCommand(const GuiPlayerCommand& command);
// The hero's part of the GUI's frame (guiHooks.heroEvent), for the hero being played or none: the quick
// slots' keys select its gadgets (false without a hero); the visible windows take it as their owner and the
// HUD follows it.
bool RunGuiHeroEvent(const GuiHeroEvent& event);
