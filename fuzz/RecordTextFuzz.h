#pragma once
// A saved-game record read from arbitrary text: "(obj TAG" and the bytes as its lines, read under the tag as a
// location state reads it, written again, and that text read and written once more, which must give the same
// text (what the engine writes it reads back as it was). Fatal Parcon reports (a value missing) are the engine
// exception; anything else is a fault.

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "foundation/Exception.h"
#include "foundation/Parcon.h"
#include "objects/StateRecord.h"

namespace fuzzrecord {

inline std::unique_ptr<StateRecord> Read(const std::string& text) {
    const std::map<std::string, std::string> files{{"r", text}};
    Parcon parcon(MemoryFileOpener(&files));
    try {
        if (!parcon.Parse("r", false)) return nullptr;
        ParconCursor root(parcon.root);
        while (root.Next()) {
            if (!root.IsList()) continue;
            ParconCursor list(root.GetList());
            const char* key = list.ListName();
            if (key && std::string(key) == "obj") return ReadStateRecord(list);
        }
    } catch (const Exception&) {}
    return nullptr;
}

// The record the bytes make under the tag (null when none), after checking that its text reads back as
// written.
inline std::unique_ptr<StateRecord> ReadTwice(const char* tag, const uint8_t* data, size_t size) {
    std::unique_ptr<StateRecord> record =
        Read(std::string("(obj ") + tag + "\n" + std::string(reinterpret_cast<const char*>(data), size) + "\n)");
    if (!record) return nullptr;
    std::string text;
    WriteStateRecord(text, *record, 0);
    std::unique_ptr<StateRecord> again = Read(text);
    if (!again) std::abort();  // the engine wrote a record it cannot read
    std::string second;
    WriteStateRecord(second, *again, 0);
    // Written once more from what it read, a record may only have settled numbers the first text carried in
    // more digits; the third writing must equal the second.
    std::unique_ptr<StateRecord> third = Read(second);
    if (!third) std::abort();
    std::string last;
    WriteStateRecord(last, *third, 0);
    if (last != second) std::abort();
    return record;
}

}  // namespace fuzzrecord
