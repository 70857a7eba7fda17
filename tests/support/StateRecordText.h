// A saved-game record read back from its text form, the way a location state reads its records.
#pragma once

#include <memory>
#include <string>

#include "models/ParconText.h"
#include "objects/StateRecord.h"

// The record the text (one "(obj TAG ...)" list) makes, or nothing when the text is no such list.
inline std::unique_ptr<StateRecord> ReadStateRecordText(const std::string& text) {
    ParconText parcon;
    const ParconList* all = parcon.Parse("(x " + text + ")");
    if (!all) return nullptr;
    ParconCursor top(all);
    if (!top.Next() || !top.IsList()) return nullptr;
    ParconCursor list(top.GetList());
    return ReadStateRecord(list);
}
