#pragma once
// The localised lines that show what a paid service on one item reaches (the plans themselves are the
// service dialogs', gui_game/ItemServiceDialogs.h, which the inventory's instant services share).

#include <cstdint>
#include <string>

// The localised line of the key filled with the numbers, when its conversions are the integers the kinds
// name ("i", "ii") besides "%%"; else its text as it stands; empty when the key is missing.
std::string ServiceLine(const char* key, const char* kinds, int32_t a = 0, int32_t b = 0);
