#pragma once
// The editor lets go of what it holds before it loads a new model, bridge, terrain effect or group.

class Location;

// Lets go of what the editor holds: a held bridge is removed and deleted, else a held object with its whole
// group (or alone), then a held game object; with a current object the frame timer starts again.
void DiscardHeldObject(Location& location);
