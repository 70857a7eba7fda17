// The saved text of an item lying in a location (D_IT).

#include "items/ItemRecord.h"

#include <cstring>

#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"

void ItemRecord::Write(std::string& out, int indent) const {
    Object3DRecord::Write(out, indent);
    if (const char* name = KindNamesFromBits(kind)) {
        ParconWriter writer(out, indent);
        writer.Begin("itemType");
        writer.Word(name);
        writer.End();
    }
    if (data) data->Write(out, indent);
}

bool ItemRecord::ReadItem(ParconCursor& item) {
    if (data && data->ReadItem(item)) return true;
    const char* key = item.ListName();
    if (IsRecordKey(key, "itemType")) {
        // The kind makes its own empty item values: whatever was read before it is dropped.
        if (item.HasNextValue()) SetItemType(KindBitFromName(item.NextString(false, "")));
        return true;
    }
    return Object3DRecord::ReadItem(item);
}
