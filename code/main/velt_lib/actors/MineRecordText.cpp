// The saved text of a mine's record (D_MIN): its damage range and whether its charge shows.

#include <cstring>

#include "actors/Mine.h"
#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"

// The base's lines come first, so the text keeps the order of the record types. The minimum goes
// before the maximum because ReadItem takes them by position.
void MineRecord::Write(std::string& out, int indent) const {
    ToDestroyRecord::Write(out, indent);
    ParconWriter writer(out, indent);
    writer.Begin("dam");
    writer.Fixed(damageMin, 1);
    writer.Fixed(damageMax, 1);
    writer.End();
    writer.Begin("chargeVis");
    writer.Word(chargeVisible ? "1" : "0");
    writer.End();
}

// Any item that is neither of the two keys, or has no name, goes on to the base record.
bool MineRecord::ReadItem(ParconCursor& item) {
    const char* key = item.ListName();
    if (key && std::strcmp(key, "dam") == 0) {
        damageMin = item.NextFloat(true, 0);
        damageMax = item.NextFloat(true, 0);
        return true;
    }
    if (key && std::strcmp(key, "chargeVis") == 0) {
        // Any nonzero number becomes 1, so the flag holds just 0 or 1.
        chargeVisible = item.NextInt(true, 1) != 0 ? 1 : 0;
        return true;
    }
    return ToDestroyRecord::ReadItem(item);
}
