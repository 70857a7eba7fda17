// The saved text of a mine's record (D_MIN): its damage range and whether its charge shows.

#include <cstring>

#include "actors/Mine.h"
#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"

void MineRecord::Write(std::string& out, int indent) const {
    ToDestroyRecord::Write(out, indent);
    AppendIndent(out, indent);
    out += "(dam ";
    AppendParconFixed(out, damageMin, 1);
    out += ' ';
    AppendParconFixed(out, damageMax, 1);
    out += ")\n";
    AppendIndent(out, indent);
    out += chargeVisible ? "(chargeVis 1)\n" : "(chargeVis 0)\n";
}

bool MineRecord::ReadItem(ParconCursor& item) {
    const char* key = item.ListName();
    if (key && std::strcmp(key, "dam") == 0) {
        damageMin = item.NextFloat(true, 0);
        damageMax = item.NextFloat(true, 0);
        return true;
    }
    if (key && std::strcmp(key, "chargeVis") == 0) {
        chargeVisible = item.NextInt(true, 1) != 0 ? 1 : 0;
        return true;
    }
    return ToDestroyRecord::ReadItem(item);
}
