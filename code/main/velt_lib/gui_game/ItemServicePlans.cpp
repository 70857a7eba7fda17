#include "gui_game/ItemServicePlans.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "actors/ItemView.h"
#include "foundation/Local.h"
#include "items/HiTech.h"
#include "items/Item.h"
#include "items/ItemText.h"

std::string ServiceLine(const char* key, const char* kinds, int32_t a, int32_t b) {
    if (const char* format = CheckedItemFormat(key, kinds)) {
        // The format takes no more conversions than the kinds: extra numbers are never read.
        return std::strlen(kinds) < 2 ? FormatItemLine(format, a) : FormatItemLine(format, a, b);
    }
    const char* text = localTable.Get(key, true);
    return text ? text : "";
}
