#pragma once
// The game's own kinds of GUI objects (item places and pictures, the hi-tech places, the quest, dialog and
// trader lists) and window classes (the running gadget, the warnings of failing items, the talk alert)
// join the factory's and the manager's tables, and the switches' item cursor modes learn the item classes' names. The shell calls it once, at start-up (InstallEngineHooks),
// before any GUI file is read; calling it again changes nothing.
void RegisterGuiGameKinds();
