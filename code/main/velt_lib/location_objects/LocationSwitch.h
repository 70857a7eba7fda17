#pragma once
// What comes along on a switch of location: the map's shown flag and what the editor holds.

class Location;

// On a switch from previous to location: the map's shown flag, and a held game object or extended model
// (with a new id).
void TakeCurrentObject(Location& location, Location* previous);
