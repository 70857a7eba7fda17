#pragma once
// The game API's functions for placed static models.

#include "lua4/Lua4.h"

// LoadModelExt (definition file): a new extended model of the definition placed in the current location;
// its location id, or nil when the definition gives no model.
int LoadModelExt(lua4::State* state);
